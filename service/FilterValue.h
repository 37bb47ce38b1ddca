#pragma once

#include <string>

namespace furnish {

// One value of a catalogue filter, as the service lists it for a second-level category. The four
// filter kinds share this shape; a value built from three empty texts stands for "no filter".
struct FilterValue {
    std::string ID;    // "Id": sent back as the filter's query parameter
    std::string Name;  // "DataValue": the text shown
    std::string Sort;  // "Sort": the service's sort key, as text

    FilterValue() = default;
    FilterValue(std::string id, std::string name, std::string sort)
        : ID(std::move(id)), Name(std::move(name)), Sort(std::move(sort)) {}
};

struct Brand : FilterValue {  // sent as "BrandId"
    using FilterValue::FilterValue;
};
struct Style : FilterValue {  // sent as "StyleId"
    using FilterValue::FilterValue;
};
struct FurnitureColor : FilterValue {  // sent as "ColorId"
    using FilterValue::FilterValue;
};
struct Service : FilterValue {  // sent as "ServiceId"
    using FilterValue::FilterValue;
};

}  // namespace furnish
