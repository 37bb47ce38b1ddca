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
    made->client_ =
        std::make_unique<platform::HttpClient>(platform::Engine::Get().mainThreadQueue(), options);
    current = made;
    return *made;
}

void WebClient::OnDestroy() {
    if (client_) client_->Shutdown();
}

}  // namespace furnish
