/*
 * Runs the reference service inside the test process and points the app's global WebParameter
 * settings at it. Start() publishes the settings only after the service has started and Complete()
 * has accepted them, and Stop() undoes both. Because those settings are shared by the process,
 * fixtures running at the same time would overwrite each other's.
 */
#include "tests/support/ReferenceServiceFixture.h"

#include <utility>

#include "service/WebParameter.h"

namespace testsupport {

furnish::ServiceSettings SettingsFor(const furnish::server::Endpoints& endpoints) {
    furnish::ServiceSettings settings;
    settings.userUrl = endpoints.UserIP;
    settings.arUrl = endpoints.ArIP;
    settings.verificationUrl = endpoints.VerificationIP;
    settings.picUrl = endpoints.PicIP;
    settings.pictureServiceUrl = endpoints.PictureService;
    settings.caFile = endpoints.CAFile;
    return settings;
}

furnish::server::Options ReferenceServiceFixture::TestOptions(const std::filesystem::path& dataDir) {
    furnish::server::Options options;
    options.dataDir = dataDir.string();
    options.passwordIterations = 1000;
    options.log = [](std::string_view) {};
    return options;
}

ReferenceServiceFixture::~ReferenceServiceFixture() {
    Stop();
}

std::string ReferenceServiceFixture::Start(furnish::server::Options options) {
    // Lets a fixture be started again: the previous service ends first.
    Stop();
    auto service = std::make_unique<furnish::server::Service>(std::move(options));
    furnish::server::StartResult started = service->Start();
    if (!started.ok) return started.error;
    furnish::ServiceSettings settings = SettingsFor(started.endpoints);
    if (std::string error = settings.Complete(); !error.empty()) {
        service->Stop();
        return "the reference service gave unusable settings: " + error;
    }
    furnish::WebParameter::Configure(settings);
    // Kept only on success, so after a failed Start() there is nothing for Stop() to undo.
    service_ = std::move(service);
    endpoints_ = started.endpoints;
    settings_ = std::move(settings);
    return {};
}

void ReferenceServiceFixture::Stop() {
    // Without a running service the global settings are left as they are.
    if (!service_) return;
    service_->Stop();
    service_.reset();
    furnish::WebParameter::Configure(furnish::ServiceSettings{});
}

}  // namespace testsupport
