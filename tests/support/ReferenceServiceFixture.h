#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "server/Service.h"
#include "service/ServiceSettings.h"

namespace testsupport {

// The app's service settings pointed at a reference service's endpoints (addresses and CA file;
// the rest as the settings have them by default), before Complete().
furnish::ServiceSettings SettingsFor(const furnish::server::Endpoints& endpoints);

// The reference service started in the test's process on a free loopback port, with the app's
// service settings (WebParameter) pointed at it. Stop(), or the destructor, stops the service and
// puts the settings back to their defaults.
class ReferenceServiceFixture {
public:
    // What a test needs: data in `dataDir`, a cheap password hash (its cost is not what is
    // tested), no log lines.
    static furnish::server::Options TestOptions(const std::filesystem::path& dataDir);

    ReferenceServiceFixture() = default;
    ~ReferenceServiceFixture();
    ReferenceServiceFixture(const ReferenceServiceFixture&) = delete;
    ReferenceServiceFixture& operator=(const ReferenceServiceFixture&) = delete;

    // Starts the service and configures the settings; the empty text on success, else why not.
    std::string Start(furnish::server::Options options);
    void Stop();

    const furnish::server::Endpoints& endpoints() const { return endpoints_; }
    const furnish::ServiceSettings& settings() const { return settings_; }

private:
    std::unique_ptr<furnish::server::Service> service_;
    furnish::server::Endpoints endpoints_;
    furnish::ServiceSettings settings_;
};

}  // namespace testsupport
