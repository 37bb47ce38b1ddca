/*
 * Takes one spec through to its files. Generate builds the model, serialises it to GLB in memory
 * and reads that back; the triangle count, the size and the thumbnail come from the copy read
 * back, so they describe what a loader gets. Once the budget is met it writes the optional .glb,
 * the bundle and the optional thumbnail in that order. A failure returns at once and leaves the
 * files written before it in place.
 */
#include "tools/DemoFurnitureSet.h"

#include <fstream>

#include "platform/assets/BundleWriter.h"
#include "platform/assets/GltfCompressor.h"
#include "platform/assets/GltfModelReader.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/assets/PictureCodec.h"
#include "tools/DemoCatalogue.h"
#include "tools/FurnitureGenerator.h"

namespace furnish::tools {
namespace {

// Writes to a ".part" file beside the target and renames it when complete, so a write that breaks
// off does not leave half a file under the final name. The ".part" file stays behind after a
// failure.
platform::Status WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temp = path + ".part";
    {
        // The inner block closes the stream before the rename, which some platforms refuse for an
        // open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Data may still sit in the stream's buffer after write, so a full disk may show only at
        // the flush.
        if (!out.flush()) return platform::Failure{"cannot write " + temp};
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) return platform::Failure{"cannot rename " + temp};
    return platform::Done{};
}

}  // namespace

platform::Result<DemoFurnitureSet::Generated> DemoFurnitureSet::Generate(const FurnitureSpec& spec,
                                                                         const std::string& folder,
                                                                         const Options& options) {
    // Checked here as well as in the catalogue reader, because the code becomes part of a path and
    // a spec may come from another caller.
    if (!DemoCatalogue::IsSafeCode(spec.code)) return platform::Failure{"unsafe code '" + spec.code + "'"};
    auto model = FurnitureGenerator::Build(spec);
    if (!model) return platform::Failure{spec.code + ": " + model.Error()};
    auto glb = platform::GltfModelWriter::WriteBinary(model.Value());
    if (!glb) return platform::Failure{spec.code + ": " + glb.Error()};
    auto back = platform::GltfModelReader::ReadBinary(glb.Value(), spec.code);
    if (!back) return platform::Failure{spec.code + ": generated model does not read back: " + back.Error()};

    Generated out;
    out.glbBytes = glb->size();
    out.triangles = back->triangleCount;
    out.size = back->bounds.Size();
    // The budget applies to the uncompressed model, even when the bundle will hold a compressed
    // one. Exactly 1,048,576 bytes or 40,000 triangles still pass.
    if (out.glbBytes > ModelBudget::MaxBytes || out.triangles > ModelBudget::MaxTriangles) {
        return platform::Failure{spec.code + ": " + std::to_string(out.glbBytes) + " bytes and " +
                                 std::to_string(out.triangles) + " triangles is over the mobile budget"};
    }

    const std::string base = folder + "/" + spec.code;
    // Has to come before the compression step, which replaces the bytes in `glb`.
    if (options.writeGlb)
        if (auto ok = WriteBytes(base + ".glb", glb.Value()); !ok) return platform::Failure{ok.Error()};
    if (options.compression) {
        auto compressed = platform::GltfCompressor::Compress(glb.Value(), *options.compression);
        if (!compressed) return platform::Failure{spec.code + ": " + compressed.Error()};
        // The second reading is only a test and its result is dropped; the thumbnail below still
        // shows the uncompressed model.
        if (auto again = platform::GltfModelReader::ReadBinary(compressed.Value(), spec.code); !again)
            return platform::Failure{spec.code +
                                     ": the compressed model does not read back: " + again.Error()};
        glb = std::move(compressed);
    }
    // Taken before AddObject, which is handed the bytes by move.
    out.bundleModelBytes = glb->size();
    platform::BundleWriter writer;
    if (auto ok = writer.AddObject(spec.code, platform::BundleObjectKind::Model, std::move(glb.Value()));
        !ok) {
        return platform::Failure{ok.Error()};
    }
    out.bundlePath = base + ".bundle";
    if (auto ok = writer.WriteFile(out.bundlePath); !ok) return platform::Failure{ok.Error()};

    if (options.thumbnails) {
        auto picture = options.thumbnails(back.Value());
        if (!picture) return platform::Failure{spec.code + ": thumbnail: " + picture.Error()};
        auto png = platform::PictureCodec::EncodePng(picture.Value());
        if (!png) return platform::Failure{spec.code + ": thumbnail: " + png.Error()};
        if (auto ok = WriteBytes(base + ".png", png.Value()); !ok) return platform::Failure{ok.Error()};
        out.thumbnail = true;
    }
    return out;
}

}  // namespace furnish::tools
