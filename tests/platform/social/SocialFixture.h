/*
 * Gives the share tests a service, a component to call it through and two places to see the
 * effect. The component's handlers fill heard, and the service writes the outbox, a file of JSON
 * lines in a temporary directory. A test makes requests on sdk, runs frames and then reads one or
 * both. Service settings and outbox reader name the same file, so a test can replace the service
 * and go on reading the same record.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/PictureCodec.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/social/ShareSDK.h"
#include "platform/social/SocialService.h"
#include "platform/widgets/EventSystem.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/JsonLines.h"
#include "tests/support/TempDir.h"

// One result as a handler heard it.
struct HeardResult {
    std::string handler;
    int reqID = 0;
    platform::ResponseState state = platform::ResponseState::Begin;
    platform::PlatformType type = platform::PlatformType::Unknown;
    platform::ResultTable table;
};

// An engine with a social service recording into a fresh outbox, and an SDK component registered
// for every platform whose five handlers note what they hear.
class SocialTest : public EngineTest {
protected:
    SocialTest() {
        platform::Input::State().SetScreenSize(720, 1280);
        platform::GameObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
        service = std::make_unique<platform::SocialService>(*engine, Settings());
        sdk = platform::GameObject::Create("Main Camera")->AddComponent<platform::ShareSDK>();
        // A platform that is not in this map, such as Unknown, is refused with a Fail result. The
        // second value is the same for all four, so one search of the outbox text covers them.
        for (auto type : {platform::PlatformType::WeChat, platform::PlatformType::WeChatMoments,
                          platform::PlatformType::SMS, platform::PlatformType::Mail})
            sdk->devInfo[type] = {"app-" + std::string(platform::PlatformName(type)), "secret"};
        sdk->authHandler = Noting("auth");
        sdk->shareHandler = Noting("share");
        sdk->showUserHandler = Noting("user");
        sdk->getFriendsHandler = Noting("friends");
        sdk->followFriendHandler = Noting("follow");
    }
    // Runs before the members and the base class are torn down, so the service goes while its
    // directory and engine still exist.
    ~SocialTest() override { service.reset(); }

    // The path must stay the same as the one Outbox reads.
    platform::SocialSettings Settings() const { return {dir.Path() / "social-outbox.jsonl", ""}; }

    // The handler keeps its own copy of the name but points back to the fixture, so it must not
    // run after the fixture is gone.
    platform::ResultHandler Noting(std::string name) {
        return [this, name](int reqID, platform::ResponseState state, platform::PlatformType type,
                            const platform::ResultTable& table) {
            heard.push_back({name, reqID, state, type, table});
        };
    }

    // Reads the file again on each call, so a list fetched earlier does not grow. Gives no lines
    // when nothing has been recorded yet.
    std::vector<nlohmann::json> Outbox() const {
        return testsupport::ReadJsonLines(dir.Path() / "social-outbox.jsonl");
    }

    // Every byte is 90, with three bytes a pixel: 36 x 64 takes 6912 bytes. Widening to size_t
    // first keeps the product out of int.
    std::string WritePng(const std::string& name, int width, int height) const {
        platform::Picture p{width, height, 3, std::vector<std::uint8_t>(std::size_t(width) * height * 3, 90)};
        auto png = platform::PictureCodec::EncodePng(p);
        const auto path = dir.Path() / name;
        // The unnamed stream closes at the end of this statement, so the file is complete when its
        // path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.Value().data()), std::streamsize(png.Value().size()));
        return path.string();
    }

    // Returned by value, so a test can clear or replace fields for one case without touching
    // another.
    static platform::ShareContent WebPage() {
        platform::ShareContent c;
        c.contentType = platform::ContentType::Webpage;
        c.title = "客厅方案 | Furnish 家居 AR";
        c.text = "共3件家具，快来看看我的家居设计吧！";
        c.url = "https://127.0.0.1:1/ar/Share/abc";
        c.titleUrl = c.url;
        return c;
    }

    testsupport::TempDir dir;
    std::unique_ptr<platform::SocialService> service;
    // Not owned here: the component belongs to the Main Camera object and goes with it.
    platform::ShareSDK* sdk = nullptr;
    // In order of arrival, growing until a test clears it.
    std::vector<HeardResult> heard;
};
