// Main-thread frames while a large model loads and is placed, against the 16.7 ms frame of 60
// frames/s: a model of about 2M triangles (generated here, written as a bundle to a temporary
// folder) is placed through the catalogue's call (SlamControl::LoadARContent) in the AR scene,
// drawn headless at 720 x 1280, and every frame from the call until the piece has grown in is
// timed on the main thread (its CPU time, and its wall time with the GPU's work finished). Then
// the placed piece's ordinary frames are timed apart: they are the renderer's drawing cost, not
// the placement's. The engine runs its test clock (1/60 s of game time a frame), so the piece's
// growth takes 60 frames however long each one is; the load itself runs on the worker in real time.
// --path set: the same model in a bundle set instead (a picture bundle, a material bundle that
// needs it, the model's bundle that binds the material to its parts, and a root manifest), loaded
// through LoadModelAsset::GetLoadAssetFromLocalFile and put in the scene from its first frame;
// --path picture: picture mode's scene built with the model as a card's, timed until the card's
// content is ready. In both, the frames are timed from the call until the model is there, and 30
// after.
// A picture's texture is made on a worker thread in a context sharing the main one's objects;
// FURNISH_SHARED_CONTEXT=0 in the environment makes it in the frames instead (the peer).
// Usage: large_model_bench [--triangles N] [--parts P] [--texture SIDE (a SIDE² picture on every part)]
//                          [--path piece|set|picture] [--rounds R] [--frames 1 (print every frame)]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ImageCloudScene.h"
#include "app/SlamScene.h"
#include "ar/SlamControl.h"
#include "bench/support/CommandTiming.h"
#include "platform/assets/BundleWriter.h"
#include "platform/assets/GltfModelReader.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/assets/PictureCodec.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/host/EglGpuContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderSystem.h"
#include "platform/xr/ARTrackedImageManager.h"
#include "service/LoadModelAsset.h"
#include "service/ModelInfo.h"
#include "service/WebParameter.h"
#include "tests/support/TempDir.h"
#include "tools/BundleTool.h"

namespace {

using benchsupport::Clock;
using benchsupport::Median;
using benchsupport::Seconds;
using platform::GameObject;

constexpr double kFrameMs = 1000.0 / 60.0;

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A rounded sofa-sized body of `triangles` triangles in `parts` pieces, one quad strip grid each
// (positions, normals, uvs), like a scanned or finely modelled piece of furniture.
platform::ModelData LargeModel(std::size_t triangles, int parts, int textureSide) {
    platform::ModelData model;
    model.name = "large-model";
    std::shared_ptr<const platform::Picture> texture;
    if (textureSide > 0) {
        // A fabric-like weave, so that the file's PNG is not trivially small.
        platform::Picture picture{textureSide, textureSide, 4, {}};
        picture.pixels.resize(std::size_t(textureSide) * std::size_t(textureSide) * 4);
        for (int y = 0; y < textureSide; ++y)
            for (int x = 0; x < textureSide; ++x) {
                std::uint8_t* p =
                    &picture.pixels[(std::size_t(y) * std::size_t(textureSide) + std::size_t(x)) * 4];
                const auto weave = std::uint8_t(((x / 3 + y / 3) % 2) * 40 + (x * 7 + y * 13) % 23);
                p[0] = std::uint8_t(150 + weave), p[1] = std::uint8_t(140 + weave / 2), p[2] = 120,
                p[3] = 255;
            }
        texture = std::make_shared<const platform::Picture>(std::move(picture));
    }
    const std::size_t perPart = triangles / std::size_t(parts);
    const auto side = static_cast<std::uint32_t>(std::sqrt(double(perPart) / 2.0));
    for (int part = 0; part < parts; ++part) {
        platform::MeshData mesh;
        mesh.name = "part" + std::to_string(part);
        mesh.baseColor = {0.45f, 0.5f, 0.55f, 1.0f};
        mesh.baseColorTexture = texture;
        const float x0 = -1.0f + 2.0f * float(part) / float(parts), width = 2.0f / float(parts);
        for (std::uint32_t j = 0; j <= side; ++j) {
            for (std::uint32_t i = 0; i <= side; ++i) {
                const float u = float(i) / float(side), v = float(j) / float(side);
                const float angle = v * 3.14159265f;
                mesh.positions.push_back({x0 + u * width,
                                          0.45f + 0.4f * std::sin(angle) + 0.01f * std::sin(u * 400.0f),
                                          0.45f * std::cos(angle)});
                mesh.normals.push_back({0.0f, std::sin(angle), std::cos(angle)});
                mesh.uvs.push_back({u, v});
            }
        }
        for (std::uint32_t j = 0; j < side; ++j) {
            for (std::uint32_t i = 0; i < side; ++i) {
                const std::uint32_t a = j * (side + 1) + i, b = a + 1, c = a + side + 1, d = c + 1;
                mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
            }
        }
        model.parts.push_back({std::move(mesh)});
    }
    return model;
}

struct Frame {
    double cpuMs = 0;   // the main thread's CPU time in the frame
    double wallMs = 0;  // the frame's wall time, the GPU's work for it finished
};

struct Round {
    std::vector<Frame> placing;  // from the call until the piece stands grown in
    std::vector<Frame> placed;   // the placed piece's ordinary frames afterwards
    std::size_t shown = 0;       // the frame in which the piece was first there
    double seconds = 0;          // call to placed
    bool ok = false;
};

class Host {
public:
    bool Open(std::string& error) {
        context_ = platform::EglGpuContext::Create(720, 1280, error);
        if (!context_) return false;
        renderer_ = platform::Renderer::Create(*context_, nullptr, error);
        if (!renderer_) return false;
        system_ = std::make_unique<platform::SceneRenderSystem>(engine_, renderer_.get());
        furnish::SlamScene::Build();
        control_ = furnish::SlamControl::Instance();
        control_->ARCamera->transform()->SetPosition({0.0f, 1.4f, -2.0f});
        control_->ARCamera->transform()->SetEulerAngles({25.0f, 0.0f, 0.0f});
        control_->SetPlane({0.0f, 0.0f, 0.0f});
        placer_ = GameObject::Create("Item")->AddComponent<Placer>();
        for (int i = 0; i < 10; ++i)
            TimedFrame();
        return true;
    }

