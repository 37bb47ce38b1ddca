/*
 * Moves the session's camera in front of picture cards in the room and checks what the
 * tracked-image manager reports about them. The fixture turns on the camera picture, which needs
 * an OpenGL context, and a listener copies the names from each change event into three lists.
 * Tests set a pose, run frames and compare those lists with the manager's current trackables. The
 * lists keep growing during a test unless it clears them. The last test uses the plain base
 * fixture, so it runs without a camera picture.
 */
#include <string>
#include <vector>

#include "platform/host/EglGpuContext.h"
#include "platform/render/GpuContext.h"
#include "platform/xr/ARTrackedImage.h"
#include "tests/platform/xr/XrFixture.h"

using namespace platform;

namespace {

// The tracked-image manager on the session's camera picture (a headless GPU draws it). Each
// frame waits for the recognition thread, so that the frames' order of events is fixed.
class XrTrackedImage : public XrTest {
protected:
    void SetUp() override {
        std::string error;
        context = EglGpuContext::Create(64, 64, error);
        if (!context) GTEST_SKIP() << "no headless OpenGL here: " << error;
        ASSERT_TRUE(session->EnableCameraImage(context->IsEs(), 960, error)) << error;
        // The names are copied while the event is being delivered, so the lists stay readable
        // after a removed image's object has been destroyed.
        images->trackedImagesChanged.AddListener([this](const ARTrackedImagesChangedEventArgs& args) {
            for (ARTrackedImage* i : args.added)
                added.push_back(i->referenceImage().name);
            for (ARTrackedImage* i : args.updated)
                updated.push_back(i->referenceImage().name);
            for (ARTrackedImage* i : args.removed)
                removed.push_back(i->referenceImage().name);
        });
    }
    void TearDown() override {
        session.reset();  // its camera picture goes with the context current
        context.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine->RunFrame();
            images->WaitForRecognition();
        }
    }
    // In front of the armchair card on the north wall (centre -0.9, 1.45, 1.99).
    void FaceCard(float distance, float sideways = 0.0f) {
        // The wall is at z 1.99 and the room lies towards smaller z, so a distance of 0.8 puts the
        // camera at z 1.19. A sideways shift moves the camera alone, and LookAt then turns it back
        // to the card: 0.15 at distance 0.6 views it about 14 degrees off its axis.
        session->SetCameraPose({-0.9f + sideways, 1.45f, 1.99f - distance}, 0.0f, 0.0f);
        session->LookAt({-0.9f, 1.45f, 1.99f});
    }

    std::unique_ptr<GpuContext> context;
    std::vector<std::string> added, updated, removed;
};

TEST_F(XrTrackedImage, CardInViewIsAddedFollowedAndRemovedWhenLost) {
    FaceCard(0.8f);
    Frames(1);
    EXPECT_TRUE(added.empty()) << "the camera picture comes a frame late and needs confirming";
    Frames(4);
    // Comparing the whole list also proves that the card was announced once, not once per frame.
    ASSERT_EQ(added, std::vector<std::string>{"card-armchair-wing"});
    auto tracked = images->trackables();
    ASSERT_EQ(tracked.size(), 1u);
    ARTrackedImage* image = tracked.front();
    EXPECT_EQ(image->trackingState(), TrackingState::Tracking);
    EXPECT_NEAR(image->size().x, 0.21f, 1e-5f);
    Vector3 at = image->transform()->position();
    EXPECT_NEAR(at.x, -0.9f, 0.02f);
    EXPECT_NEAR(at.y, 1.45f, 0.02f);
    EXPECT_NEAR(at.z, 1.99f, 0.02f);
    // The card's up axis is its normal, pointing from the north wall into the room along -z. A
    // limit of 0.97 allows a tilt of about 14 degrees.
    EXPECT_LT(image->transform()->up().z, -0.97f) << "up is out of the wall";
    EXPECT_GT(image->transform()->forward().y, 0.97f) << "forward is the card's up";

    // Drops the updates gathered so far, so that the check below can be met only by frames after
    // the camera moved.
    updated.clear();
    FaceCard(0.6f, 0.15f);
    Frames(3);
    EXPECT_FALSE(updated.empty());
    EXPECT_EQ(images->trackables().size(), 1u) << "the same card, not a second one";

    // Turning away: lost after a moment, removed, its object gone at the frame's end.
    Ref<ARTrackedImage> handle = image;
    // Yaw 0 faces the card's wall, so yaw 180 turns the camera's back to it.
    session->SetCameraPose({-0.9f, 1.45f, 0.5f}, 180.0f, 0.0f);
    Frames(10);
    EXPECT_TRUE(removed.empty()) << "a short look away keeps it";
    engine->RunSeconds(0.5);
    EXPECT_EQ(removed, std::vector<std::string>{"card-armchair-wing"});
    // The Ref reads null once its object is destroyed, whereas the bare pointer `image` is
    // dangling from here on.
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_TRUE(images->trackables().empty());

    FaceCard(0.8f);
    Frames(6);
    // The list was not cleared after the first sighting, so the second entry is the new one.
    EXPECT_EQ(added.size(), 2u) << "back again: a new sighting";
}

