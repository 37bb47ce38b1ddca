#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/Category.h"
#include "service/FilterValue.h"
#include "service/Json.h"
#include "service/ModelInfo.h"
#include "service/PlanJson.h"
#include "service/WWWManager.h"

// A service reply's body through what the client builds from replies: the envelope, the signed-in
// user, the catalogue tree's records and filter values, a page of models, a plan's details and its
// "Config" texts.
namespace {

using furnish::Json;
using furnish::JsonText;

struct Records : furnish::WWWManager {
    using furnish::WWWManager::UserFrom;
};

void ReadList(const Json& list) {
    if (!list.is_array()) return;
    for (const Json& item : list) {
        if (!item.is_object()) continue;
        furnish::Category category(JsonText(item, "Id"), JsonText(item, "CategoryName"),
                                   JsonText(item, "Sort"));
        furnish::Brand brand(JsonText(item, "Id"), JsonText(item, "DataValue"), JsonText(item, "Sort"));
        furnish::ModelInfo model(JsonText(item, "Id"), JsonText(item, "ModelName"),
                                 JsonText(item, "AndroidModelPath"), JsonText(item, "PictureName"),
                                 JsonText(item, "LastEditDate"), "", "");
        (void)furnish::PlanJson::ReadConfig(JsonText(item, "Config"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<Json> reply =
        furnish::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!reply || !reply->is_object()) return 0;
    (void)JsonText(*reply, "ReturnCode");
    (void)JsonText(*reply, "ErrorMessage");
    auto found = reply->find("Data");
    if (found == reply->end()) return 0;
    const Json& payload = *found;
    ReadList(payload);
    if (payload.is_object()) {
        (void)Records::UserFrom(payload);
        (void)furnish::PlanJson::ReadDetail(payload);
        for (const char* member : {"Data", "listBrand", "listStyle", "listColor", "listService"})
            if (auto inner = payload.find(member); inner != payload.end()) ReadList(*inner);
    }
    (void)furnish::WriteJson(payload);
    return 0;
}