    ~Host() {
        system_.reset();
        renderer_.reset();
        context_.reset();
    }

    Round Place(const std::string& bundle) {
        Round round;
        furnish::WebParameter::ModelAssetDict.clear();
        auto info = std::make_shared<furnish::ModelInfo>();
        info->ID = "large";
        info->Name = "large-model";
        info->LocalModelPath = bundle;
        info->isLocal = true;
        const std::size_t before = control_->arObjectList.size();
        const auto start = Clock::now();
        const auto limit = start + std::chrono::seconds(120);
        placer_->StartRoutine(control_->LoadARContent(info, {0.0f, 0.0f, 0.0f}));
        // Placed once the piece is in the list and has grown to its full size.
        while (Clock::now() < limit) {
            round.placing.push_back(TimedFrame());
            if (control_->arObjectList.size() > before) {
                if (!round.shown) round.shown = round.placing.size() - 1;
                furnish::ARObject* piece = control_->arObjectList.back().Get();
                if (piece && piece->transform()->localScale().x >= 0.999f) break;
            }
        }
        round.seconds = Seconds(Clock::now() - start);
        round.ok = control_->arObjectList.size() > before;
        for (int i = 0; i < 30; ++i)
            round.placed.push_back(TimedFrame());
        control_->ClearModel();
        TimedFrame();
        return round;
    }

