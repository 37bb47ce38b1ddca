#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/Service.h"
#include "service/ServiceSettings.h"

namespace furnish {

// The reference seller service run inside the app when no service address is given: it listens
// on a free loopback port, keeps its data below the app's data root and serves the demo
// catalogue and account. Stopped (every thread joined) by Stop() or the destructor.
class EmbeddedService {
public:
    struct Options {
        std::string dataRoot;       // the service keeps its data in dataRoot/service
        std::string demoAssetsDir;  // demo bundles and thumbnails; empty: the build's, when present
        int passwordIterations = 310000;
        bool quiet = false;  // no log lines (tests)
    };

    EmbeddedService() = default;
    ~EmbeddedService();
    EmbeddedService(const EmbeddedService&) = delete;
    EmbeddedService& operator=(const EmbeddedService&) = delete;

    // Starts the service and points `settings` at it (addresses and CA file; the key text and
    // the signed-out token are handed to the service, so both sides agree). The empty text on
    // success, else why it could not start; `settings` is then unchanged.
    std::string Start(const Options& options, ServiceSettings& settings);
    void Stop();
    bool IsRunning() const;

    const server::Endpoints& endpoints() const { return endpoints_; }

    // The demo assets the build made, or the empty text when there are none.
    static std::string BuiltDemoAssetsDir();

private:
    std::unique_ptr<server::Service> service_;
    server::Endpoints endpoints_;
};

}  // namespace furnish