// The content here arrives after the card was found, as a model loading off the main thread may:
// the card gets it then, once.
TEST_F(XrTrackedImage, OnlyLibraryPicturesAreFoundAndContentStandsOnTheCard) {
    auto library = std::make_shared<ReferenceImageLibrary>();
    for (const RoomPicture& p : room->pictures)
        if (p.name == "card-sofa-nordic-3") library->Add(p.name, {p.width, p.height}, p.image);
    images->referenceLibrary = library;
    images->uprightContent = true;
    GameObject* content = GameObject::Create("Content");
    // The original stays inactive, yet the copy placed on the card must be active, as checked
    // below.
    content->SetActive(false);

    FaceCard(0.8f);
    Frames(8);
    // The position is looked up only when something was added, because calling front() on an empty
    // list is undefined behaviour.
    EXPECT_TRUE(added.empty()) << "the wall card is not in this library"
                               << (added.empty() ? std::string() : [&] {
                                      auto p = images->trackables().front()->transform()->position();
                                      return std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                                             std::to_string(p.z);
                                  }());

    // The sofa card on the coffee table (centre -0.9, 0.422, -0.15), seen from the room's side.
    session->SetCameraPose({0.0f, 1.2f, -0.15f}, 0.0f, 0.0f);
    // From here the card lies 0.9 along -x and about 0.78 lower, so the view slopes down by
    // roughly 41 degrees. The content must therefore face +x to face the reader.
    session->LookAt({-0.9f, 0.422f, -0.15f});
    Frames(8);
    ASSERT_EQ(added, std::vector<std::string>{"card-sofa-nordic-3"});
    Transform* card = images->trackables().front()->transform();
    EXPECT_EQ(card->childCount(), 0);
    images->SetContentPrefab("card-sofa-nordic-3", content);
    // Setting the same content again must not put a second copy on the card.
    images->SetContentPrefab("card-sofa-nordic-3", content);
    EXPECT_EQ(card->childCount(), 1);
    Transform* shown = card->Find("Content(Clone)");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->gameObject()->ActiveInHierarchy());
    EXPECT_NEAR(shown->position().y, 0.422f, 0.02f) << "standing on the card";
    EXPECT_GT(shown->up().y, 0.999f) << "upright";
    EXPECT_GT(shown->forward().x, 0.95f) << "facing the reader, who stands on the card's lower edge";
}

using XrTrackedImageWithoutGpu = XrTest;

TEST_F(XrTrackedImageWithoutGpu, NothingIsFoundWithoutACameraPicture) {
    int notices = 0;
    images->trackedImagesChanged.AddListener([&](const ARTrackedImagesChangedEventArgs&) { ++notices; });
    // About 0.8 from the wall card, the distance at which the first test finds it, so the view
    // itself does not explain why nothing is found.
    session->SetCameraPose({-0.9f, 1.45f, 1.2f}, 0.0f, 0.0f);
    engine->RunSeconds(1);
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(log->Contains("no camera picture"));
}

}  // namespace
