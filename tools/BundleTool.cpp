/*
 * Packs model, picture and raw files into bundles, writes a manifest bundle for a folder of them,
 * lists a bundle's content and extracts single objects. Pack() turns .gltf input into a
 * self-contained GLB, reads models back as a check and hands the bytes to a BundleWriter.
 * Manifest() takes hashes and dependencies from finished bundles, so it has to run after they are
 * packed. The functions share no state and report errors as Failure values.
 */
#include "tools/BundleTool.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "platform/assets/BundleManifest.h"
#include "platform/assets/BundleWriter.h"
#include "platform/assets/FileBytes.h"
#include "platform/assets/GltfCompressor.h"
#include "platform/assets/GltfModelReader.h"
#include "platform/assets/Hash128.h"
#include "platform/assets/ModelBundle.h"
#include "platform/assets/PictureCodec.h"

namespace furnish::tools {
namespace {

namespace fs = std::filesystem;
using platform::Failure;

// Byte limit for inputs that Pack() reads directly, without the .gltf conversion: 1 << 30 is 1
// GiB.
constexpr std::uint64_t kMaxInput = 1ull << 30;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// A glTF JSON file from the artist's own disk, so its neighbouring files may be read.
platform::Result<std::vector<std::uint8_t>> GltfToGlb(const std::string& path) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    bool ok = false;
    try {
        ok = loader.LoadASCIIFromFile(&model, &err, &warn, path);
    } catch (const std::exception& e) {
        err = e.what();
    }
    if (!ok) return Failure{path + ": " + (err.empty() ? "unreadable glTF" : err)};
    // The GLB must stand alone: one binary buffer (several .bin files are joined into it), and
    // every image as a PNG inside it.
    if (model.buffers.empty()) model.buffers.emplace_back();
    // bin refers to the data inside buffers[0]. It stays valid below because model.buffers is no
    // longer grown, and shrinking it to one element leaves the first in place.
    auto& bin = model.buffers[0].data;
    std::vector<std::size_t> starts(model.buffers.size(), 0);
    for (std::size_t b = 1; b < model.buffers.size(); ++b) {
        // Padding to 16 bytes keeps the alignment that views had within their own buffer. With 100
        // bytes in buffer 0, 12 zeros follow and buffer 1 starts at 112.
        while (bin.size() % 16)
            bin.push_back(0);
        starts[b] = bin.size();
        bin.insert(bin.end(), model.buffers[b].data.begin(), model.buffers[b].data.end());
    }
    for (auto& view : model.bufferViews) {
        if (view.buffer < 0 || view.buffer >= int(model.buffers.size()))
            return Failure{path + ": a buffer view refers to a missing buffer"};
        // A view at offset 8 of that second buffer moves to 120; views of buffer 0 keep their
        // offset since starts[0] is 0.
        view.byteOffset += starts[std::size_t(view.buffer)];
        view.buffer = 0;
    }
    model.buffers.resize(1);
    // In a GLB the first buffer has no URI, which marks it as the binary chunk.
    model.buffers[0].uri.clear();
    for (auto& image : model.images) {
        // An image with a buffer view already has its bytes in bin; the others are encoded and
        // appended.
        if (image.bufferView >= 0) continue;
        platform::Picture picture;
        picture.width = image.width;
        picture.height = image.height;
        picture.channels = image.component;
        picture.pixels = image.image;
        if (image.bits != 8) return Failure{path + ": image '" + image.uri + "' is not 8 bits per channel"};
        auto png = platform::PictureCodec::EncodePng(picture);
        if (!png) return Failure{path + ": image '" + image.uri + "': " + png.Error()};
        // The new view starts on a multiple of 4: after 1001 bytes, 3 zeros bring it to 1004.
        while (bin.size() % 4)
            bin.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = bin.size();
        view.byteLength = png->size();
        bin.insert(bin.end(), png->begin(), png->end());
        model.bufferViews.push_back(view);
        image.bufferView = int(model.bufferViews.size()) - 1;
        image.mimeType = "image/png";
        // glTF allows an image either a URI or a buffer view, so the URI goes now that the view is
        // set. The PNG in bin replaces the decoded pixels.
        image.uri.clear();
        image.image.clear();
    }
    std::ostringstream out;
    try {
        if (!loader.WriteGltfSceneToStream(&model, out, false, true))
            return Failure{path + ": cannot write GLB"};
    } catch (const std::exception& e) {
        return Failure{path + ": " + e.what()};
    }
    const std::string text = out.str();
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Division rounds down and each larger unit starts at ten of it: 10239 prints as "10239 B", 10240
// as "10 KB".
std::string Size(std::uint64_t bytes) {
    std::ostringstream out;
    if (bytes < 10 * 1024)
        out << bytes << " B";
    else if (bytes < 10 * 1024 * 1024)
        out << bytes / 1024 << " KB";
    else
        out << bytes / (1024 * 1024) << " MB";
    return out.str();
}

}  // namespace

// The output is written by the last statement, so an input or dependency that fails leaves an
// existing file there untouched.
platform::Status BundleTool::Pack(const std::string& output, const std::vector<std::string>& inputs,
                                  const std::vector<std::string>& dependencies,
                                  std::optional<platform::GltfCompressor::Method> compress) {
    if (inputs.empty()) return Failure{"nothing to pack"};
    platform::BundleWriter writer;
    for (const auto& input : inputs) {
        const fs::path path(input);
        const std::string ext = Lower(path.extension().string());
        platform::BundleObjectKind kind = platform::BundleObjectKind::Raw;
        std::vector<std::uint8_t> bytes;
        if (ext == ".gltf") {
            auto glb = GltfToGlb(input);
            if (!glb) return Failure{glb.Error()};
            bytes = std::move(glb.Value());
            kind = platform::BundleObjectKind::Model;
        } else {
            auto read = platform::ReadFileBytes(input, kMaxInput);
            if (!read) return Failure{read.Error()};
            bytes = std::move(read.Value());
            if (ext == ".glb") kind = platform::BundleObjectKind::Model;
            if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") kind = platform::BundleObjectKind::Picture;
        }
        if (kind == platform::BundleObjectKind::Model) {
            // Read to check the source; without compression the model is not used further and the
            // bytes are packed as they are.
            auto model = platform::GltfModelReader::ReadBinary(bytes, path.stem().string());
            if (!model) return Failure{input + ": " + model.Error()};
            if (compress) {
                auto compressed = platform::GltfCompressor::Compress(bytes, *compress);
                if (!compressed) return Failure{input + ": " + compressed.Error()};
                // What goes into the bundle is read back once, like every model.
                auto again = platform::GltfModelReader::ReadBinary(compressed.Value(), path.stem().string());
                if (!again) return Failure{input + ": the compressed model is unreadable: " + again.Error()};
                bytes = std::move(compressed.Value());
            }
        }
        // stem() drops the folder and the last extension: sets/chair.v2.glb becomes chair.v2,
        // while sets/wood.png becomes wood.png.
        const std::string name =
            kind == platform::BundleObjectKind::Model ? path.stem().string() : path.filename().string();
        if (auto added = writer.AddObject(name, kind, std::move(bytes)); !added) {
            return Failure{input + ": " + added.Error()};
        }
    }
    for (const auto& dep : dependencies)
        if (auto added = writer.AddDependency(dep); !added) return added;
    return writer.WriteFile(output);
}

platform::Status BundleTool::Manifest(const std::string& folder, const std::string& output) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return Failure{folder + " is not a folder"};
    const fs::path outPath = fs::absolute(output);
    std::vector<platform::BundleManifest::Source> sources;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".bundle") continue;
        // An output from an earlier run may stand in the same folder; it is skipped so that the
        // manifest does not list its own bundle.
        if (fs::equivalent(entry.path(), outPath, ec)) continue;
        const std::string file = entry.path().string();
        // Opened for its dependency list; one unreadable bundle ends the run before anything is
        // written.
        auto bundle = platform::ModelBundle::FromFile(file);
        if (!bundle) return Failure{file + ": " + bundle.Error()};
        auto hash = platform::Hash128::OfFile(file);
        if (!hash) return Failure{hash.Error()};
        sources.push_back({entry.path().filename().string(), hash.Value(), bundle->Dependencies()});
    }
    if (ec) return Failure{"cannot list " + folder + ": " + ec.message()};
    auto manifest = platform::BundleManifest::Build(std::move(sources));
    if (!manifest) return Failure{manifest.Error()};
    platform::BundleWriter writer;
    if (auto added = writer.AddManifest(manifest.Value()); !added) return added;
    return writer.WriteFile(output);
}

