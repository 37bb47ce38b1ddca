#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine/Vector3.h"
#include "service/Category.h"
#include "service/FilterValue.h"
#include "service/Json.h"
#include "service/ModelInfo.h"
#include "service/User.h"

namespace furnish::ReplyRecords {

// What the client reads out of a service reply's body, one function per kind of record, so that
// the manager's queries and the reply fuzzer read replies the same way. Members that are missing
// or of another kind read as empty texts; records that are not objects are skipped.

// The "Data" member of the reply `body` when it is an object; none otherwise.
std::optional<Json> Data(std::string_view body);
// The array the reply `body` holds at "Data" (`inner` empty) or at "Data"."<inner>"; none when
// there is no such array.
std::optional<Json> Array(std::string_view body, std::string_view inner = {});
// The "Data" array of a reply the reply check accepts ("ReturnCode" "0"); none otherwise.
std::optional<Json> AcceptedArray(std::string_view body);

// The user a sign-in or user-record reply's "Data" describes.
std::shared_ptr<User> UserFrom(const Json& data);
// A catalogue record of `Id`, the text at `name` and `Sort` (categories name theirs
// "CategoryName", filter values "DataValue").
template <class Record>
std::shared_ptr<Record> RecordFrom(const Json& item, std::string_view name) {
    return std::make_shared<Record>(JsonText(item, "Id"), JsonText(item, name), JsonText(item, "Sort"));
}
// The filter values listed at `member` of a base-data reply's "Data", appended to `list`.
template <class Record>
void AppendFilterValues(const Json& data, std::string_view member,
                        std::vector<std::shared_ptr<Record>>& list) {
    auto values = data.find(member);
    if (values == data.end() || !values->is_array()) return;
    for (const Json& item : *values)
        if (item.is_object()) list.push_back(RecordFrom<Record>(item, "DataValue"));
}
// A model of a catalogue page, with its real size when the service sends one.
std::shared_ptr<ModelInfo> PageModelFrom(const Json& item);
// The member `name` as a size in metres: three finite numbers in (0, 100], else none (an older
// service simply sends no size).
std::optional<platform::Vector3> SizeFrom(const Json& object, const char* name);

}  // namespace furnish::ReplyRecords
