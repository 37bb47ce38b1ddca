// Frame time of the headless renderer at 720 x 1280 with a room of furniture and a full
// interface, against an empty frame (clear, present, wait) in the same run. On a shared machine
// run with --benchmark_repetitions=5: the ratios then use the medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "platform/host/EglGpuContext.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"

namespace {

using namespace platform;

// Appends `part` moved and scaled into `into`.
void Merge(MeshData& into, const MeshData& part, Vector3 offset, Vector3 scale) {
    // Read before anything is appended: this is the index that the first vertex of `part` will get
    // in `into`. The two meshes must be different objects, because the loop reads `part` while
    // `into` grows.
    auto base = static_cast<std::uint32_t>(into.positions.size());
    for (std::size_t i = 0; i < part.positions.size(); ++i) {
        const auto& p = part.positions[i];
        into.positions.push_back(
            {p[0] * scale.x + offset.x, p[1] * scale.y + offset.y, p[2] * scale.z + offset.z});
        const auto& n = part.normals[i];
        // Normals are divided by the scale where positions are multiplied, so they stay
        // perpendicular to a stretched surface. With scale {2, 1, 1} the normal (0.707, 0.707, 0)
        // becomes (0.354, 0.707, 0), then (0.447, 0.894, 0) at unit length. A zero scale component
        // would divide by zero.
        Vector3 normal = Vector3{n[0] / scale.x, n[1] / scale.y, n[2] / scale.z}.normalized();
        into.normals.push_back({normal.x, normal.y, normal.z});
        into.uvs.push_back(part.uvs[i]);
    }
    // Indices of `part` count from its own first vertex, so they are shifted past those already
    // present: with 24 vertices in `into`, index 3 becomes 27.
    for (std::uint32_t index : part.indices)
        into.indices.push_back(base + index);
}

// A sofa-sized piece: a base, a back, two arms and three rounded cushions (about 3,500 triangles).
MeshData Sofa(int variant) {
    MeshData sofa;
    // Only the width depends on the variant: 0 to 3 give 1.6, 1.7, 1.8 and 1.9, and variant 4 is
    // back at 1.6.
    const float width = 1.6f + 0.1f * static_cast<float>(variant % 4);
    Merge(sofa, primitives::Box(1, 1, 1), {0, 0.2f, 0}, {width, 0.4f, 0.85f});
    Merge(sofa, primitives::Box(1, 1, 1), {0, 0.55f, 0.35f}, {width, 0.7f, 0.15f});
    Merge(sofa, primitives::Box(1, 1, 1), {-width / 2, 0.45f, 0}, {0.15f, 0.5f, 0.85f});
    Merge(sofa, primitives::Box(1, 1, 1), {width / 2, 0.45f, 0}, {0.15f, 0.5f, 0.85f});
    // Built once and merged three times; Merge flattens it to a cushion by the small y scale.
    MeshData cushion = primitives::Sphere(1, 20, 28);
    for (int c = 0; c < 3; ++c) {
        // Spreads the cushions a third of the width apart around the middle: at width 1.8 they sit
        // at -0.6, 0 and 0.6.
        float x = (static_cast<float>(c) - 1) * width / 3;
        Merge(sofa, cushion, {x, 0.45f, -0.05f}, {width / 6.5f, 0.08f, 0.36f});
    }
    return sofa;
}

// Fills an RGBA picture in code, so the benchmark needs no image files. Red rises along x, green
// along y, and the seed shifts red and sets blue, which makes the thumbnails differ. Width and
// height must be above zero for the pixel loop to fill anything.
Picture Gradient(int width, int height, int seed) {
    Picture picture{width, height, 4, {}};
    picture.pixels.reserve(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The modulo wraps the ramp instead of clamping it: with seed 1 at width 720, red
            // starts at 40 and falls back to 0 at x = 610, where 216 + 40 reaches 256.
            picture.pixels.push_back(static_cast<std::uint8_t>((x * 255 / width + seed * 40) % 256));
            picture.pixels.push_back(static_cast<std::uint8_t>(y * 255 / height));
            picture.pixels.push_back(static_cast<std::uint8_t>((seed * 70) % 256));
            picture.pixels.push_back(255);
        }
    }
    return picture;
}

