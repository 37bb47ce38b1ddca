/*
 * Starts the reference service inside the app and rewrites the caller's settings to reach it.
 * Start passes the key text and token in, then takes the addresses and CA file out of what the
 * service reports. The new service and settings are held in locals until both have proved usable,
 * and only then replace the members and the caller's settings.
 */
#include "desktop/EmbeddedService.h"

#include <filesystem>
#include <system_error>

namespace furnish {

EmbeddedService::~EmbeddedService() {
    Stop();
}

std::string EmbeddedService::BuiltDemoAssetsDir() {
#ifdef FURNISH_DEMO_ASSETS_DIR
    // With the error code overload, a folder that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    if (std::filesystem::is_directory(FURNISH_DEMO_ASSETS_DIR, ec)) return FURNISH_DEMO_ASSETS_DIR;
#endif
    return {};
}

std::string EmbeddedService::Start(const Options& options, ServiceSettings& settings) {
    Stop();
    server::Options serverOptions;
    serverOptions.dataDir = (std::filesystem::path(options.dataRoot) / "service").string();
    serverOptions.listenHost = "127.0.0.1";
    // Port 0 lets the system choose a free port, so the addresses are known only from the
    // endpoints after the start.
    serverOptions.port = 0;
    serverOptions.secretKey = settings.secretKey;
    serverOptions.defaultToken = settings.defaultToken;
    serverOptions.demoAssetsDir =
        options.demoAssetsDir.empty() ? BuiltDemoAssetsDir() : options.demoAssetsDir;
    serverOptions.passwordIterations = options.passwordIterations;
    // One phone talks to it.
    serverOptions.maxConnections = 64;
    if (options.quiet) serverOptions.log = [](std::string_view) {};

    auto service = std::make_unique<server::Service>(serverOptions);
    server::StartResult started = service->Start();
    if (!started.ok) return "the embedded service did not start: " + started.error;

    // Completed on a copy, so a failure leaves the caller's settings as they were.
    ServiceSettings pointed = settings;
    pointed.userUrl = started.endpoints.UserIP;
    pointed.arUrl = started.endpoints.ArIP;
    pointed.verificationUrl = started.endpoints.VerificationIP;
    pointed.picUrl = started.endpoints.PicIP;
    pointed.pictureServiceUrl = started.endpoints.PictureService;
    pointed.caFile = started.endpoints.CAFile;
    if (std::string error = pointed.Complete(); !error.empty()) {
        service->Stop();
        return "the embedded service gave unusable settings: " + error;
    }
    settings = std::move(pointed);
    endpoints_ = started.endpoints;
    service_ = std::move(service);
    return {};
}

// Does nothing when no service is held, so Start and the destructor can both call it. The
// endpoints keep their last values.
void EmbeddedService::Stop() {
    if (!service_) return;
    service_->Stop();
    service_.reset();
}

bool EmbeddedService::IsRunning() const {
    return service_ && service_->IsRunning();
}

}  // namespace furnish