    // The bundle set's load, from the call until the template's copy is in the scene.
    Round LoadSet(const std::string& folder) {
        Round round;
        auto* loader = furnish::LoadModelAsset::Instance();
        if (!loader) loader = GameObject::Create("LoadModelAsset")->AddComponent<furnish::LoadModelAsset>();
        platform::Ref<GameObject> made;
        bool ended = false;
        const auto start = Clock::now();
        const auto limit = start + std::chrono::seconds(120);
        loader->GetLoadAssetFromLocalFile(
            kRoot, "large.bundle", "large-model", folder,
            [&](furnish::DownLoadResponds responds, float, platform::Ref<GameObject> model,
                const std::string&, const std::string&) {
                if (responds == furnish::DownLoadResponds::Loading) return;
                ended = true;
                made = model;
            });
        GameObject* shown = nullptr;
        while (!ended && Clock::now() < limit) {
            round.placing.push_back(TimedFrame());
            // As a caller does, at once: a copy of the template, in the scene.
            if (ended && made) {
                shown = platform::Object::Instantiate(made.Get());
                shown->SetActive(true);
            }
        }
        round.seconds = Seconds(Clock::now() - start);
        round.ok = shown != nullptr;
        round.shown = round.placing.size();
        for (int i = 0; i < 30; ++i)
            round.placing.push_back(TimedFrame());
        for (int i = 0; i < 30; ++i)
            round.placed.push_back(TimedFrame());
        if (shown) platform::Object::Destroy(shown);
        TimedFrame();
        return round;
    }

    // Picture mode's scene, built with the model as the first card's, until the card's content is
    // ready to be shown.
    Round LoadPicture(const std::string& card) {
        Round round;
        const auto start = Clock::now();
        const auto limit = start + std::chrono::seconds(120);
        round.placing.push_back(Timed([] { furnish::ImageCloudScene::Build(); }));
        auto* images = platform::Object::FindObjectOfType<platform::ARTrackedImageManager>();
        auto ready = [&] { return images && images->contentPrefabs.count(card) > 0; };
        while (!ready() && Clock::now() < limit)
            round.placing.push_back(TimedFrame());
        round.seconds = Seconds(Clock::now() - start);
        round.ok = ready();
        round.shown = round.placing.size();
        // The card's content, shown as a recognised card shows it.
        GameObject* shown = nullptr;
        if (round.ok) {
            shown = platform::Object::Instantiate(images->contentPrefabs[card].Get());
            shown->SetActive(true);
        }
        for (int i = 0; i < 30; ++i)
            round.placing.push_back(TimedFrame());
        for (int i = 0; i < 30; ++i)
            round.placed.push_back(TimedFrame());
        if (images) platform::Object::Destroy(images->gameObject());
        if (shown) platform::Object::Destroy(shown);
        TimedFrame();
        return round;
    }

    static constexpr const char* kRoot = "LargeSet";

private:
    class Placer : public platform::Component {};

    template <class Work>
    Frame Timed(Work work) {
        const auto wall = Clock::now();
        const double cpu = ThreadCpuMs();
        work();
        engine_.RunFrame();
        glFinish();
        return {ThreadCpuMs() - cpu, Seconds(Clock::now() - wall) * 1e3};
    }

    Frame TimedFrame() {
        return Timed([] {});
    }

    platform::Engine engine_;
    std::unique_ptr<platform::GpuContext> context_;
    std::unique_ptr<platform::Renderer> renderer_;
    std::unique_ptr<platform::SceneRenderSystem> system_;
    furnish::SlamControl* control_ = nullptr;
    platform::Component* placer_ = nullptr;
};

double Max(const std::vector<Frame>& frames, double Frame::*field) {
    double most = 0;
    for (const Frame& f : frames)
        most = std::max(most, f.*field);
    return most;
}

int Over(const std::vector<Frame>& frames, double Frame::*field) {
    return int(
        std::count_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.*field > kFrameMs; }));
}

std::string Worst(const std::vector<Frame>& frames, double Frame::*field, int count) {
    std::vector<double> values;
    for (const Frame& f : frames)
        values.push_back(f.*field);
    std::vector<double> sorted = values;
    std::sort(sorted.rbegin(), sorted.rend());
    std::string out;
    for (int i = 0; i < count && i < int(sorted.size()); ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%.1f", i ? ", " : "", sorted[std::size_t(i)]);
        out += text;
    }
    return out;
}

double MedianOf(const std::vector<Frame>& frames, double Frame::*field) {
    std::vector<double> values;
    for (const Frame& f : frames)
        values.push_back(f.*field);
    return values.empty() ? 0 : Median(values);
}

