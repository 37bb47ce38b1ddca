/*
 * Runs the furniture generator over a whole catalogue. main turns the arguments into Options, sets
 * up a thumbnail renderer if one is wanted, reads the catalogue and calls
 * DemoFurnitureSet::Generate for each model. The contact sheet is filled as a side effect of the
 * thumbnail callback and so can be composed only after that loop. Skipped entries, failed models
 * and an unwritten sheet add to one count that sets the exit status.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "platform/assets/PictureCodec.h"
#include "tools/ContactSheet.h"
#include "tools/DemoCatalogue.h"
#include "tools/DemoFurnitureSet.h"

namespace {

constexpr const char* kHelp = R"(furnish-demo-furniture: build the demo catalogue's furniture models.

Usage:
  furnish-demo-furniture CATALOGUE.json -o FOLDER [--glb] [--thumbnails] [--contact-sheet FILE.png]
                         [--compress draco|meshopt] [--quiet]

Reads {"Models":[{"Code", "Kind", "Size":[width, height, depth], "Rgb", "Style", ...}]} and
writes FOLDER/<Code>.bundle for each model: procedural, true to Size in metres, standing on the
floor with its front towards +Z (the engine's forward), each under 1 MB and 40,000 triangles.
Kinds: sofa, armchair, dining-table, coffee-table, chair, bed, wardrobe, shelf, lamp, rug.

  --glb         also write FOLDER/<Code>.glb
  --thumbnails  also write FOLDER/<Code>.png (640 x 560), drawn by the headless renderer
  --contact-sheet FILE.png
                all the thumbnails side by side in one picture (implies --thumbnails)
  --compress draco|meshopt
                store each bundle's model with its geometry compressed (the .glb stays plain)
  --quiet       print only problems
Exit status 1 when any model was skipped or failed.
)";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string catalogue, folder, sheetPath;
    furnish::tools::DemoFurnitureSet::Options options;
    bool thumbnails = false, quiet = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            return 0;
        } else if ((a == "-o" || a == "--output") && i + 1 < args.size()) {
            folder = args[++i];
        } else if (a == "--glb") {
            options.writeGlb = true;
        } else if (a == "--thumbnails") {
            thumbnails = true;
        } else if (a == "--contact-sheet" && i + 1 < args.size()) {
            sheetPath = args[++i];
            // The sheet is made of the thumbnails, so asking for it turns them on, and the
            // separate PNG files are written as well.
            thumbnails = true;
        } else if (a == "--compress" && i + 1 < args.size()) {
            // Parse fills this in and returns whether it knew the word. The option is set only
            // after that, so an empty option means plain geometry.
            platform::GltfCompressor::Method method;
            if (!platform::GltfCompressor::Parse(args[++i], method)) {
                std::cerr << "furnish-demo-furniture: --compress takes draco or meshopt\n";
                return 2;
            }
            options.compression = method;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (!a.empty() && a[0] != '-' && catalogue.empty()) {
            // Only the first plain argument is the catalogue. A second one falls to the error
            // branch, as do an empty argument and an option whose value is missing at the end.
            catalogue = a;
        } else {
            std::cerr << "furnish-demo-furniture: unexpected argument " << a << " (see --help)\n";
            return 2;
        }
    }
    if (catalogue.empty() || folder.empty()) {
        std::cerr << kHelp;
        return 2;
    }
    furnish::tools::ContactSheet sheet;
    sheet.backgroundRgb = 0xE4E1DC;
    if (thumbnails) {
        std::string why;
        // Without a GPU context the renderer is empty and `why` holds the reason. The run goes on
        // with bundles alone; this adds nothing to the failure count, and the contact sheet is
        // left out because options.thumbnails stays empty.
        auto render = furnish::tools::BuiltInThumbnailRenderer(&why);
        if (!render) {
            std::cerr << "furnish-demo-furniture: " << why << "; no thumbnails written\n";
        } else if (!sheetPath.empty()) {
            // The wrapper copies the renderer but refers to the sheet, so it may be called only
            // while the sheet exists. The picture is still returned, because Generate needs it for
            // the PNG; a failed rendering adds nothing to the sheet.
            options.thumbnails = [render, &sheet](const platform::ModelAsset& model) {
                auto picture = render(model);
                if (picture) sheet.Add(picture.Value());
                return picture;
            };
        } else {
            options.thumbnails = render;
        }
    }

    // The clock starts after the renderer is set up, so the printed seconds cover the catalogue,
    // the models and the sheet only.
    const auto start = std::chrono::steady_clock::now();
    auto contents = furnish::tools::DemoCatalogue::Read(catalogue);
    if (!contents) {
        std::cerr << "furnish-demo-furniture: " << contents.Error() << "\n";
        return 1;
    }
    std::error_code ec;
    // With an error code a failure is reported here and does not throw. A folder that already
    // exists is no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::cerr << "furnish-demo-furniture: cannot create " << folder << ": " << ec.message() << "\n";
        return 1;
    }
    int failures = 0;
    std::size_t written = 0;
    for (const auto& problem : contents->problems) {
        std::cerr << "skipped " << problem << "\n";
        // An entry the catalogue reader dropped counts like a failed model, so the exit status is
        // 1 even if the rest succeed.
        ++failures;
    }
    for (const auto& spec : contents->models) {
        auto made = furnish::tools::DemoFurnitureSet::Generate(spec, folder, options);
        if (!made) {
            std::cerr << "failed " << made.Error() << "\n";
            ++failures;
            continue;
        }
        ++written;
        if (!quiet) {
            // Left alignment is for the two text columns, right for the numbers. Kilobytes are cut
            // off by integer division: 2047 bytes show as 1. std::fixed stays set on the stream
            // and carries over to the seconds in the summary.
            std::cout << std::left << std::setw(28) << spec.code << std::setw(14) << spec.kind << std::right
                      << std::setw(7) << made->triangles << " tris " << std::setw(8) << made->glbBytes / 1024
                      << " KB  " << std::fixed << std::setprecision(2) << made->size[0] << " x "
                      << made->size[1] << " x " << made->size[2] << " m\n";
        }
    }
    // Testing the callback as well keeps an empty sheet from being written when there was no
    // renderer.
    if (!sheetPath.empty() && options.thumbnails) {
        auto png = platform::PictureCodec::EncodePng(sheet.Compose(10));
        std::ofstream out;
        if (png) {
            out.open(sheetPath, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        }
        // The flush fails if the file did not open or a write went wrong. When encoding failed the
        // stream was not opened, and the first test settles it.
        if (!png || !out.flush()) {
            std::cerr << "furnish-demo-furniture: cannot write the contact sheet " << sheetPath << "\n";
            ++failures;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!quiet) {
        std::cout << written << " models in " << folder << " (" << std::setprecision(2) << seconds << " s)\n";
    }
    return failures ? 1 : 0;
}
