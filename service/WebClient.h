#pragma once

#include <memory>

#include "platform/assets/AssetLoader.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/http/HttpClient.h"

namespace furnish {

// Owns the HTTP client that every service request and download goes through, and the bundle
// loader that opens downloaded models off the main thread. It lives on an object of its own that
// survives scene loads, made on first use with the CA file of the settings; the engine destroys
// it with everything else, which cancels what is still in flight before the engine's main-thread
// queue goes away.
class WebClient : public platform::Component {
public:
    // The app's client, made on first use.
    static WebClient& Get();

    platform::HttpClient& Client() { return *client_; }
    platform::AssetLoader& Loader() { return *loader_; }

    void OnDestroy() override;

private:
    std::unique_ptr<platform::HttpClient> client_;
    std::unique_ptr<platform::AssetLoader> loader_;

    static inline platform::Ref<WebClient> current;
};

}  // namespace furnish