// Owns what the frames draw. `draws` and `view` hold plain pointers into the other members, so a
// Room must stay where it was opened. Members are destroyed in reverse order of declaration, which
// releases textures and meshes before the renderer, and the context last.
struct Room {
    std::unique_ptr<GpuContext> context;
    std::unique_ptr<Renderer> renderer;
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<Material> materials;
    std::unique_ptr<Mesh> floor;
    Material floorMaterial;
    std::unique_ptr<Texture> cameraPicture;
    std::vector<std::unique_ptr<Texture>> thumbnails;
    std::vector<MeshDraw> draws;
    SceneView view;
    std::size_t triangles = 0;
    std::string error;

    // Builds the context, then the renderer on it, then the meshes and textures, and finally the
    // draw list that points at them. A step that returns false leaves its reason in `error`.
    bool Open() {
        context = EglGpuContext::Create(720, 1280, error);
        if (!context) return false;
        renderer = Renderer::Create(*context, nullptr, error);
        if (!renderer) return false;
        floor = Mesh::Create(primitives::Plane(12, 12), error);
        floorMaterial.baseColor = {0.75f, 0.72f, 0.68f, 1};
        cameraPicture = Texture::Create(Gradient(720, 1280, 1), error);
        for (int i = 0; i < 20; ++i)
            thumbnails.push_back(Texture::Create(Gradient(160, 140, i), error));
        // Sized once, before any address is taken: the draw list keeps pointers to these elements,
        // and a later reallocation would leave them dangling.
        materials.resize(50);
        for (int i = 0; i < 50; ++i) {
            MeshData data = Sofa(i);
            // Counts the sofas only; the floor is not part of the reported number.
            triangles += data.indices.size() / 3;
            meshes.push_back(Mesh::Create(data, error));
            if (!meshes.back()) return false;
            materials[static_cast<std::size_t>(i)].baseColor = {0.3f + 0.01f * static_cast<float>(i), 0.4f,
                                                                0.6f, 1};
        }
        draws.push_back({floor.get(), &floorMaterial, Matrix4x4{}, {}, false});
        for (int i = 0; i < 50; ++i) {
            // Five columns from x = -4.4 to 4.4 and ten rows from z = 0 to 12.6. Piece 7 lands at
            // x = 0, z = 1.4, turned by 259 degrees.
            float x = static_cast<float>(i % 5) * 2.2f - 4.4f, z = static_cast<float>(i / 5) * 1.4f;
            MeshDraw draw{meshes[static_cast<std::size_t>(i)].get(),
                          &materials[static_cast<std::size_t>(i)],
                          Matrix4x4::TRS({x, 0, z}, Quaternion::Euler(0, static_cast<float>(i * 37 % 360), 0),
                                         {1, 1, 1}),
                          {},
                          true};
            if (i == 7) draw.outline = Color{1, 0.8f, 0, 1};
            draws.push_back(draw);
        }
        view.camera.position = {0, 1.6f, -4};
        view.camera.eulerDegrees = {18, 0, 0};
        view.background = cameraPicture.get();
        return true;
    }

    // Draws the interface over the scene, so it is called after DrawScene and before EndFrame. It
    // holds 20 items in two columns, each with a card, a thumbnail, a bar and two texts, then
    // plain rectangles up to a fixed total. Everything is submitted anew on every call.
    void Interface() {
        Canvas2D& canvas = renderer->Canvas();
        static const char* const kLabels[] = {"请先同意用户协议",
                                              "沙发",
                                              "北欧风格 布艺三人位",
                                              "正在加载:",
                                              "方案列表",
                                              "确定",
                                              "取消",
                                              "个人中心",
                                              "清除缓存",
                                              "分享方案"};
        const RectStyle card{{1, 1, 1, 1}, {0.89f, 0.87f, 0.84f, 1}, 1, 24};
        const ShadowStyle shadow{};
        TextStyle style;
        style.size = 28;
        style.ellipsis = true;
        style.wrap = false;
        int rects = 0, pictures = 0, labels = 0;
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 2; ++col) {
                RectF item{32.0f + static_cast<float>(col) * 344, 120.0f + static_cast<float>(row) * 110, 320,
                           100};
                canvas.DrawCard(item, card, shadow);
                ++rects;
                canvas.DrawPicture(*thumbnails[static_cast<std::size_t>(pictures % 20)],
                                   {item.x + 8, item.y + 8, 84, 84}, {0, 0, 1, 1}, {1, 1, 1, 1}, 12);
                ++pictures;
                canvas.FillRect({item.x + 100, item.y + 80, 200, 8}, {{0.85f, 0.38f, 0.17f, 1}, {}, 0, 4});
                ++rects;
                // Ten labels over 20 items, so each is drawn twice per frame. Wrapping is off and
                // ellipsis on, which keeps the longer ones to one line.
                canvas.DrawText(kLabels[(row * 2 + col) % 10], {item.x + 100, item.y + 10, 210, 40}, style);
                canvas.DrawText("价格 ¥1299", {item.x + 100, item.y + 44, 210, 30}, style);
                labels += 2;
            }
        }
        // The items have used 40 rectangles, so this adds 20. They share five x positions and one
        // y, so four translucent ones are stacked at each position and blend over one another.
        for (; rects < 60; ++rects) {
            float x = static_cast<float>(rects % 5) * 140 + 10;
            canvas.FillRect({x, 1200, 128, 64}, {{0.85f, 0.38f, 0.17f, 0.9f}, {}, 0, 32});
        }
        benchmark::DoNotOptimize(labels);
    }
};

