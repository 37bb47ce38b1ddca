/*
 * Creates the HTTP client and bundle loader on first use and ends them with their component. Both
 * are built on the engine's main-thread queue, so the engine must be running, and the CA file must
 * be configured before the first call.
 */
#include "service/WebClient.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "service/WebParameter.h"

namespace furnish {

WebClient& WebClient::Get() {
    if (WebClient* existing = current.Get(); existing && existing->client_) return *existing;
    platform::GameObject* holder = platform::GameObject::Create("WebClient");
    platform::Object::DontDestroyOnLoad(holder);
    WebClient* made = holder->AddComponent<WebClient>();
    platform::HttpClient::Options options;
    options.caFile = WebParameter::CaFile;
    platform::MainThreadQueue& queue = platform::Engine::Get().mainThreadQueue();
    made->client_ = std::make_unique<platform::HttpClient>(queue, options);
    made->loader_ = std::make_unique<platform::AssetLoader>(queue);
    // Published last, when both members are set.
    current = made;
    return *made;
}

void WebClient::OnDestroy() {
    if (client_) client_->Shutdown();
    loader_.reset();
}

}  // namespace furnish
