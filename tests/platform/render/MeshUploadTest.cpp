// Meshes (and their pictures) put on the GPU a slice a frame: they draw exactly as meshes uploaded at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/MemoryLogSink.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneGpuCache.h"
#include "platform/render/Texture.h"
#include "tests/platform/render/SceneTestSupport.h"

namespace platform {
namespace {

// A rippled, textured square of side² quads facing the camera: normals and uvs matter to its
// picture, and at 400 a side it is several frames' worth of upload.
MeshData Ripples(std::uint32_t side) {
    MeshData mesh;
    mesh.name = "ripples";
    for (std::uint32_t j = 0; j <= side; ++j) {
        for (std::uint32_t i = 0; i <= side; ++i) {
            const float u = float(i) / float(side), v = float(j) / float(side);
            const float wave = std::sin(u * 40.0f) * std::cos(v * 30.0f);
            mesh.positions.push_back({u * 2 - 1, v * 2 - 1, 0.05f * wave});
            mesh.normals.push_back({0.6f * std::cos(u * 40.0f), 0.4f * std::sin(v * 30.0f), -1.0f});
            mesh.uvs.push_back({u, v});
        }
    }
    for (std::uint32_t j = 0; j < side; ++j) {
        for (std::uint32_t i = 0; i < side; ++i) {
            const std::uint32_t a = j * (side + 1) + i, b = a + 1, c = a + side + 1, d = c + 1;
            mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
        }
    }
    return mesh;
}

class MeshUpload : public test::SceneRenderTest {
protected:
    void SetUp() override {
        test::SceneRenderTest::SetUp();
        if (!system) return;
        GameObject* eye = GameObject::Create("Camera");
        eye->tag = "MainCamera";
        eye->transform()->SetPosition({0, 0, -2.6f});
        eye->AddComponent<Camera>()->backgroundColor = {0.2f, 0.3f, 0.6f, 1};
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->SetEulerAngles({30, 20, 0});
        sun->AddComponent<Light>()->intensity = 0.8f;
        material = std::make_shared<Material>();
        material->baseColor = {0.9f, 0.6f, 0.3f, 1};
        std::vector<std::uint8_t> checker = {255, 255, 255, 255, 40,  40,  40,  255,
                                             40,  40,  40,  255, 255, 255, 255, 255};
        material->baseColorPicture = std::make_shared<const Picture>(Picture{2, 2, 4, checker});
    }

    MeshRenderer* Show(std::shared_ptr<const MeshData> mesh) {
        return GameObject::Create("Piece")->AddComponent<MeshRenderer>(std::move(mesh), material);
    }

    // Runs frames until `prepared` is done: after `least` to `most` of them.
    void ExpectDoneWithin(const AsyncOperation& prepared, int least, int most) {
        int frames = 0;
        while (!prepared.IsDone() && frames < 20) {
            engine->RunFrame();
            ++frames;
        }
        EXPECT_TRUE(prepared.IsDone());
        EXPECT_GE(frames, least);
        EXPECT_LE(frames, most);
    }

