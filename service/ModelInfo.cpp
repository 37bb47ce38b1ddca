/*
 * Builds a catalogue record and keeps it in step with the loading of its model. Loading reports
 * move the progress, and Success stores the template both in the record and in the shared
 * WebParameter::ModelAssetDict.
 */
#include "service/ModelInfo.h"

#include "service/WebParameter.h"

namespace furnish {

ModelInfo::ModelInfo(std::string id, std::string name, const std::string& modPath, const std::string& picPath,
                     std::string lastEditDate, std::string localModelPath, std::string fileName)
    : ID(std::move(id)),
      Name(std::move(name)),
      FileName(std::move(fileName)),
      ModelPath(WebParameter::ArIP + modPath),
      LocalModelPath(std::move(localModelPath)),
      PicPath(WebParameter::PicIP + picPath),
      LastEditDate(std::move(lastEditDate)) {}

void ModelInfo::ABDownloadCallBack(DownLoadResponds responds, float progress,
                                   platform::Ref<platform::GameObject> go, const std::string& filePath,
                                   const std::string& /*fileName*/) {
    switch (responds) {
        case DownLoadResponds::Loading:
            DownLoadValue = progress;
            break;
        case DownLoadResponds::Success:
            if (go) {
                ARObject = go;
                // A cached template that has been destroyed since gives way to the new one.
                auto [cached, added] = WebParameter::ModelAssetDict.try_emplace(ID, go);
                // try_emplace leaves an existing entry as it is, so a live cached template stays
                // and may differ from this record's ARObject.
                if (!added && !cached->second) cached->second = go;
            }
            // Runs without an object as well; the progress then still reaches 1 while ARObject
            // keeps its earlier value.
            LocalModelPath = filePath;
            // Whoever waits for the model waits for exactly 1.
            DownLoadValue = 1.0f;
            break;
        // Progress, path and any earlier template stay as they were.
        case DownLoadResponds::Fail:
            break;
    }
}

// Drops only this record's reference; the entry in ModelAssetDict is not touched.
void ModelInfo::ClearLocalData() {
    isLocal = false;
    ARObject = nullptr;
    LocalModelPath.clear();
    DownLoadValue = 0.0f;
}

}  // namespace furnish