// An object that cannot be loaded is marked in its line and the listing goes on, so the status is
// a failure just when the bundle itself cannot be opened.
platform::Status BundleTool::List(const std::string& path, std::ostream& out) {
    auto bundle = platform::ModelBundle::FromFile(path);
    if (!bundle) return Failure{bundle.Error()};
    out << path << ": " << bundle->Entries().size() << " objects, " << Size(bundle->SizeInBytes()) << "\n";
    for (const auto& dep : bundle->Dependencies())
        out << "  needs    " << dep << "\n";
    for (const auto& entry : bundle->Entries()) {
        // setw applies to the next item alone, so each column sets its own width; left stays in
        // force.
        out << "  " << std::left << std::setw(9) << platform::KindName(entry.kind) << std::setw(8)
            << Size(entry.size) << " " << entry.name;
        auto asset = bundle->LoadAsset(entry.name);
        if (!asset) {
            out << "  (unreadable: " << asset.Error() << ")\n";
            continue;
        }
        if (asset->model) {
            const auto size = asset->model->bounds.Size();
            out << std::fixed << std::setprecision(3) << "  " << asset->model->triangleCount << " triangles, "
                << size[0] << " x " << size[1] << " x " << size[2] << " m";
        } else if (asset->picture) {
            out << "  " << asset->picture->width << " x " << asset->picture->height;
        }
        out << "\n";
        if (asset->manifest) {
            for (const auto& e : asset->manifest->Entries()) {
                out << "    " << e.hash.ToString() << "  " << e.name;
                if (!e.allDependencies.empty()) {
                    out << "  <-";
                    for (const auto& d : e.allDependencies)
                        out << " " << d;
                }
                out << "\n";
            }
        }
    }
    return platform::Done{};
}

// Names are compared in full and as stored, so a model packed from chair.glb is asked for as
// chair. The output is opened after a match, so an unknown name creates no file.
platform::Status BundleTool::Extract(const std::string& bundle, const std::string& object,
                                     const std::string& output) {
    auto opened = platform::ModelBundle::FromFile(bundle);
    if (!opened) return Failure{bundle + ": " + opened.Error()};
    for (const auto& entry : opened->Entries()) {
        if (entry.name != object) continue;
        const auto bytes = opened->ObjectBytes(entry);
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Flushing brings write errors out before success is returned; a file that could not be
        // opened fails here too.
        if (!out.flush()) return Failure{"cannot write " + output};
        return platform::Done{};
    }
    return Failure{bundle + " holds no object named '" + object + "'"};
}

}  // namespace furnish::tools
