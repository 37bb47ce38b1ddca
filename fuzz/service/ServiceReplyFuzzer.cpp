#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/Category.h"
#include "service/FilterValue.h"
#include "service/Json.h"
#include "service/PlanJson.h"
#include "service/ReplyRecords.h"

// A service reply's body through what the client builds from replies, with the client's own
// readers: the envelope, the signed-in user, the catalogue tree's categories and filter values, a
// page of models, the plan list, a plan's details and its "Config" texts.
namespace {

namespace Records = furnish::ReplyRecords;
using furnish::Json;

void ReadRecords(const Json& list) {
    for (const Json& item : list) {
        if (!item.is_object()) continue;
        (void)Records::RecordFrom<furnish::Category>(item, "CategoryName");
        (void)Records::RecordFrom<furnish::Category2>(item, "CategoryName");
        (void)Records::PageModelFrom(item);
        (void)furnish::PlanJson::ReadConfig(furnish::JsonText(item, "Config"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (std::optional<Json> reply = furnish::ParseJson(body); reply && reply->is_object()) {
        (void)furnish::JsonText(*reply, "ReturnCode");
        (void)furnish::JsonText(*reply, "ErrorMessage");
    }
    for (std::string_view inner : {"", "Data"})
        if (std::optional<Json> list = Records::Array(body, inner)) ReadRecords(*list);
    if (std::optional<Json> payload = Records::Data(body)) {
        (void)Records::UserFrom(*payload);
        (void)furnish::PlanJson::ReadDetail(*payload);
        std::vector<std::shared_ptr<furnish::Brand>> brands;
        std::vector<std::shared_ptr<furnish::Style>> styles;
        std::vector<std::shared_ptr<furnish::FurnitureColor>> colours;
        std::vector<std::shared_ptr<furnish::Service>> services;
        Records::AppendFilterValues(*payload, "listBrand", brands);
        Records::AppendFilterValues(*payload, "listStyle", styles);
        Records::AppendFilterValues(*payload, "listColor", colours);
        Records::AppendFilterValues(*payload, "listService", services);
        (void)furnish::WriteJson(*payload);
    }
    return 0;
}
