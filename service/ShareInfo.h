#pragma once

#include <string>

namespace furnish {

// A plan's share card as the AR model service makes it: what a social platform shows and the
// page the card opens.
struct ShareInfo {
    std::string Title;
    std::string Description;
    std::string Url;   // the page the card opens
    std::string Logo;  // address of the card's picture

    ShareInfo() = default;
    ShareInfo(std::string title, std::string description, std::string url, std::string logo)
        : Title(std::move(title)),
          Description(std::move(description)),
          Url(std::move(url)),
          Logo(std::move(logo)) {}
};

}  // namespace furnish
