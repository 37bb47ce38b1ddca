#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/DeviceService.h"
#include "service/CallBacks.h"
#include "tests/service/ServiceFixture.h"

namespace furnish::testing {

// The bytes of a bundle whose first object is a one-triangle model named `name`.
std::vector<std::uint8_t> ModelBundleBytes(const std::string& name = "sofa");
// A bundle holding only a picture.
std::vector<std::uint8_t> PictureBundleBytes();
// A small PNG.
std::string PngBytes(int width = 4, int height = 3);

// A reply that sends the first half of `body` (with its full length announced), waits for
// `midway` when given, then sends the rest, or closes the connection when `cut`.
ReplyHandler Streamed(std::string body, std::shared_ptr<testsupport::Gate> midway = nullptr,
                      bool cut = false);

// Every report of one download or load.
struct ModelReports {
    std::vector<float> loading;
    int finals = 0;
    DownLoadResponds last = DownLoadResponds::Loading;
    float progress = -1;
    platform::Ref<platform::GameObject> model;
    std::string filePath;
    std::string fileName;

    DownLoadModelAssetCallBack Record();
};

// The download tests' service and a device stand-in for the notices, with the caches emptied
// around each case.
class ServiceDownloadTest : public ServiceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path DataFolder() const;
    // The names in the data folder, sorted.
    std::vector<std::string> DataFiles() const;

    // The open dialogs as "message|button|button...", closing them.
    std::vector<std::string> TakeDialogs();

    std::unique_ptr<platform::DeviceService> device;
};

}  // namespace furnish::testing
