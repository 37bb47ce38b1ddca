/*
 * Sets up a scene that recognises printed cards and stands a model on each. Build reads the card
 * list into a reference library, gives it to the tracked-image manager, then starts one loading
 * routine per card. A card or model that cannot be loaded is left out, and the rest of the scene
 * still comes up.
 */
#include "app/ImageCloudScene.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "app/SlamScene.h"
#include "ar/ImageCloudManager.h"
#include "platform/assets/ModelBundle.h"
#include "platform/assets/PictureCodec.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/model/ModelObject.h"
#include "platform/render/Camera.h"
#include "platform/xr/RoomLoader.h"
#include "service/WebClient.h"

namespace furnish {

using platform::GameObject;

namespace {

// Card names are the reference-picture names: "card-" and the model's code.
constexpr std::string_view kCardPrefix = "card-";

// An unopened file gives an empty vector, not an error; for cards.json the JSON parser then throws
// and DemoCards catches it.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The card's model as a template, once its bundle is read and decoded on the app's bundle loader's
// worker and its meshes and pictures are on the GPU, so that it shows whole from its first frame:
// true scale would dwarf the card, so the model is scaled to stand within the card's outline. A
// card recognised before its model is there gets it then.
platform::Routine LoadCardContent(std::string name, platform::Vector2 size,
                                  platform::Ref<platform::ARTrackedImageManager> images) {
    // The parameters are taken by value because the routine outlives the loop in Build that starts
    // it. Cutting the prefix relies on DemoCards admitting only names that begin with it:
    // "card-42" loads "42.bundle".
    const std::string code = name.substr(kCardPrefix.size());
    std::shared_ptr<platform::BundleLoadOperation> load = WebClient::Get().Loader().LoadBundleFromFileAsync(
        ImageCloudScene::ModelsDirectory() + "/" + code + ".bundle");
    co_await load;
    platform::Result<platform::ModelBundle> bundle = load->TakeBundle();
    if (!bundle) {
        platform::Debug::LogWarning("ImageCloud: no model for " + name + ": " + bundle.Error());
        co_return;
    }
    auto assets = bundle->LoadAllAssets();
    bundle->Unload(false);
    if (!assets) co_return;
    for (const platform::LoadedAsset& asset : assets.Value()) {
        if (!asset.IsModel()) continue;
        std::shared_ptr<platform::AsyncOperation> upload =
            platform::ModelObject::PrepareForDrawing(asset.model);
        co_await upload;
        // The manager can be gone after the waits, so the reference is tested before its transform
        // is used.
        if (!images) co_return;
        const platform::ModelBounds& b = asset.model->bounds;
        // The 1e-3 floor keeps a flat model from dividing by zero. The tighter side decides the
        // scale: on a card of 0.10 by 0.15, a model 2.0 wide and 1.0 deep gives 0.9 * min(0.05,
        // 0.15) = 0.045, so it stands 0.09 wide.
        float width = b.Empty() ? 1.0f : std::max(1e-3f, b.max[0] - b.min[0]);
        float depth = b.Empty() ? 1.0f : std::max(1e-3f, b.max[2] - b.min[2]);
        float scale = 0.9f * std::min(size.x / width, size.y / depth);
        GameObject* holder = GameObject::Create("Content " + name, images->transform());
        GameObject* model = platform::ModelObject::Create(asset.model, holder->transform());
        model->transform()->SetLocalScale({scale, scale, scale});
        holder->SetActive(false);
        images->SetContentPrefab(name, platform::Ref<GameObject>(holder));
        // Only the first model in the bundle is used.
        co_return;
    }
}

}  // namespace

std::string ImageCloudScene::CardsDirectory() {
    return platform::RoomLoader::PrintsDirectory();
}

std::string ImageCloudScene::ModelsDirectory() {
    // A folder set by SetModelsDirectory wins over the compiled-in one, which wins over the parent
    // of the cards folder.
    if (!modelsDirectory_.empty()) return modelsDirectory_;
#ifdef FURNISH_DEMO_ASSETS_DIR
    return FURNISH_DEMO_ASSETS_DIR;
#else
    return CardsDirectory() + "/..";
#endif
}

std::shared_ptr<const platform::ReferenceImageLibrary> ImageCloudScene::DemoCards() {
    auto library = std::make_shared<platform::ReferenceImageLibrary>();
    const std::string folder = CardsDirectory();
    // A missing list, malformed JSON or an absent key ends the reading here; cards added before
    // the exception stay in the library.
    try {
        auto bytes = ReadAll(folder + "/cards.json");
        for (const auto& card : nlohmann::json::parse(bytes.begin(), bytes.end())) {
            std::string name = card.at("name").get<std::string>(), file = card.at("file").get<std::string>();
            if (file.find('/') != std::string::npos || name.rfind(kCardPrefix, 0) != 0) continue;
            auto picture = platform::PictureCodec::Decode(ReadAll(folder + "/" + file));
            if (!picture) {
                platform::Debug::LogWarning("ImageCloud: card " + file + ": " + picture.Error());
                continue;
            }
            library->Add(name, {card.at("width").get<float>(), card.at("height").get<float>()},
                         std::make_shared<const platform::Picture>(std::move(picture).Value()));
        }
    } catch (const std::exception& e) {
        platform::Debug::LogWarning("ImageCloud: no demo cards in " + folder + ": " + e.what());
    }
    return library;
}

void ImageCloudScene::Build() {
    // Cards are looked at from closer than the floor is.
    SlamScene::BuildArCamera()->nearClipPlane = 0.02f;
    SlamScene::BuildSceneLight();

    GameObject* go = GameObject::Create("ImageCloudManager");
    auto* images = go->AddComponent<platform::ARTrackedImageManager>();
    auto cards = DemoCards();
    images->referenceLibrary = cards;
    images->uprightContent = true;
    for (const platform::ReferenceImage& card : cards->images)
        images->StartRoutine(
            LoadCardContent(card.name, card.size, platform::Ref<platform::ARTrackedImageManager>(images)));
    go->AddComponent<ImageCloudManager>();
}

}  // namespace furnish
