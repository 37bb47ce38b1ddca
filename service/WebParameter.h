#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/Picture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/HttpRequestSpec.h"
#include "service/CallBacks.h"
#include "service/Json.h"
#include "service/ServiceSettings.h"

namespace furnish {

// The service settings, the ways a service request is built, and the downloads with their caches.
// The settings are set once, by Configure() at start, and read everywhere else; the builders only
// prepare a request, which the caller sends with Send().
class WebParameter {
public:
    // The one header every POST carries.
    static inline const std::string Header = "Content-Type";
    static inline const std::string HeaderDes = "application/json;charset=UTF-8";

    static inline std::string UserIP;          // user and mall service, ends with "/"
    static inline std::string ArIP;            // AR model service, ends with "/"
    static inline std::string VerificationIP;  // SMS-code service: ArIP without its closing "/"
    static inline std::string PicIP;           // picture folder of the picture service, ends with "/"
    static inline std::string PictureServiceIP;
    static inline std::string ScrectKey{ServiceSettings::DefaultSecretKey};
    static inline std::string DefaultToken{ServiceSettings::DefaultSignedOutToken};
    static inline std::string CaFile;  // empty: the system's authorities

    // Takes the settings over; `settings` should have passed ServiceSettings::Complete().
    static void Configure(const ServiceSettings& settings);

    // GET of `url` with the pairs whose value is not empty as its query string.
    static platform::HttpRequestSpec GetWebRequest(std::string url, const std::vector<std::string>& names,
                                                   const std::vector<std::string>& values);
    // POST with every pair as the query string and an empty body.
    static platform::HttpRequestSpec PostWebRequest(std::string url, const std::vector<std::string>& names,
                                                    const std::vector<std::string>& values);
    // POST with every pair as the query string and `body` sent unchanged.
    static platform::HttpRequestSpec PostWebRequest(std::string url, const std::vector<std::string>& names,
                                                    const std::vector<std::string>& values, std::string body);
    // POST of `object` as compact JSON text to `url` unchanged.
    static platform::HttpRequestSpec PostWebRequest(std::string url, const Json& object);

    // `url` followed by "?" and the pairs as name=value joined by "&", each name and value
    // percent-encoded (RFC 3986 unreserved characters stay as they are), so that no typed text
    // can add a parameter or change another. With no pair, `url` unchanged. Pairs past the end
    // of the shorter list are left out.
    static std::string WithQuery(std::string url, const std::vector<std::string>& names,
                                 const std::vector<std::string>& values, bool skipEmptyValues);
    static std::string PercentEncode(std::string_view text);
    // A download address as it is sent: blanks (which file names on the service may contain)
    // as "%20"; everything else unchanged.
    static std::string DownloadUrl(std::string_view url);

    // Sends a prepared request through the app's HTTP client (see WebClient).
    static std::shared_ptr<platform::HttpRequest> Send(platform::HttpRequestSpec spec);

    // Downloads and loads. Each is a routine the caller starts on one of its components (the
    // WWWManager wrappers start theirs on the manager): it reports Loading once a frame, from the
    // frame it starts in, with a progress below 1, then Success or Fail once with exactly 1. A
    // routine stopped early (its component went away) reports nothing more and leaves no file.

    // Loaded model templates by model id, filled by ModelInfo::ABDownloadCallBack; emptied only
    // by the cache clearing of the personal centre. Main thread only.
    static inline std::unordered_map<std::string, platform::Ref<platform::GameObject>> ModelAssetDict;
    // Decoded pictures by full address, for the whole run. Main thread only.
    static inline std::unordered_map<std::string, std::shared_ptr<const platform::Picture>> TextureDict;

    // The model bundle at `url` into the persistent data folder, under the URL's last segment as
    // a plain file name (see LocalFile::ModelFileName). Reports Success with no model, the full
    // path and the file name; nothing is loaded. On any failure the earlier file of that name is
    // untouched and no partial file is left.
    static platform::Routine DownLoadAB(std::string url, DownLoadModelAssetCallBack callBack);
    // Writes the first `length` bytes of `info` as the file `path` + "/" + `name`, replacing any
    // earlier one. The full path, or the empty text when `name` is not a plain file name or the
    // write failed (the earlier file then stays as it was).
    static std::string CreatFile(const std::string& path, const std::string& name,
                                 std::span<const std::uint8_t> info, std::size_t length);
    // The model of the bundle file at `path`: from ModelAssetDict when `id` is there (the file is
    // not read), else read off the main thread. A failure reports Fail with `path` and shows
    // "模型加载出错".
    static platform::Routine LoadABLocal(std::string path, std::string id,
                                         DownLoadModelAssetCallBack callBack);
    // The model bundle at `url` downloaded into memory and opened there; no file is written.
    static platform::Routine DownLoadFromMemory(std::string url, DownLoadModelAssetCallBack callBack);
    // The picture at `adress`, from TextureDict when there (no request, no Loading report), else
    // downloaded, decoded and cached. Two downloads of one address may overlap: the first to
    // finish fills the cache, the other then reports the cached picture.
    static platform::Routine DownLoadTexture(std::string adress, DownLoadTextureCallBack callBack);
};

}  // namespace furnish
