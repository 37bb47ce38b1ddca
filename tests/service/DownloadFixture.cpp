/*
 * Builds the payloads, server replies and report recorder that the download tests share, and sets
 * up their surroundings. A test wraps generated bundle bytes in a reply, starts a download with a
 * recorder's callback, and runs frames until a final report is counted. The model and texture
 * caches are static, so they are emptied both before and after each case. The gate passed to a
 * streamed reply lets a test hold a transfer at its half-way point and look at the data folder
 * meanwhile.
 */
#include "tests/service/DownloadFixture.h"

#include <algorithm>

#include "platform/assets/BundleWriter.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/assets/PictureCodec.h"
#include "platform/engine/Application.h"
#include "service/WebParameter.h"
#include "ui/MobileManager.h"

namespace furnish::testing {

std::vector<std::uint8_t> ModelBundleBytes(const std::string& name) {
    platform::ModelData model;
    model.name = name;
    platform::ModelPart part;
    part.mesh.name = "seat";
    part.mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    part.mesh.indices = {0, 1, 2};
    model.parts.push_back(part);
    platform::BundleWriter writer;
    EXPECT_TRUE(writer.AddObject(name, platform::BundleObjectKind::Model,
                                 platform::GltfModelWriter::WriteBinary(model).Value()));
    return writer.Build();
}

std::string PngBytes(int width, int height) {
    platform::Picture picture;
    picture.width = width;
    picture.height = height;
    // Four bytes per pixel, so the default 4 by 3 picture takes 48 bytes.
    picture.pixels.assign(static_cast<size_t>(width * height * 4), 0x80);
    auto png = platform::PictureCodec::EncodePng(picture).Value();
    return {png.begin(), png.end()};
}

std::vector<std::uint8_t> PictureBundleBytes() {
    std::string png = PngBytes();
    platform::BundleWriter writer;
    EXPECT_TRUE(writer.AddObject("thumb", platform::BundleObjectKind::Picture, {png.begin(), png.end()}));
    return writer.Build();
}

ReplyHandler Streamed(std::string body, std::shared_ptr<testsupport::Gate> midway, bool cut) {
    // The body is shared because the handler and the content provider both run after this function
    // has returned, and the handler may serve several requests.
    auto content = std::make_shared<const std::string>(std::move(body));
    return [content, midway, cut](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            content->size(), "application/octet-stream",
            [content, midway, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                // The provider is called repeatedly with the offset reached so far. For a 10-byte
                // body the first call sends at most 5 bytes, however many were asked for, and the
                // call at offset 5 is the first to wait. The first half is therefore always sent
                // before the gate matters.
                const size_t half = content->size() / 2;
                if (offset < half)
                    return sink.write(content->data() + offset, std::min(length, half - offset));
                if (midway) midway->Wait();
                // Returning false ends the response short of the length already announced, which
                // the client sees as a cut transfer.
                if (cut) return false;
                return sink.write(content->data() + offset, std::min(length, content->size() - offset));
            });
    };
}

DownLoadModelAssetCallBack ModelReports::Record() {
    // The callback holds a pointer to this recorder, so the recorder has to stay in place until
    // the last report has come.
    return [this](DownLoadResponds responds, float value, platform::Ref<platform::GameObject> go,
                  const std::string& path, const std::string& name) {
        if (responds == DownLoadResponds::Loading) {
            loading.push_back(value);
            return;
        }
        // Final reports are counted, not just noted, so a test can tell none from one and one from
        // two.
        ++finals;
        last = responds;
        progress = value;
        model = go;
        filePath = path;
        fileName = name;
    };
}

void ServiceDownloadTest::SetUp() {
    StartServer();
    WebParameter::ModelAssetDict.clear();
    WebParameter::TextureDict.clear();
    platform::DeviceSettings settings;
    settings.picturesFolder = dir.Path();
    // The device service is built on the engine, so this can only come once the engine exists;
    // TearDown releases it again.
    device = std::make_unique<platform::DeviceService>(*engine, settings);
    platform::GameObject::Create("MobileManager")->AddComponent<MobileManager>();
}

void ServiceDownloadTest::TearDown() {
    WebParameter::ModelAssetDict.clear();
    WebParameter::TextureDict.clear();
    device.reset();
}

std::vector<std::string> ServiceDownloadTest::TakeDialogs() {
    std::vector<std::string> out;
    // The texts are copied before anything is closed, since closing empties the list. A dialog
    // with two buttons reads "message|first|second".
    for (const auto& dialog : device->OpenDialogs()) {
        std::string text = dialog.message;
        for (const auto& button : dialog.buttons)
            text += "|" + button;
        out.push_back(text);
    }
    while (device->DismissTopmost()) {
    }
    return out;
}

std::filesystem::path ServiceDownloadTest::DataFolder() const {
    return platform::Application::persistentDataPath();
}

std::vector<std::string> ServiceDownloadTest::DataFiles() const {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a missing folder yields no entries instead of an exception, so "no
    // folder" and "empty folder" look the same to a test. The order of a directory listing is
    // unspecified, hence the sort.
    for (auto& entry : std::filesystem::directory_iterator(DataFolder(), error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace furnish::testing
