#pragma once

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/LoopbackHttpsServer.h"
#include "tests/support/TestCertificateAuthority.h"

namespace furnish::testing {

// A recording HTTPS proxy in front of the reference service: every request the app sends is
// noted with its query text, then passed on unchanged, unless a rule answers it instead (a cut
// transfer, a 404, a rewritten reply). The app trusts the proxy's own authority only.
class CatalogueProxy {
public:
    // Answers a request itself when it returns true; `upstream` fetches the real reply.
    using Rule = std::function<bool(const httplib::Request& request, httplib::Response& response,
                                    const std::function<httplib::Result()>& upstream)>;

    CatalogueProxy(const std::filesystem::path& folder, int servicePort, const std::string& serviceCaFile);
    ~CatalogueProxy();

    // "https://127.0.0.1:<proxy port>" where the service's address starts with its own origin.
    std::string Rebase(const std::string& serviceUrl) const;
    const std::filesystem::path& CaFile() const { return authority_.CaFile(); }

    void AddRule(Rule rule);
    // A GET of `target` at the service, as the proxy passes requests on.
    httplib::Result Fetch(const std::string& target) const;
    // The query texts of the requests whose path ends with `pathEnd`, in arrival order.
    std::vector<std::string> Queries(const std::string& pathEnd) const;
    std::vector<std::string> Paths() const;
    void ClearRecords();

private:
    void Handle(const httplib::Request& request, httplib::Response& response);

    testsupport::TestCertificateAuthority authority_;
    std::unique_ptr<testsupport::LoopbackHttpsServer> server_;
    int servicePort_;
    std::string serviceCaFile_;
    mutable std::mutex mutex_;
    std::vector<Rule> rules_;
    std::vector<std::pair<std::string, std::string>> records_;  // path, query
};

}  // namespace furnish::testing
