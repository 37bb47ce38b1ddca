// The downloads and loads of models and pictures, with their caches.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <system_error>

#include "platform/assets/ModelBundle.h"
#include "platform/assets/PictureCodec.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/model/ModelObject.h"
#include "service/LocalFile.h"
#include "service/ModelTemplate.h"
#include "service/PendingRequest.h"
#include "service/WebClient.h"
#include "service/WebParameter.h"
#include "ui/MobileManager.h"

namespace furnish {
namespace {

using platform::Debug;
using platform::GameObject;
using platform::Ref;
using platform::Routine;
using platform::WaitReporting;

// Loading never reports 1: whoever waits for a model waits for exactly 1, which only Success
// brings, even when the last byte has arrived and the bundle is still being opened.
float LoadingProgress(float fraction) {
    return std::clamp(fraction, 0.0f, std::nextafter(1.0f, 0.0f));
}

template <class CallBack, class... Args>
void Call(const CallBack& callBack, Args&&... args) {
    if (callBack) callBack(std::forward<Args>(args)...);
}

// The temporary file a download streams into. Unless it was committed, it is removed once the
// transfer that writes it has let go of it: at once when the transfer is over, else when it ends
// (the worker may still be creating or writing it when the routine is stopped).
class PartialFile {
public:
    explicit PartialFile(std::filesystem::path path) : path_(std::move(path)) {}
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    ~PartialFile() {
        if (committed_) return;
        if (!writer_ || writer_->IsDone())
            Remove(path_);
        else
            writer_->OnComplete([path = path_](const platform::HttpRequest&) { Remove(path); });
    }

    const std::filesystem::path& Path() const { return path_; }
    void WrittenBy(std::shared_ptr<platform::HttpRequest> writer) { writer_ = std::move(writer); }
    // Hands the complete file over to LocalFile::Commit, from then on its owner.
    void Committed() { committed_ = true; }

private:
    static void Remove(const std::filesystem::path& path) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }

    std::filesystem::path path_;
    std::shared_ptr<platform::HttpRequest> writer_;
    bool committed_ = false;
};

void ShowLoadError() {
    if (MobileManager* mobile = MobileManager::Instance())
        mobile->OnMessageSingleButtonDialog("模型加载出错", nullptr, "确定");
    else
        Debug::LogWarning("模型加载出错 (no MobileManager to show it)");
}

// The first object of an opened bundle as a model template (none when it is not a model), or
// why it cannot be taken. The bundle's data is released afterwards; the objects live on.
platform::Result<Ref<GameObject>> TakeModel(platform::ModelBundle& bundle) {
    platform::Result<std::vector<platform::LoadedAsset>> assets = bundle.LoadAllAssets();
    bundle.Unload(false);
    if (!assets) return platform::Failure{assets.Error()};
    if (assets->empty()) return platform::Failure{"the bundle holds no object"};
    const platform::LoadedAsset& first = assets->front();
    if (!first.IsModel()) return Ref<GameObject>();
    GameObject* made = ModelTemplate::Create(first.model);
    if (!made) return platform::Failure{"the model could not be made into a scene object"};
    return Ref<GameObject>(made);
}

// Opens the downloaded file as a bundle (its table checked and every object's checksum verified)
// and only then puts it in place of the earlier file, so that what is stored as a model is one.
// On failure the temporary file is removed and the reason returned.
std::string VerifyAndCommit(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    {
        platform::Result<platform::ModelBundle> bundle = platform::ModelBundle::FromFile(temporary.string());
        if (!bundle) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return "not a model bundle: " + bundle.Error();
        }
        bundle->Unload(true);
    }
    return LocalFile::Commit(temporary, target);
}

}  // namespace

