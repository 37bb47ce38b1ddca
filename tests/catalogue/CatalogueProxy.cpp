/*
 * Stands between the app and the service over HTTPS, records what is asked and lets tests change
 * the answers. A request is recorded first, then offered to the rules in the order they were
 * added, and forwarded unchanged if none of them answers it. Handlers run on the server's threads
 * while the test adds rules and reads records, so one mutex guards both lists.
 */
#include "tests/catalogue/CatalogueProxy.h"

namespace furnish::testing {

CatalogueProxy::CatalogueProxy(const std::filesystem::path& folder, int servicePort,
                               const std::string& serviceCaFile)
    : authority_(folder, "proxy"), servicePort_(servicePort), serviceCaFile_(serviceCaFile) {
    server_ = std::make_unique<testsupport::LoopbackHttpsServer>(authority_.IssueServerCertificate("proxy"));
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    };
    // The handlers are registered before Start, so no request can arrive without one.
    server_->Http().Get(".*", handler);
    server_->Http().Post(".*", handler);
    server_->Start();
}

CatalogueProxy::~CatalogueProxy() {
    server_->Stop();
}

std::string CatalogueProxy::Rebase(const std::string& serviceUrl) const {
    const std::string origin = "https://127.0.0.1:" + std::to_string(servicePort_);
    if (serviceUrl.rfind(origin, 0) != 0) return serviceUrl;
    return server_->Url("") + serviceUrl.substr(origin.size());
}

httplib::Result CatalogueProxy::Fetch(const std::string& target) const {
    httplib::SSLClient client("127.0.0.1", servicePort_);
    client.set_ca_cert_path(serviceCaFile_.c_str());
    client.enable_server_certificate_verification(true);
    client.set_read_timeout(30, 0);
    return client.Get(target);
}

void CatalogueProxy::AddRule(Rule rule) {
    std::lock_guard lock(mutex_);
    rules_.push_back(std::move(rule));
}

std::vector<std::string> CatalogueProxy::Queries(const std::string& pathEnd) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    // Matches the end of the path, so callers can leave out the service's prefix. The size is
    // compared first because the subtraction would wrap for a shorter path.
    for (const auto& [path, query] : records_)
        if (path.size() >= pathEnd.size() &&
            path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
            out.push_back(query);
    return out;
}

std::vector<std::string> CatalogueProxy::Paths() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& record : records_)
        out.push_back(record.first);
    return out;
}

void CatalogueProxy::ClearRecords() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

void CatalogueProxy::Handle(const httplib::Request& request, httplib::Response& response) {
    // The raw query as sent: the target less its path.
    std::string query;
    if (auto at = request.target.find('?'); at != std::string::npos) query = request.target.substr(at + 1);
    std::vector<Rule> rules;
    {
        // The rules are copied and the lock released before they run. A rule may wait on the
        // service, and holding the lock would block AddRule and Queries in the test meanwhile.
        std::lock_guard lock(mutex_);
        records_.emplace_back(request.path, query);
        rules = rules_;
    }
    auto upstream = [this, &request]() {
        httplib::SSLClient client("127.0.0.1", servicePort_);
        client.set_ca_cert_path(serviceCaFile_.c_str());
        client.enable_server_certificate_verification(true);
        client.set_read_timeout(30, 0);
        httplib::Headers headers;
        // Only these two headers go on to the service; the others belong to the connection between
        // app and proxy.
        for (const auto& [name, value] : request.headers)
            if (name == "Content-Type" || name == "Token") headers.emplace(name, value);
        if (request.method == "POST") {
            auto type = request.get_header_value("Content-Type");
            return client.Post(request.target, headers, request.body, type.empty() ? "text/plain" : type);
        }
        return client.Get(request.target, headers);
    };
    // The first rule to return true has written the response. One that calls upstream and then
    // returns false makes the service see the request again.
    for (const Rule& rule : rules)
        if (rule(request, response, upstream)) return;
    httplib::Result result = upstream();
    if (!result) {
        // 502 means the service gave no reply at all; an error status of its own is passed on
        // below as it is.
        response.status = 502;
        return;
    }
    response.status = result->status;
    response.set_content(result->body, result->get_header_value("Content-Type"));
}

}  // namespace furnish::testing
