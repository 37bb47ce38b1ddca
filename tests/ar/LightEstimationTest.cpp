// The room's light as the AR framework estimates it, and the scene light that follows it.
#include <gtest/gtest.h>

#include "ar/EstimatedLighting.h"
#include "plans/MainWindow.h"
#include "platform/render/NeutralLighting.h"
#include "tests/ar/ArSceneFixture.h"
#include "ui/FeatureSwitches.h"

namespace furnish::test {
namespace {

// Estimates straight from a named room's lighting and a view direction, with no session, camera or
// frames involved.
platform::XrLightEstimate EstimateIn(const char* room, platform::Vector3 view) {
    auto loaded = platform::RoomLoader::LoadNamed(room);
    EXPECT_TRUE(loaded.ok()) << loaded.error;
    return platform::ARLightEstimator::Estimate(loaded.room->lighting, view);
}

TEST(LightEstimate, TheBedroomReadsDimmerAndWarmerThanTheStudioAndLookingAtTheLightReadsBrighter) {
    // Looks ahead and slightly down; both rooms get the same view, so differences come from their
    // lighting alone.
    const platform::Vector3 ahead{0.0f, -0.3f, 1.0f};
    const auto studio = EstimateIn("studio", ahead), bedroom = EstimateIn("bedroom", ahead);
    EXPECT_LT(bedroom.mainLightIntensity, studio.mainLightIntensity);
    // Red minus blue measures warmth: the larger the gap, the warmer the colour.
    EXPECT_GT(bedroom.mainLightColor.r - bedroom.mainLightColor.b,
              studio.mainLightColor.r - studio.mainLightColor.b);
    // For unit vectors a dot product below 0.9 means the two lights point more than about 25
    // degrees apart.
    EXPECT_LT(platform::Vector3::Dot(bedroom.mainLightDirection, studio.mainLightDirection), 0.9f);
    EXPECT_NEAR(studio.mainLightDirection.magnitude(), 1.0f, 1e-4f);
    EXPECT_LT(studio.mainLightDirection.y, 0.0f) << "from above";

    // The direction is the way the light travels, downwards here, so looking at its source means
    // looking along the negated vector.
    const platform::Vector3 towards = studio.mainLightDirection * -1.0f, away = studio.mainLightDirection;
    const auto bright = EstimateIn("studio", towards), dim = EstimateIn("studio", away);
    EXPECT_GT(bright.mainLightIntensity, dim.mainLightIntensity);
    // Looking away may dim the reading only down to a floor set by ViewSwing; the small term
    // absorbs float rounding.
    EXPECT_GE(dim.mainLightIntensity, 0.9f * (1.0f - platform::ARLightEstimator::ViewSwing) - 1e-5f);
}

class ArRoomLight : public ArSceneFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // Set in the constructor because SetUp, which runs afterwards, loads the room by this name.
    ArRoomLight() { roomName = GetParam(); }
};

// The same scene light in each room: it takes the estimate's direction, colour and intensity
// (the studio's is the neutral light); the toolbar's slider at its start means as estimated
// and scales it from there.
TEST_P(ArRoomLight, TheSceneLightFollowsTheEstimateAndTheBrightnessScalesIt) {
    auto* toolbar = dynamic_cast<MainWindow*>(game->MainWindow.Get());
    ASSERT_TRUE(toolbar && toolbar->BrignessSlider);
    toolbar->BrignessSlider->SetValue(MainWindow::StartBrightness);
    // Lets the slider value and a first estimate reach the light before either is read.
    driver->Frames(3);
    platform::Light* light = control->EnvironmentLight.Get();
    ASSERT_NE(light, nullptr);
    auto* estimated = light->GetComponent<EstimatedLighting>();
    ASSERT_NE(estimated, nullptr);
    ASSERT_TRUE(estimated->Estimator && estimated->Estimator->hasEstimate());
    const platform::XrLightEstimate& e = estimated->Estimator->estimate();
    EXPECT_NEAR(platform::Vector3::Dot(light->transform()->forward(), e.mainLightDirection), 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(light->color.r, e.mainLightColor.r);
    EXPECT_FLOAT_EQ(light->color.b, e.mainLightColor.b);
    // Kept as the baseline, so the slider check at the end compares a ratio and holds for a bright
    // or a dim room alike.
    const float asEstimated = light->intensity;
    // An estimate equal to ReferenceMain gives a factor of 1 and so exactly KeyIntensity; half of
    // it would give half the intensity.
    EXPECT_NEAR(
        asEstimated,
        platform::NeutralLighting::KeyIntensity * e.mainLightIntensity / EstimatedLighting::ReferenceMain,
        1e-5f);
    ASSERT_NE(estimated->AmbientLight.Get(), nullptr);
    // The ambient light follows the same rule with its own reference, separately from the main
    // light.
    EXPECT_NEAR(estimated->AmbientLight->intensity,
                platform::NeutralLighting::AmbientIntensity * e.ambientIntensity /
                    EstimatedLighting::ReferenceAmbient,
                1e-5f);
    toolbar->BrignessSlider->SetValue(1.0f);
    driver->Frames(2);
    // Going from StartBrightness to 1 must multiply the intensity by 1 / StartBrightness; the
    // room's estimate cancels out because the camera has not moved.
    EXPECT_NEAR(light->intensity / asEstimated, 1.0f / MainWindow::StartBrightness, 0.05f);
}

// Runs the test once for each name, with a fresh fixture and session; a name that cannot be loaded
// fails in SetUp.
INSTANTIATE_TEST_SUITE_P(Rooms, ArRoomLight, ::testing::Values("studio", "bedroom", "living-room"));

// The customer's switch off: the dim bedroom's pieces keep the neutral light (the slider still
// scales it); on again, the estimate returns.
class ArBedroomLight : public ArSceneFixture {
protected:
    // Chosen before SetUp reads it; a dim, warm room makes the estimate differ clearly from the
    // neutral light.
    ArBedroomLight() { roomName = "bedroom"; }
};

TEST_F(ArBedroomLight, WithTheSwitchOffPiecesKeepTheNeutralLight) {
    platform::Light* light = control->EnvironmentLight.Get();
    ASSERT_NE(light, nullptr);
    auto* estimated = light->GetComponent<EstimatedLighting>();
    ASSERT_NE(estimated, nullptr);
    FeatureSwitches::LightEstimation.Set(false);
    Frame(3);
    // Without the estimate only the neutral intensity and the current brightness remain as
    // factors.
    EXPECT_FLOAT_EQ(light->intensity, platform::NeutralLighting::KeyIntensity * estimated->Brightness);
    // Blue is the telling channel, since a warm estimate would pull it below 1.
    EXPECT_FLOAT_EQ(light->color.b, 1.0f);
    EXPECT_FLOAT_EQ(estimated->AmbientLight->intensity,
                    platform::NeutralLighting::AmbientIntensity * estimated->Brightness);
    FeatureSwitches::LightEstimation.Set(true);
    Frame(2);
    ASSERT_TRUE(estimated->Estimator && estimated->Estimator->hasEstimate());
    // The estimate's factor is back beside the same brightness, so switching changes that one
    // factor and leaves the slider's setting alone.
    EXPECT_NEAR(light->intensity,
                platform::NeutralLighting::KeyIntensity *
                    estimated->Estimator->estimate().mainLightIntensity / EstimatedLighting::ReferenceMain *
                    estimated->Brightness,
                1e-5f);
}

}  // namespace
}  // namespace furnish::test
