#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/assets/PictureCodec.h"
#include "platform/device/DeviceService.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/TempDir.h"

// An engine with a device service whose pictures folder is a fresh temp folder.
class DeviceTest : public EngineTest {
protected:
    DeviceTest() : device(std::make_unique<platform::DeviceService>(*engine, Settings())) {}
    ~DeviceTest() override { device.reset(); }

    platform::DeviceSettings Settings() const {
        platform::DeviceSettings s;
        s.picturesFolder = pictures.Path();
        return s;
    }

    // Writes a solid PNG of that size into the pictures folder.
    std::filesystem::path WritePicture(const std::string& name, int width, int height) const {
        platform::Picture p;
        p.width = width;
        p.height = height;
        p.channels = 4;
        p.pixels.assign(size_t(width) * height * 4, 200);
        auto png = platform::PictureCodec::EncodePng(p);
        const auto path = pictures.Path() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.Value().data()), std::streamsize(png.Value().size()));
        return path;
    }

    // Runs frames until the decoders have posted their results and those have been delivered.
    void DeliverPicks() {
        device->WaitForDecoders();
        engine->RunFrame();
    }

    testsupport::TempDir pictures;
    std::unique_ptr<platform::DeviceService> device;
};
