#pragma once

#include <memory>
#include <string>
#include <vector>

#include "service/Category2.h"

namespace furnish {

// A first-level catalogue category (a tab of the catalogue). Its second-level categories are
// filled, in reply order, by the tree load.
struct Category {
    std::string ID;    // "Id": sent as "CategoryId" and "PCategoryId"
    std::string Name;  // "CategoryName"
    std::string Sort;  // "Sort", as text
    std::vector<std::shared_ptr<Category2>> Category2List;

    Category() = default;
    Category(std::string id, std::string name, std::string sort)
        : ID(std::move(id)), Name(std::move(name)), Sort(std::move(sort)) {}
};

}  // namespace furnish
