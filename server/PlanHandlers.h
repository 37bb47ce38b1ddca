#pragma once

#include "server/Router.h"
#include "server/Sessions.h"

namespace furnish::server {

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
};

}  // namespace furnish::server
