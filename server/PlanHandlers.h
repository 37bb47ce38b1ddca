#pragma once

#include "server/Router.h"
#include "server/Sessions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace furnish::server {

// Model codes found in the catalogue within one transaction (Database::TransactionId).
struct KnownModels {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::uint64_t transaction = 0;
    std::unordered_set<std::string, Hash, std::equal_to<>> codes;
};

// Design plans: listing, reading and submitting. A plan belongs to the user of the token that
// submitted it, whatever "UserName" or "PhoneNo" the request names; nobody else can see it.
class PlanHandlers {
public:
    static constexpr std::size_t kMaxBody = 1024 * 1024;

    PlanHandlers(ServiceContext& context, const Sessions& sessions)
        : context_(context), sessions_(sessions) {}

    void Register(Router& router, const std::string& arBase);

private:
    void List(const Call& call, httplib::Response& res);
    void Detail(const Call& call, httplib::Response& res);
    void Submit(const Call& call, httplib::Response& res);

    ServiceContext& context_;
    const Sessions& sessions_;
    // Used by submissions' write jobs only, which the group commit runs one at a time.
    KnownModels knownModels_;
};

}  // namespace furnish::server