// Opens the room on first use and shares it between the benchmarks. Open runs once even if it
// fails, while the message is printed on each call after a failure.
Room& TheRoom() {
    static Room room;
    static bool opened = room.Open();
    if (!opened) std::fprintf(stderr, "renderer unavailable: %s\n", room.error.c_str());
    return room;
}

// glFinish blocks until the GL commands issued so far are complete, so an iteration includes the
// drawing itself and not just its submission.
void Finish(Room& room) {
    room.context->Present();
    glFinish();
}

// The baseline: same context, size and wait as the full frame, so the ratio shows what the content
// adds.
void BM_EmptyFrame(benchmark::State& state) {
    Room& room = TheRoom();
    if (!room.renderer) return state.SkipWithError("no headless renderer");
    for (auto _ : state) {
        room.renderer->BeginFrame(Color{0, 0, 0, 1});
        room.renderer->EndFrame();
        Finish(room);
    }
}

void BM_FullFrame(benchmark::State& state) {
    Room& room = TheRoom();
    if (!room.renderer) return state.SkipWithError("no headless renderer");
    // The argument selects blur: 0 is off, 1 is on. The view is shared with the other benchmarks,
    // so the flag is set here on each run and not left to what the last one chose.
    room.view.blurEnabled = state.range(0) != 0;
    room.view.blurSpread = 1.0f;
    for (auto _ : state) {
        room.renderer->BeginFrame();
        room.renderer->DrawScene(room.view, room.draws);
        room.Interface();
        room.renderer->EndFrame();
        Finish(room);
    }
    state.counters["triangles"] = static_cast<double>(room.triangles);
}

// Baseline for frames that are read back. CaptureScreen stands where the other pair calls Finish,
// and its full peer does the same, so the capture cost is on both sides of the ratio.
void BM_EmptyFrameWithCapture(benchmark::State& state) {
    Room& room = TheRoom();
    if (!room.renderer) return state.SkipWithError("no headless renderer");
    for (auto _ : state) {
        room.renderer->BeginFrame(Color{0, 0, 0, 1});
        room.renderer->EndFrame();
        benchmark::DoNotOptimize(room.renderer->CaptureScreen());
    }
}

void BM_FullFrameWithCapture(benchmark::State& state) {
    Room& room = TheRoom();
    if (!room.renderer) return state.SkipWithError("no headless renderer");
    // The blurred run of BM_FullFrame leaves the flag set in the shared view, so it is cleared
    // here.
    room.view.blurEnabled = false;
    for (auto _ : state) {
        room.renderer->BeginFrame();
        room.renderer->DrawScene(room.view, room.draws);
        room.Interface();
        room.renderer->EndFrame();
        benchmark::DoNotOptimize(room.renderer->CaptureScreen());
    }
}

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each Arg value becomes part of the benchmark's name, giving BM_FullFrame/0 and BM_FullFrame/1.
BENCHMARK(BM_FullFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmptyFrameWithCapture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullFrameWithCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Prints the full frames as multiples of their empty peers after the usual table.
int main(int argc, char** argv) {
    using benchsupport::RatioReporter;
    // The names must match the reported ones exactly: the function, then the argument if there is
    // one, then the "/real_time" that UseRealTime adds. A change to a registration above has to be
    // repeated here.
    return RatioReporter::Main(
        argc, argv, RatioReporter::Time::Real,
        {{"BM_FullFrame/0/real_time", "BM_EmptyFrame/real_time", "full frame / empty frame"},
         {"BM_FullFrame/1/real_time", "BM_EmptyFrame/real_time", "full frame with blur / empty frame"},
         {"BM_FullFrameWithCapture/real_time", "BM_EmptyFrameWithCapture/real_time",
          "full frame + capture / empty frame + capture"}});
}
