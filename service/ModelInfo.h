#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/Picture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "service/DownLoadResponds.h"

namespace furnish {

// One furniture model of the catalogue, with what the app knows of its local copy. The service
// texts are kept as they came; the two addresses are completed with the service bases.
struct ModelInfo {
    std::string ID;              // "Id"
    std::string Name;            // "ModelName"
    std::string FileName;        // the model file's name in the data folder; empty until downloaded
    std::string ModelPath;       // ArIP + "AndroidModelPath": the model bundle's address
    std::string LocalModelPath;  // full path of the downloaded file; empty until downloaded
    std::string PicPath;         // PicIP + "PictureName": the thumbnail's address
    std::string LastEditDate;    // the service's last-change date, stored and read back unchanged
    // The piece's real width, height and depth in metres ("Size"), when the service sends it.
    std::optional<platform::Vector3> Size;

    bool isLocal = false;        // a downloaded copy is on the device
    float DownLoadValue = 0.0f;  // download or load progress, 0 to 1; exactly 1 once loaded
    std::shared_ptr<const platform::Picture> Image;  // the thumbnail once downloaded
    platform::Ref<platform::GameObject> ARObject;    // the model's template once loaded

    ModelInfo() = default;
    // `modPath` and `picPath` are the service's relative paths.
    ModelInfo(std::string id, std::string name, const std::string& modPath, const std::string& picPath,
              std::string lastEditDate, std::string localModelPath, std::string fileName);

    // The loading callback of the record (a DownLoadModelAssetCallBack): follows the progress and,
    // on Success, keeps the model and puts it in the model cache unless the id is there already.
    void ABDownloadCallBack(DownLoadResponds responds, float progress, platform::Ref<platform::GameObject> go,
                            const std::string& filePath, const std::string& fileName);
    // Forgets the local copy (after the cache was cleared); the file name and thumbnail stay.
    void ClearLocalData();
};

}  // namespace furnish