    std::shared_ptr<Material> material;
};

TEST_F(MeshUpload, APreparedMeshGoesUpOverSeveralFramesAndDrawsAsIfSentAtOnce) {
    if (!system) GTEST_SKIP();
    auto sliced = std::make_shared<const MeshData>(Ripples(400));
    auto whole = std::make_shared<const MeshData>(*sliced);
    ASSERT_GT(sliced->positions.size() * 32 + sliced->indices.size() * 4,
              2 * SceneRenderSystem::UploadBytesPerFrame);

    auto prepared = SceneRenderSystem::PrepareMeshes({sliced}, {material->baseColorPicture});
    EXPECT_FALSE(prepared->IsDone());  // only this frame's share went at once
    ExpectDoneWithin(*prepared, 2, 4);
    EXPECT_EQ(system->gpuCache().MeshCount(), 1u);
    EXPECT_EQ(system->gpuCache().TextureCount(), 1u);  // its picture went up too, before any draw

    // Shown after its upload: whole in its first frame, the same pixels as the copy sent at once.
    MeshRenderer* piece = Show(sliced);
    const Picture first = Frame();
    piece->sharedMesh = whole;
    const Picture reference = Frame();
    EXPECT_EQ(system->gpuCache().MeshCount(), 2u);
    ASSERT_EQ(first.pixels.size(), reference.pixels.size());
    EXPECT_TRUE(first.pixels == reference.pixels);
    EXPECT_NE(test::PixelAt(first, kWidth / 2, kHeight / 2), test::PixelAt(first, 2, 2));  // drawn at all
}

// A mesh that turns out broken half-way through its upload is refused once, and its preparation
// still ends; one drawn before its upload ended is finished at once for that draw.
TEST_F(MeshUpload, ABadIndexLateInTheUploadRefusesTheMeshAndADrawFinishesAnUnfinishedOne) {
    if (!system) GTEST_SKIP();
    auto log = std::make_shared<MemoryLogSink>();
    Debug::AddSink(log);
    MeshData broken = Ripples(400);
    broken.indices.back() = static_cast<std::uint32_t>(broken.positions.size());
    auto bad = std::make_shared<const MeshData>(std::move(broken));
    auto good = std::make_shared<const MeshData>(Ripples(400));
    auto preparedBad = SceneRenderSystem::PrepareMeshes({bad});
    auto preparedGood = SceneRenderSystem::PrepareMeshes({good});
    Show(good);  // asked for before its turn
    const Picture drawn = Frame();
    EXPECT_NE(test::PixelAt(drawn, kWidth / 2, kHeight / 2), test::PixelAt(drawn, 2, 2));
    for (int i = 0; i < 20 && !(preparedBad->IsDone() && preparedGood->IsDone()); ++i)
        engine->RunFrame();
    EXPECT_TRUE(preparedBad->IsDone());
    EXPECT_TRUE(preparedGood->IsDone());
    EXPECT_EQ(log->Count("mesh 'ripples' cannot be drawn: mesh 'ripples' has an index past its positions"),
              1);
    Debug::RemoveSink(log);
}

// An RGB picture (widened to RGBA on its way up) whose rows all differ: a band put in the wrong
// place, or mipmaps made before the last band, change what the square shows.
std::shared_ptr<const Picture> Bands(int side) {
    Picture picture{side, side, 3, {}};
    picture.pixels.resize(std::size_t(side) * std::size_t(side) * 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p =
                picture.pixels.data() + (std::size_t(y) * std::size_t(side) + std::size_t(x)) * 3;
            p[0] = std::uint8_t((x * 7) ^ (y * 3)), p[1] = std::uint8_t(y * 255 / side),
            p[2] = std::uint8_t(x + y);
        }
    return std::make_shared<const Picture>(std::move(picture));
}

// The frames' own path, where no context shares the main one's objects.
TEST_F(MeshUpload, APreparedPictureGoesUpInBandsOverFramesAndDrawsAsIfSentAtOnce) {
    if (!system) GTEST_SKIP();
    context->SetSharing(false);
    auto square = std::make_shared<const MeshData>(Ripples(8));
    auto sliced = Bands(1600);
    auto whole = std::make_shared<const Picture>(*sliced);
    ASSERT_GT(std::size_t(sliced->width) * std::size_t(sliced->height) * 4,
              2 * SceneRenderSystem::UploadBytesPerFrame);

    auto prepared = SceneRenderSystem::PrepareMeshes({square}, {sliced});
    EXPECT_FALSE(prepared->IsDone());
    // 10 MB of rows, then the mipmaps, made here from the rows (each counting the bytes it reads, 13 MB).
    ExpectDoneWithin(*prepared, 4, 8);
    EXPECT_EQ(system->gpuCache().TextureCount(), 1u);
    EXPECT_FALSE(system->gpuCache().HasWorker());

    // Shown after its upload: whole in its first frame, the same pixels as the copy sent at once.
    MeshRenderer* piece = Show(square);
    piece->material()->baseColorPicture = sliced;
    const Picture first = Frame();
    piece->material()->baseColorPicture = whole;
    const Picture reference = Frame();
    EXPECT_EQ(system->gpuCache().TextureCount(), 2u);  // the prepared copy was drawn, not made again
    EXPECT_TRUE(first.pixels == reference.pixels);

    // The mipmaps made in bands are the ones the GPU makes (the square is drawn several times
    // smaller than the picture, from its smaller levels), within rounding.
    std::shared_ptr<Texture> gpuMade = Texture::CreateSolid(0, 0, 0, 255);
    std::string error;
    ASSERT_TRUE(gpuMade->Update(*whole, error)) << error;
    piece->material()->baseColorPicture = nullptr;
    piece->material()->baseColorTexture = gpuMade;
    const Picture gpu = Frame();
    ASSERT_EQ(gpu.pixels.size(), reference.pixels.size());
    int most = 0;
    for (std::size_t i = 0; i < gpu.pixels.size(); ++i)
        most = std::max(most, std::abs(int(gpu.pixels[i]) - int(reference.pixels[i])));
    EXPECT_LE(most, 3);
    piece->material()->baseColorTexture = nullptr;

    // One drawn before its turn is finished for that draw: whole all the same.
    auto early = std::make_shared<const Picture>(*sliced);
    auto waiting = SceneRenderSystem::PrepareMeshes({}, {early});
    EXPECT_FALSE(waiting->IsDone());
    piece->material()->baseColorPicture = early;
    EXPECT_TRUE(Frame().pixels == reference.pixels);
    engine->RunFrame();
    EXPECT_TRUE(waiting->IsDone());
}

// A large picture is made on the worker, in a context sharing the main one's objects: drawn on
// the main context it shows what the same picture made there in the frame shows, also when the
// draw comes before the worker is done (it waits for it). A cache torn down with pictures still
// queued or being made stops its worker and frees what was made.
TEST_F(MeshUpload, ALargePictureMadeOnTheWorkerDrawsAsOneMadeInTheFrame) {
    if (!system) GTEST_SKIP();
    auto square = std::make_shared<const MeshData>(Ripples(8));
    auto made = Bands(1600);
    auto prepared = SceneRenderSystem::PrepareMeshes({square}, {made});
    for (int frame = 0; frame < 2000 && !prepared->IsDone(); ++frame) {
        engine->RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(prepared->IsDone());
    ASSERT_TRUE(system->gpuCache().HasWorker()) << "this context cannot share its objects";

    MeshRenderer* piece = Show(square);
    piece->material()->baseColorPicture = made;
    const Picture worker = Frame();
    auto inFrame = std::make_shared<const Picture>(*made);  // not begun: made at its first draw
    piece->material()->baseColorPicture = inFrame;
    const Picture reference = Frame();
    EXPECT_EQ(system->gpuCache().TextureCount(), 2u);
    EXPECT_TRUE(worker.pixels == reference.pixels);
    EXPECT_NE(test::PixelAt(reference, kWidth / 2, kHeight / 2), test::PixelAt(reference, 2, 2));

    auto early = std::make_shared<const Picture>(*made);
    auto waiting = SceneRenderSystem::PrepareMeshes({}, {early});
    piece->material()->baseColorPicture = early;
    EXPECT_TRUE(Frame().pixels == reference.pixels);
    engine->RunFrame();
    EXPECT_TRUE(waiting->IsDone());

    {
        SceneGpuCache cache;
        cache.MakeTexturesBeside(*context);
        for (int i = 0; i < 3; ++i)
            cache.BeginUpload(std::make_shared<const Picture>(*made));
        EXPECT_TRUE(cache.HasWorker());
    }
}

// A picture's storage, which the driver clears (as costly as sending it), is charged its size,
// and one larger than what is left of a frame's share waits for a frame that has spent nothing.
TEST_F(MeshUpload, ALargePicturesStorageIsMadeInAFrameOfItsOwn) {
    if (!system) GTEST_SKIP();
    constexpr std::size_t kShare = 4u << 20;
    struct Case {
        const char* what;
        int side;
        std::size_t left;       // of the frame's share when the picture's turn comes
        std::size_t leftAfter;  // what the cache hands back
    };
    // A 64² picture: its storage, its rows, then its mipmap rows, each counting the 4 it reads.
    const std::size_t storage = (64 * 64 + 32 * 32 + 16 * 16 + 8 * 8 + 4 * 4 + 2 * 2 + 1) * 4;
    const std::size_t rows = 64 * 64 * 4, small = storage + rows + 4 * (storage - rows);
    const Case cases[] = {
        {"a large one after something else waits", 1600, kShare / 2, kShare / 2},
        {"a large one at a frame's start takes the frame", 1600, kShare, 0},
        {"a small one goes with the rest", 64, kShare / 2, kShare / 2 - small},
    };
    for (const Case& c : cases) {
        SceneGpuCache cache;
        auto picture = Bands(c.side);
        cache.BeginUpload(picture);
        EXPECT_EQ(cache.UploadSlices(c.left, kShare), c.leftAfter) << c.what;
        EXPECT_EQ(cache.HasTexture(picture), c.side == 64) << c.what;
        for (int frame = 0; frame < 20 && !cache.HasTexture(picture); ++frame)
            cache.UploadSlices(kShare, kShare);
        EXPECT_TRUE(cache.HasTexture(picture)) << c.what;
        EXPECT_NE(cache.TextureFor(picture), nullptr) << c.what;
    }
}

// The camera's picture goes into the storage the texture has while its size stays: each update
// shows that picture, as a texture given it first does; a new size gets new storage.
TEST_F(MeshUpload, AnUpdatedTextureShowsTheNewPictureInItsOldStorage) {
    if (!system) GTEST_SKIP();
    auto square = std::make_shared<const MeshData>(Ripples(8));
    MeshRenderer* piece = Show(square);
    material->baseColorPicture = nullptr;
    auto view = [&](const Picture& shown, std::shared_ptr<Texture> texture) {
        std::string error;
        EXPECT_TRUE(texture->Update(shown, error)) << error;
        piece->material()->baseColorTexture = texture;
        return Frame();
    };
    std::shared_ptr<Texture> kept = Texture::CreateSolid(0, 0, 0, 255);
    const Picture stripes = *Bands(300);
    Picture turnedPicture = stripes;
    std::reverse(turnedPicture.pixels.begin(), turnedPicture.pixels.end());
    const Picture& turned = turnedPicture;
    const Picture larger = *Bands(420);
    for (const Picture* shown : {&stripes, &turned, &larger, &stripes}) {
        const Picture inPlace = view(*shown, kept);
        const Picture fresh = view(*shown, Texture::CreateSolid(0, 0, 0, 255));
        EXPECT_TRUE(inPlace.pixels == fresh.pixels) << shown->width;
    }
    EXPECT_FALSE(view(stripes, kept).pixels == view(turned, kept).pixels);
}

TEST(MeshUploadNoGpu, APreparationIsDoneAtOnceWhenNothingDraws) {
    Engine engine;
    SceneRenderSystem system(engine, nullptr);
    EXPECT_TRUE(SceneRenderSystem::PrepareMeshes({std::make_shared<const MeshData>(Ripples(4))})->IsDone());
}

}  // namespace
}  // namespace platform
