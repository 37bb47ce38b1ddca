/*
 * Builds a one-triangle model with a small texture, writes it as a glTF binary, and packs that
 * binary with a picture, raw bytes, a manifest and a dependency into a bundle. Five seed files
 * come out of it, each led by a selector byte that BundleReaderFuzzer takes from data[0], so the
 * two programs must agree on its bits.
 */
#include <fstream>
#include <iostream>
#include <string>

#include "platform/assets/BundleManifest.h"
#include "platform/assets/BundleWriter.h"
#include "platform/assets/GltfCompressor.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/assets/PictureCodec.h"

// Writes the fuzzer's starting corpus into the folder given as the only argument.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bundle_fuzz_seeds FOLDER\n";
        return 2;
    }
    platform::ModelData model;
    model.name = "tri";
    platform::ModelPart part;
    part.mesh.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    part.mesh.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    part.mesh.uvs = {{0, 0}, {0, 1}, {1, 0}};
    part.mesh.indices = {0, 1, 2};
    platform::Picture texture;
    texture.width = texture.height = 2;
    texture.channels = 4;
    // 2 x 2 pixels of 4 channels take 16 bytes, so the size here must follow the width, height and
    // channels above.
    texture.pixels.assign(16, 200);
    part.mesh.baseColorTexture = std::make_shared<platform::Picture>(texture);
    // The shift and the quarter turn give the part a transform, so that baking it and keeping it
    // are different work for the reader.
    part.position = {0.5f, 0, 0};
    part.eulerDegrees = {0, 90, 0};
    model.parts.push_back(part);
    const auto glb = platform::GltfModelWriter::WriteBinary(model).Value();

    platform::BundleWriter writer;
    (void)writer.AddObject("tri", platform::BundleObjectKind::Model, glb);
    (void)writer.AddObject("pic.png", platform::BundleObjectKind::Picture,
                           platform::PictureCodec::EncodePng(texture).Value());
    (void)writer.AddObject("raw", platform::BundleObjectKind::Raw, {1, 2, 3});
    auto manifest = platform::BundleManifest::Build({{"a", {}, {"b"}}, {"b", {}, {}}}).Value();
    (void)writer.AddManifest(manifest);
    (void)writer.AddDependency("b");
    auto bundle = writer.Build();

    const std::string folder = argv[1];
    // Bit 0 of the selector chooses the bundle reader and, when it is clear, bit 1 sets
    // bakeTransforms: 1 is a bundle, 2 a baked glTF binary, 0 one with its transforms kept.
    auto save = [&](const std::string& name, std::uint8_t selector, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.put(char(selector));
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    save("bundle", 1, bundle);
    save("glb-baked", 2, glb);
    save("glb-kept", 0, glb);
    // The same model with compressed geometry, so that the fuzzer starts inside both decoders.
    save("glb-draco", 2,
         platform::GltfCompressor::Compress(glb, platform::GltfCompressor::Method::Draco).Value());
    save("glb-meshopt", 0,
         platform::GltfCompressor::Compress(glb, platform::GltfCompressor::Method::Meshopt).Value());
    return 0;
}