// The model as a bundle set in `folder`: tex_large.bundle (the picture), mat_large.bundle (a
// material wearing it, needing the picture's bundle), large.bundle (the model, without its own
// picture, binding the material to every part, needing the material's bundle), and the root
// manifest over them. False when something could not be written.
bool WriteSet(platform::ModelData model, const std::string& folder) {
    std::shared_ptr<const platform::Picture> picture =
        model.parts.empty() ? nullptr : model.parts.front().mesh.baseColorTexture;
    for (auto& part : model.parts)
        part.mesh.baseColorTexture = nullptr;
    auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    platform::BundleWriter texture, material, body;
    std::string materialJson = R"({"BaseColor":[0.8,0.75,0.7,1])";
    if (picture) {
        auto png = platform::PictureCodec::EncodePng(*picture);
        if (!png || !texture.AddObject("tex_large.png", platform::BundleObjectKind::Picture, png.Value()))
            return false;
        materialJson += R"(,"Texture":"tex_large.png")";
    } else if (!texture.AddObject("tex_large.txt", platform::BundleObjectKind::Raw, bytes("none"))) {
        return false;
    }
    materialJson += "}";
    auto glb = platform::GltfModelWriter::WriteBinary(model);
    if (!glb || !material.AddObject("large.material", platform::BundleObjectKind::Raw, bytes(materialJson)) ||
        !material.AddDependency("tex_large.bundle") ||
        !body.AddObject(model.name, platform::BundleObjectKind::Model, glb.Value()) ||
        !body.AddObject(model.name + ".materials", platform::BundleObjectKind::Raw,
                        bytes(R"({"*":"large"})")) ||
        !body.AddDependency("mat_large.bundle"))
        return false;
    if (!texture.WriteFile(folder + "/tex_large.bundle") ||
        !material.WriteFile(folder + "/mat_large.bundle") || !body.WriteFile(folder + "/large.bundle"))
        return false;
    return bool(furnish::tools::BundleTool::Manifest(folder, folder + "/" + Host::kRoot));
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t triangles = 2'000'000;
    int parts = 1, rounds = 3, textureSide = 0;
    bool printFrames = false;
    std::string path = "piece";
    const char* usage =
        "usage: large_model_bench [--triangles N] [--parts P] [--texture SIDE] [--path piece|set|picture]\n"
        "                         [--rounds R] [--frames 1]\n"
        "  Main-thread frames while a large model (2M triangles by default, a SIDE x SIDE picture on\n"
        "  every part) loads and is placed, against the 16.7 ms frame; --frames 1 prints every frame.\n"
        "  FURNISH_SHARED_CONTEXT=0 makes pictures' textures in the frames rather than on a worker.\n";
    for (int i = 1; i < argc; i += 2) {
        static const char* const kKnown[] = {"--triangles", "--parts",  "--texture",
                                             "--rounds",    "--frames", "--path"};
        const bool known = std::any_of(std::begin(kKnown), std::end(kKnown),
                                       [&](const char* name) { return std::strcmp(argv[i], name) == 0; });
        if (!known || i + 1 >= argc) {
            std::fputs(usage, std::strcmp(argv[i], "--help") == 0 ? stdout : stderr);
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
        if (std::strcmp(argv[i], "--triangles") == 0)
            triangles = std::size_t(std::max(2, std::atoi(argv[i + 1])));
        if (std::strcmp(argv[i], "--parts") == 0) parts = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--texture") == 0) textureSide = std::max(0, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--frames") == 0) printFrames = std::atoi(argv[i + 1]) != 0;
        if (std::strcmp(argv[i], "--path") == 0) path = argv[i + 1];
    }
    if (path != "piece" && path != "set" && path != "picture") {
        std::fprintf(stderr, "--path is piece, set or picture\n");
        return 2;
    }
    testsupport::TempDir folder;
    const std::string bundle = (folder.Path() / "large.bundle").string();
    {
        platform::ModelData model = LargeModel(triangles, parts, textureSide);
        std::size_t made = 0;
        for (const auto& part : model.parts)
            made += part.mesh.indices.size() / 3;
        auto glb = platform::GltfModelWriter::WriteBinary(model);
        platform::BundleWriter writer;
        if (!glb || !writer.AddObject(model.name, platform::BundleObjectKind::Model, glb.Value()) ||
            !writer.WriteFile(bundle)) {
            std::fprintf(stderr, "the model bundle could not be written\n");
            return 1;
        }
        if (path == "set" && !WriteSet(model, folder.Path().string())) {
            std::fprintf(stderr, "the bundle set could not be written\n");
            return 1;
        }
        std::size_t drawn = 0;
        if (auto read = platform::GltfModelReader::ReadBinary(glb.Value(), model.name))
            for (const auto& part : read->data.parts)
                drawn += (part.mesh.drawn ? part.mesh.drawn->indices.size() : part.mesh.indices.size()) / 3;
        std::printf(
            "model: %zu triangles in %d part(s), texture %d², bundle %.1f MB; drawn as %zu triangles\n", made,
            parts, textureSide, double(std::filesystem::file_size(bundle)) / 1e6, drawn);
    }
    std::string error;
    Host host;
    if (!host.Open(error)) {
        std::fprintf(stderr, "no headless renderer: %s\n", error.c_str());
        return 1;
    }
    // Picture mode's first card shows the model.
    std::string card;
    if (path == "picture") {
        auto cards = furnish::ImageCloudScene::DemoCards();
        if (cards->images.empty()) {
            std::fprintf(stderr, "no demo cards\n");
            return 1;
        }
        card = cards->images.front().name;
        std::filesystem::copy_file(bundle, folder.Path() / (card.substr(5) + ".bundle"));
        furnish::ImageCloudScene::SetModelsDirectory(folder.Path().string());
    }
    std::printf("path: %s; peer: the 16.7 ms frame of 60 frames/s; frames in ms of the main thread\n",
                path.c_str());
    std::vector<double> worstCpu, worstWall, drawCpu, drawWall;
    for (int r = 0; r < rounds; ++r) {
        Round round = path == "set"       ? host.LoadSet(folder.Path().string())
                      : path == "picture" ? host.LoadPicture(card)
                                          : host.Place(bundle);
        if (!round.ok) {
            std::fprintf(stderr, "round %d: nothing was placed\n", r + 1);
            return 1;
        }
        if (printFrames)
            for (std::size_t i = 0; i < round.placing.size(); ++i)
                std::printf("  frame %zu: CPU %.1f, wall %.1f\n", i, round.placing[i].cpuMs,
                            round.placing[i].wallMs);
        const double cpu = Max(round.placing, &Frame::cpuMs), wall = Max(round.placing, &Frame::wallMs);
        worstCpu.push_back(cpu);
        worstWall.push_back(wall);
        drawCpu.push_back(MedianOf(round.placed, &Frame::cpuMs));
        drawWall.push_back(MedianOf(round.placed, &Frame::wallMs));
        std::printf("round %d: placed in %.2f s over %zu frames; over 16.7 ms: %d (CPU), %d (wall)\n", r + 1,
                    round.seconds, round.placing.size(), Over(round.placing, &Frame::cpuMs),
                    Over(round.placing, &Frame::wallMs));
        const std::vector<Frame> loading(round.placing.begin(), round.placing.begin() + long(round.shown));
        std::printf(
            "  loading, until the piece is there (%zu frames): worst CPU %.1f, wall %.1f; the frame it "
            "appears in: CPU %.1f, wall %.1f\n",
            loading.size(), Max(loading, &Frame::cpuMs), Max(loading, &Frame::wallMs),
            round.placing[round.shown].cpuMs, round.placing[round.shown].wallMs);
        std::printf("  worst frames CPU %s; wall %s\n", Worst(round.placing, &Frame::cpuMs, 5).c_str(),
                    Worst(round.placing, &Frame::wallMs, 5).c_str());
        std::printf("  placed piece, ordinary frame: CPU %.1f, wall %.1f\n", drawCpu.back(), drawWall.back());
    }
    const double c = Median(worstCpu), w = Median(worstWall);
    std::printf(
        "median of %d rounds: worst placing frame CPU %.1f ms = %.2f of a 16.7 ms frame; wall %.1f ms = "
        "%.2f\n",
        rounds, c, c / kFrameMs, w, w / kFrameMs);
    std::printf(
        "  drawing the placed piece afterwards (the renderer's cost): CPU %.1f ms = %.2f, wall %.1f ms = "
        "%.2f\n",
        Median(drawCpu), Median(drawCpu) / kFrameMs, Median(drawWall), Median(drawWall) / kFrameMs);
    return 0;
}
