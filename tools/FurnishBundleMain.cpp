/*
 * Command-line front end to BundleTool. main looks for a help request, takes the first argument as
 * the command and sorts the others into options and plain arguments, then checks what that command
 * needs and makes the matching BundleTool call. The options are parsed the same way for each
 * command, although only pack uses the dependencies and the compression. Errors are printed
 * through Fail and give exit status 1; running without arguments gives 2.
 */
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/BundleTool.h"

namespace {

constexpr const char* kHelp =
    R"(furnish-bundle: pack models and pictures into bundles, build manifests, list contents.

Usage:
  furnish-bundle pack -o OUT.bundle [--depends BUNDLE]... [--compress draco|meshopt] FILE...
      Packs .glb and .gltf models, .png/.jpg pictures and any other file as raw bytes.
      Models are named after their file without the extension, everything else after the
      file name. --depends names a bundle (by file name) that must be loaded first.
      --compress stores the models' geometry compressed: draco (KHR_draco_mesh_compression)
      or meshopt (EXT_meshopt_compression); positions keep well under a millimetre.
  furnish-bundle manifest -o ROOT FOLDER
      Writes the root bundle ROOT whose manifest lists every *.bundle in FOLDER with its
      128-bit content hash and its dependencies.
  furnish-bundle extract BUNDLE OBJECT -o FILE
      Writes one object's stored bytes to FILE (a model as its GLB, a picture as its file).
  furnish-bundle list BUNDLE...
      Prints each bundle's dependencies and objects (kind, size, name; triangles and size in
      metres for models; the listed bundles for a manifest).
  furnish-bundle --help
)";

// Returns the exit status, so that a caller can print and leave in one statement.
int Fail(const std::string& message) {
    std::cerr << "furnish-bundle: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kHelp;
        return 2;
    }
    // Searched before anything else is parsed, so --help wins wherever it stands, even after an
    // unknown command or as the value of another option.
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            return 0;
        }
    const std::string command = args[0];
    std::string output;
    std::vector<std::string> depends, rest;
    std::optional<platform::GltfCompressor::Method> compress;
    // Starts after the command, so options and file names may be mixed in any order from there on.
    // A repeated -o replaces the earlier value, while each --depends adds one.
    for (std::size_t i = 1; i < args.size(); ++i) {
        // An option that stands last without its value fails this test and is reported as unknown
        // below.
        if ((args[i] == "-o" || args[i] == "--output") && i + 1 < args.size()) {
            output = args[++i];
        } else if (args[i] == "--depends" && i + 1 < args.size()) {
            depends.push_back(args[++i]);
        } else if (args[i] == "--compress" && i + 1 < args.size()) {
            platform::GltfCompressor::Method method;
            // The index moves on inside the condition, so args[i] in the message is already the
            // rejected value and not the option.
            if (!platform::GltfCompressor::Parse(args[++i], method))
                return Fail("--compress takes draco or meshopt, not " + args[i]);
            compress = method;
        } else if (!args[i].empty() && args[i][0] == '-') {
            return Fail("unknown option " + args[i] + " (see --help)");
        } else {
            rest.push_back(args[i]);
        }
    }
    if (command == "pack") {
        if (output.empty()) return Fail("pack needs -o OUT.bundle");
        auto done = furnish::tools::BundleTool::Pack(output, rest, depends, compress);
        if (!done) return Fail(done.Error());
        std::cout << "wrote " << output << " (" << rest.size() << " objects)\n";
        return 0;
    }
    if (command == "manifest") {
        if (output.empty() || rest.size() != 1) return Fail("manifest needs -o ROOT and one FOLDER");
        // The order is folder first, then output, the reverse of Pack, which takes the output
        // first.
        auto done = furnish::tools::BundleTool::Manifest(rest[0], output);
        if (!done) return Fail(done.Error());
        std::cout << "wrote " << output << "\n";
        return 0;
    }
    if (command == "extract") {
        if (output.empty() || rest.size() != 2) return Fail("extract needs BUNDLE OBJECT -o FILE");
        auto done = furnish::tools::BundleTool::Extract(rest[0], rest[1], output);
        if (!done) return Fail(done.Error());
        return 0;
    }
    if (command == "list") {
        if (rest.empty()) return Fail("list needs a BUNDLE");
        // A bundle that cannot be listed does not stop the ones after it. Nothing sets the status
        // back to 0, so one failure is enough for exit status 1.
        int status = 0;
        for (const auto& file : rest)
            if (auto done = furnish::tools::BundleTool::List(file, std::cout); !done)
                status = Fail(done.Error());
        return status;
    }
    // An option in first place also ends here, because the first argument is taken as the command
    // and skipped by the loop above.
    return Fail("unknown command '" + command + "' (see --help)");
}
