#pragma once

#include <memory>
#include <string>
#include <vector>

#include "service/FilterValue.h"

namespace furnish {

// A second-level catalogue category with the filter values its models offer. The lists start
// empty and are filled, in reply order, by the filter query of the tree load.
struct Category2 {
    std::string ID;    // "Id": sent as "CategoryId"
    std::string Name;  // "CategoryName"
    std::string Sort;  // "Sort", as text
    std::vector<std::shared_ptr<Brand>> BrandList;
    std::vector<std::shared_ptr<Style>> StyleList;
    std::vector<std::shared_ptr<FurnitureColor>> FurnitureColorList;
    std::vector<std::shared_ptr<Service>> ServiceList;

    Category2() = default;
    Category2(std::string id, std::string name, std::string sort)
        : ID(std::move(id)), Name(std::move(name)), Sort(std::move(sort)) {}
};

}  // namespace furnish
