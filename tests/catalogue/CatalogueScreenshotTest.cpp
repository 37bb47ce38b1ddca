/*
 * Drives the app to the catalogue window and saves two pictures of it, the filled list first and
 * then the view after a tap on OtherShowToggle. Without the folder variable the test skips before
 * the app is started.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/host/WidgetScreenshot.h"
#include "platform/widgets/WidgetDrawList.h"
#include "tests/catalogue/CatalogueAppFixture.h"

namespace furnish::testing {
namespace {

// Pictures of the catalogue for the notes (half size), written only when FURNISH_SCREENSHOT_DIR
// names a folder.
TEST_F(CatalogueAppTest, Screenshots) {
    const char* folder = std::getenv("FURNISH_SCREENSHOT_DIR");
    if (!folder) GTEST_SKIP() << "FURNISH_SCREENSHOT_DIR is not set";
    auto app = Start();
    // Twice the 360 by 640 capture below on each side, so the half-size picture keeps the
    // proportions.
    platform::Input::State().SetScreenSize(720, 1280);
    platform::WidgetScreenshot screenshots;
    // The hook holds screenshots by reference, so no picture may be taken once this test body has
    // ended.
    app->driver.SetScreenshotter([&screenshots](const std::string& out, std::string& error) {
        return screenshots.Capture(360, 640, platform::WidgetDrawList::Build(), out, error);
    });
    SignInToGamePanel(*app);
    OpenCatalogue(*app);
    // Thumbnails arrive after their items, and a picture taken earlier could show items without
    // one.
    ASSERT_TRUE(app->RunUntil([] {
        for (ARObjItem* item : ShownItems())
            if (!item->Info->Image) return false;
        return true;
    }));
    app->driver.Wait(1.0);
    auto shot = app->driver.Screenshot(std::string(folder) + "/catalogue.png");
    EXPECT_TRUE(shot.ok) << shot.message;

    ASSERT_TRUE(app->driver.Tap("OtherShowToggle").ok);
    app->driver.Wait(1.0);
    shot = app->driver.Screenshot(std::string(folder) + "/catalogue-filter.png");
    EXPECT_TRUE(shot.ok) << shot.message;
}

}  // namespace
}  // namespace furnish::testing
