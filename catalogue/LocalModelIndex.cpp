/*
 * Keeps the list of models on the device as a text file with one JSON object per line. Append adds
 * a record by reading the whole file and replacing it with a longer one; Read turns the lines back
 * into records in file order. Append does not look for an id already present, so a model added
 * twice is read back twice.
 */
#include "catalogue/LocalModelIndex.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "service/LocalFile.h"
#include "service/WebParameter.h"

namespace furnish {
namespace {

std::string WithoutEvery(std::string text, const std::string& part) {
    // An empty part would match at every position while erasing nothing, and the loop below would
    // never end.
    if (part.empty()) return text;
    // The search goes on from the place of the cut, so text joined across a cut is not matched
    // again: taking "ab" out of "aabb" leaves "ab".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

bool ReadWhole(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The text member `name`; false when it is there but not a text.
bool Member(const Json& object, const char* name, std::string& out) {
    // A missing member leaves `out` untouched and counts as success, so {"ID":"12"} is accepted
    // with the other texts empty, while {"ID":12} is refused because the value is a number.
    auto it = object.find(name);
    if (it == object.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::filesystem::path LocalModelIndex::Path() {
    return std::filesystem::path(platform::Application::persistentDataPath()) /
           std::string(LocalFile::ModelIndexName);
}

Json LocalModelIndex::ToJson(const ModelInfo& info) {
    Json line = Json::object();
    line["ID"] = info.ID;
    // Stored without the server address, as is ModelPath below; FromLine does not put it back.
    line["PicPath"] = WithoutEvery(info.PicPath, WebParameter::PicIP);
    line["LocalModelPath"] = info.LocalModelPath;
    line["ModelPath"] = WithoutEvery(info.ModelPath, WebParameter::ArIP);
    line["LastEditDate"] = info.LastEditDate;
    line["Name"] = info.Name;
    line["FileName"] = info.FileName;
    return line;
}

// Gives null for a line that is not a JSON object, has a listed member of another type, or lacks
// an id. Read then drops that line and keeps the rest.
std::shared_ptr<ModelInfo> LocalModelIndex::FromLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::optional<Json> parsed = ParseJson(line);
    if (!parsed || !parsed->is_object()) return nullptr;
    std::string id, name, modelPath, picPath, lastEdit, localPath, fileName;
    if (!Member(*parsed, "ID", id) || !Member(*parsed, "Name", name) ||
        !Member(*parsed, "ModelPath", modelPath) || !Member(*parsed, "PicPath", picPath) ||
        !Member(*parsed, "LastEditDate", lastEdit) || !Member(*parsed, "LocalModelPath", localPath) ||
        !Member(*parsed, "FileName", fileName) || id.empty())
        return nullptr;
    auto info = std::make_shared<ModelInfo>(id, name, modelPath, picPath, lastEdit, localPath, fileName);
    info->isLocal = true;
    return info;
}

std::vector<std::shared_ptr<ModelInfo>> LocalModelIndex::Read() {
    std::vector<std::shared_ptr<ModelInfo>> models;
    const std::filesystem::path path = Path();
    std::error_code ec;
    // A download or an index write cut by the end of the app leaves its temporary file; the
    // earlier files are whole (they are replaced only by a rename), so it is only removed here.
    if (int removed = LocalFile::RemoveAbandonedTemporaries(path.parent_path()); removed > 0)
        platform::Debug::Log("已清理未完成的下载文件：" + std::to_string(removed));
    if (!std::filesystem::exists(path, ec)) {
        std::filesystem::create_directories(path.parent_path(), ec);
        // Creates an empty index; a non-empty return is the error text. Either way the caller gets
        // an empty list.
        if (std::string error = LocalFile::Replace(path, {}); !error.empty())
            platform::Debug::LogWarning("本地模型索引无法创建：" + error);
        return models;
    }
    std::string text;
    if (!ReadWhole(path, text)) {
        platform::Debug::LogWarning("本地模型索引无法读取：" + path.string());
        return models;
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // With "a\nb" the first round takes "a" and leaves "b"; the second finds no line feed,
        // takes "b" and ends. The views point into `text`, which must stay unchanged during the
        // loop.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.empty() || line == "\r") continue;
        if (auto info = FromLine(line)) {
            platform::Debug::Log("本地数据：" + WriteJson(ToJson(*info)));
            models.push_back(std::move(info));
        }
    }
    return models;
}

std::string LocalModelIndex::Append(const ModelInfo& info) {
    const std::filesystem::path path = Path();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string text;
    // Stops when an existing index cannot be read; going on would replace it with a file holding
    // just the new line.
    if (std::filesystem::exists(path, ec) && !ReadWhole(path, text)) return "cannot read " + path.string();
    // A last line without its line feed (a hand edit) keeps its own line.
    if (!text.empty() && text.back() != '\n') text.push_back('\n');
    text += WriteJson(ToJson(info));
    text.push_back('\n');
    // The result is passed on as it is: empty on success, otherwise the error text.
    return LocalFile::Replace(path,
                              std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace furnish