Routine WebParameter::DownLoadAB(std::string url, DownLoadModelAssetCallBack callBack) {
    const std::string fileName = LocalFile::ModelFileName(url);
    if (fileName.empty()) {
        Debug::LogError("模型下载失败：the address names no plain file name: " + url);
        Call(callBack, DownLoadResponds::Fail, 1.0f, Ref<GameObject>(), "", "");
        co_return;
    }
    const std::filesystem::path folder = platform::Application::persistentDataPath();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path target = folder / fileName;

    PartialFile partial(LocalFile::TemporaryBeside(target));
    platform::HttpRequestSpec spec;
    spec.url = DownloadUrl(url);
    spec.bodyFile = partial.Path();
    PendingRequest request(std::move(spec));
    partial.WrittenBy(request.Operation());
    auto bar = [callBack](float progress) {
        Call(callBack, DownLoadResponds::Loading, LoadingProgress(progress), Ref<GameObject>(), "", "");
    };
    co_await WaitReporting{request.Operation(), bar};
    if (request->StatusCode() != 200) {
        if (!request->Error().empty()) Debug::Log(request->Error());
        Debug::Log("request.responseCode:" + std::to_string(request->StatusCode()));
        Debug::LogError("模型下载失败：" + url);
        Call(callBack, DownLoadResponds::Fail, 1.0f, Ref<GameObject>(), "", "");
        co_return;
    }
    // Checking and making a large file durable take a while: they are done beside the frame
    // loop, which goes on showing the bar full but not finished.
    partial.Committed();
    std::future<std::string> committing =
        std::async(std::launch::async, VerifyAndCommit, partial.Path(), target);
    // The future lives in this routine's frame, which outlives the wait.
    auto committed = [&committing] {
        return committing.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    auto full = [bar] { bar(1.0f); };
    co_await WaitReporting{committed, full};
    if (std::string failed = committing.get(); !failed.empty()) {
        Debug::LogError("模型下载失败：" + url + ": " + failed);
        Call(callBack, DownLoadResponds::Fail, 1.0f, Ref<GameObject>(), "", "");
        co_return;
    }
    Debug::Log("成功保存到本地:" + target.string());
    Call(callBack, DownLoadResponds::Success, 1.0f, Ref<GameObject>(), target.string(), fileName);
    Debug::Log("模型下载成功：" + url);
}

std::string WebParameter::CreatFile(const std::string& path, const std::string& name,
                                    std::span<const std::uint8_t> info, std::size_t length) {
    if (name.empty() || LocalFile::PlainFileName(name) != name) {
        Debug::LogError("not saved: '" + name + "' is not a plain file name");
        return {};
    }
    const std::string full = path + "/" + name;
    if (std::string failed = LocalFile::Replace(full, info.first(std::min(length, info.size())));
        !failed.empty()) {
        Debug::LogError("not saved: " + failed);
        return {};
    }
    Debug::Log("成功保存到本地:" + full);
    return full;
}

Routine WebParameter::LoadABLocal(std::string path, std::string id, DownLoadModelAssetCallBack callBack) {
    if (auto cached = ModelAssetDict.find(id); cached != ModelAssetDict.end() && cached->second) {
        Call(callBack, DownLoadResponds::Success, 1.0f, cached->second, path, "");
        Debug::Log("模型已存在：" + path);
        co_return;
    }
    std::shared_ptr<platform::BundleLoadOperation> load =
        WebClient::Get().Loader().LoadBundleFromFileAsync(path);
    auto bar = [callBack](float progress) {
        Call(callBack, DownLoadResponds::Loading, LoadingProgress(progress), Ref<GameObject>(), "", "");
    };
    co_await WaitReporting{load, bar};
    platform::Result<platform::ModelBundle> bundle = load->TakeBundle();
    platform::Result<Ref<GameObject>> model =
        bundle ? TakeModel(bundle.Value()) : platform::Failure{bundle.Error()};
    if (!model) {
        Call(callBack, DownLoadResponds::Fail, 1.0f, Ref<GameObject>(), path, "");
        ShowLoadError();
        Debug::LogError("模型加载出错：" + path + ": " + model.Error());
        co_return;
    }
    // The model goes to the GPU a slice a frame before it is handed over, so that the frame that
    // first shows it (whole) does not stall on a large one; the bar stays full but not finished.
    if (auto source = ModelTemplate::ModelOf(model.Value().Get())) {
        std::shared_ptr<platform::AsyncOperation> upload = platform::ModelObject::PrepareForDrawing(source);
        auto uploaded = [upload] { return upload->IsDone(); };
        auto full = [bar] { bar(1.0f); };
        if (!uploaded()) co_await WaitReporting{uploaded, full};
    }
    Call(callBack, DownLoadResponds::Success, 1.0f, model.Value(), path, "");
    Debug::Log("模型读取成功：" + path);
}

Routine WebParameter::DownLoadFromMemory(std::string url, DownLoadModelAssetCallBack callBack) {
    auto bar = [callBack](float progress) {
        Call(callBack, DownLoadResponds::Loading, LoadingProgress(progress), Ref<GameObject>(), "", "");
    };
    std::shared_ptr<platform::BundleLoadOperation> load;
    {
        platform::HttpRequestSpec spec;
        spec.url = DownloadUrl(url);
        PendingRequest request(std::move(spec));
        co_await WaitReporting{request.Operation(), bar};
        if (request->StatusCode() != 200) {
            Debug::LogError("模型下载失败：" + url);
            Call(callBack, DownLoadResponds::Fail, 1.0f, Ref<GameObject>(), "", "");
            co_return;
        }
        std::span<const std::uint8_t> bytes = request->Bytes();
        load = WebClient::Get().Loader().LoadBundleFromBytesAsync({bytes.begin(), bytes.end()});
    }
    // The checks of an opened bundle run off the main thread; the bar stays where the download left it.
    auto full = [bar] { bar(1.0f); };
    auto opened = [load] { return load->IsDone(); };
    co_await WaitReporting{opened, full};
    platform::Result<platform::ModelBundle> bundle = load->TakeBundle();
    platform::Result<Ref<GameObject>> model =
        bundle ? TakeModel(bundle.Value()) : platform::Failure{bundle.Error()};
    if (!model) {
        Debug::LogError("模型下载失败：" + url + ": " + model.Error());
        Call(callBack, DownLoadResponds::Fail, 1.0f, Ref<GameObject>(), "", "");
        co_return;
    }
    Call(callBack, DownLoadResponds::Success, 1.0f, model.Value(), "", "");
    Debug::Log("模型下载成功：" + url);
}

Routine WebParameter::DownLoadTexture(std::string adress, DownLoadTextureCallBack callBack) {
    using Picture = std::shared_ptr<const platform::Picture>;
    if (auto cached = TextureDict.find(adress); cached != TextureDict.end()) {
        Call(callBack, DownLoadResponds::Success, 1.0f, cached->second);
        co_return;
    }
    platform::HttpRequestSpec spec;
    spec.url = DownloadUrl(adress);
    PendingRequest request(std::move(spec));
    // Another routine may bring the same picture first.
    auto arrived = [op = request.Operation(), adress] {
        return op->IsDone() || TextureDict.count(adress) > 0;
    };
    auto bar = [callBack, op = request.Operation()] {
        Call(callBack, DownLoadResponds::Loading, LoadingProgress(op->DownloadFraction()), Picture());
    };
    co_await WaitReporting{arrived, bar};
    if (auto cached = TextureDict.find(adress); cached != TextureDict.end()) {
        Call(callBack, DownLoadResponds::Success, 1.0f, cached->second);
        co_return;
    }
    if (request->StatusCode() == 0 || request->Text().empty()) {
        Debug::Log("图片下载失败：" + adress);
        Call(callBack, DownLoadResponds::Fail, 1.0f, Picture());
        co_return;
    }
    // Another status's body is no picture of this address, even if it decodes as one.
    platform::Result<platform::Picture> decoded =
        request->StatusCode() == 200 ? platform::PictureCodec::Decode(request->Bytes())
                                     : platform::Failure{"status " + std::to_string(request->StatusCode())};
    if (!decoded) {
        Call(callBack, DownLoadResponds::Fail, 1.0f, Picture());
        Debug::Log("图片读取失败：" + adress);
        co_return;
    }
    auto picture = std::make_shared<const platform::Picture>(std::move(decoded).Value());
    Call(callBack, DownLoadResponds::Success, 1.0f, picture);
    Debug::Log("图片下载成功：" + adress);
    TextureDict.emplace(adress, std::move(picture));
}

}  // namespace furnish
