#include <string>
#include <vector>

#include "platform/xr/ARTrackedImage.h"
#include "tests/platform/xr/XrFixture.h"

using namespace platform;

namespace {

class XrTrackedImage : public XrTest {
protected:
    void SetUp() override {
        images->trackedImagesChanged.AddListener([this](const ARTrackedImagesChangedEventArgs& args) {
            for (ARTrackedImage* i : args.added)
                added.push_back(i->referenceImage().name);
            for (ARTrackedImage* i : args.updated)
                updated.push_back(i->referenceImage().name);
            for (ARTrackedImage* i : args.removed)
                removed.push_back(i->referenceImage().name);
        });
    }
    // In front of the Sunset picture on the north wall (centre 0.6, 1.55, 2.0).
    void FaceSunset(float distance, float sideways = 0.0f) {
        session->SetCameraPose({0.6f + sideways, 1.55f, 2.0f - distance}, 0.0f, 0.0f);
        session->LookAt({0.6f, 1.55f, 2.0f});
    }

    std::vector<std::string> added, updated, removed;
};

TEST_F(XrTrackedImage, PictureInViewIsAddedFollowedAndRemovedWhenLost) {
    FaceSunset(1.5f);
    engine->RunSeconds(0.1);
    EXPECT_TRUE(added.empty()) << "recognition takes a moment";
    engine->RunSeconds(0.2);
    ASSERT_EQ(added, std::vector<std::string>{"Sunset"});
    auto tracked = images->trackables();
    ASSERT_EQ(tracked.size(), 1u);
    ARTrackedImage* image = tracked.front();
    EXPECT_EQ(image->trackingState(), TrackingState::Tracking);
    EXPECT_NEAR(image->size().x, 0.7f, 1e-5f);
    EXPECT_NEAR(image->transform()->position().z, 2.0f - 0.01f, 1e-4f);
    EXPECT_NEAR(image->transform()->up().z, -1.0f, 1e-4f) << "up is out of the wall";
    EXPECT_TRUE(updated.empty()) << "a still camera changes nothing";

    // The camera moves: updates, the same picture.
    FaceSunset(1.3f, 0.2f);
    engine->RunFrame();
    EXPECT_EQ(updated, std::vector<std::string>{"Sunset"});
    EXPECT_EQ(images->trackables().size(), 1u);

    // Turning away: lost after a moment, removed, its object gone at the frame's end.
    Ref<ARTrackedImage> handle = image;
    session->SetCameraPose({0.6f, 1.55f, 0.5f}, 180.0f, 0.0f);
    engine->RunSeconds(0.1);
    EXPECT_TRUE(removed.empty());
    engine->RunSeconds(0.3);
    EXPECT_EQ(removed, std::vector<std::string>{"Sunset"});
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_TRUE(images->trackables().empty());

    // Back again: a new sighting.
    FaceSunset(1.5f);
    engine->RunSeconds(0.5);
    EXPECT_EQ(added.size(), 2u);
}

TEST_F(XrTrackedImage, OnlyClearSightingsOfLibraryPicturesCount) {
    struct Case {
        const char* what;
        Vector3 position;
        Vector3 lookAt;
    };
    const Case cases[] = {
        {"too far", {0.6f, 1.55f, -1.9f}, {0.6f, 1.55f, 2.0f}},
        {"too grazing", {2.3f, 1.55f, 1.5f}, {0.6f, 1.55f, 2.0f}},
        {"off to the side", {0.6f, 1.55f, 0.8f}, {1.4f, 1.55f, 2.0f}},
        {"behind the camera", {0.6f, 1.55f, 1.0f}, {0.6f, 1.55f, -2.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session->SetCameraPose(c.position, 0, 0);
        session->LookAt(c.lookAt);
        engine->RunSeconds(1);
        EXPECT_TRUE(images->trackables().empty());
    }
    EXPECT_TRUE(added.empty());

    auto library = std::make_shared<ReferenceImageLibrary>();
    library->Add("Blocks", {0.5f, 0.6f});
    images->referenceLibrary = library;
    FaceSunset(1.5f);
    engine->RunSeconds(1);
    EXPECT_TRUE(added.empty()) << "Sunset is not in this library";
}

TEST_F(XrTrackedImage, ContentFromTheTemplateSitsOnThePicture) {
    GameObject* content = GameObject::Create("Content");
    content->SetActive(false);
    images->trackedImagePrefab = content;
    FaceSunset(1.2f);
    engine->RunSeconds(0.5);
    ASSERT_EQ(images->trackables().size(), 1u);
    Transform* shown = images->trackables().front()->transform()->Find("Content(Clone)");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->gameObject()->ActiveInHierarchy());
}

}  // namespace
