/*
 * Replaces the catalogue in the database with one read from JSON, writes each model's bundle and
 * thumbnail, and creates or resets the demo account. Seed parses the text before it opens its
 * transaction, then inserts categories and filter values first, collecting their ids in memory so
 * that each model can be checked against them. A malformed entry throws, and the uncommitted
 * transaction rolls its rows back. Assets that cannot be read are generated from the model's own
 * entry, and the account's password takes the route of digest, then salted hash.
 */
#include "server/DemoSeeder.h"

#include "server/Crypto.h"
#include "server/EmbeddedFiles.h"
#include "server/PictureStore.h"
#include "server/Reply.h"
#include "server/ServiceContext.h"
#include "server/Validation.h"

#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace furnish::server {
namespace {

// Flat colour scales without loss, so a small placeholder serves any thumbnail size.
constexpr int kThumbnailSide = 128;

// Gives nullopt only when the file cannot be opened; an empty file is returned as empty bytes and
// so counts as found.
std::optional<Bytes> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes beside the target and renames over it, so that a reader opening `path` meets the old file
// or the new one, not one still being filled. The inner block closes the stream, flushing it,
// before the rename.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + temp);
    }
    std::filesystem::rename(temp, path);
}

// Reads "#RRGGBB" in either case: "#1A2b3C" gives 26, 43, 60, the first from 1 * 16 + 10. On
// false, `rgb` may already be partly filled and must not be used.
bool ParseRgb(const std::string& text, unsigned char rgb[3]) {
    if (text.size() != 7 || text[0] != '#') return false;
    for (int i = 0; i < 3; ++i) {
        unsigned value = 0;
        for (int k = 0; k < 2; ++k) {
            char c = text[static_cast<std::size_t>(1 + i * 2 + k)];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) return false;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        rgb[i] = static_cast<unsigned char>(value);
    }
    return true;
}

// Builds 128 * 128 pixels of 3 bytes, 49152 in all, with rows of 384 bytes, and encodes them as
// PNG.
Bytes PlaceholderThumbnail(const unsigned char rgb[3]) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kThumbnailSide * kThumbnailSide * 3));
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = rgb[0];
        pixels[i + 1] = rgb[1];
        pixels[i + 2] = rgb[2];
    }
    Bytes png;
    // The writer hands its output to the callback, which appends to `png` through the context
    // pointer, so the result is right however many pieces arrive.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<Bytes*>(context);
            auto* bytes = static_cast<unsigned char*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &png, kThumbnailSide, kThumbnailSide, 3, pixels.data(), kThumbnailSide * 3);
    return png;
}

// Reads its members without checking them, so it may be called only once Seed has validated Code,
// Kind, Size and Rgb.
Bytes PlaceholderBundle(const Json& model) {
    std::string text = "FURNISH-PLACEHOLDER-BUNDLE 1\ncode=" + model["Code"].get<std::string>() +
                       "\nkind=" + model["Kind"].get<std::string>() + "\nsize=" + model["Size"].dump() +
                       "\nrgb=" + model["Rgb"].get<std::string>() + "\n";
    return Bytes(text.begin(), text.end());
}

// Treats a missing member, one that is not text and an empty text alike: all throw, with `where`
// telling the catalogue's author which entry to look at.
std::string Member(const Json& object, const char* name, const std::string& where) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_string() || found->get<std::string>().empty())
        throw std::runtime_error("catalogue: " + where + " needs a text \"" + name + "\"");
    return found->get<std::string>();
}

// Returns a reference into `object`, which must outlive it; the loops in Seed rely on the parsed
// catalogue staying alive. An empty array is accepted, a missing one is not.
const Json& Array(const Json& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_array())
        throw std::runtime_error(std::string("catalogue: \"") + name + "\" must be an array");
    return *found;
}

}  // namespace

// Judges by the models table alone: one row there is enough, whatever the state of the other
// tables or the demo account.
bool DemoSeeder::IsSeeded(Database& db) const {
    Statement stmt = db.Prepare("SELECT EXISTS(SELECT 1 FROM models)");
    return stmt.Step() && stmt.Int(0) != 0;
}

void DemoSeeder::Seed(Database& db) const {
    std::string text;
    // A configured catalogue file that cannot be read is an error; it does not fall back to the
    // embedded catalogue.
    if (context_.options.catalogueFile.empty()) {
        text = std::string(DemoCatalogueJson());
    } else {
        auto bytes = ReadFile(context_.options.catalogueFile);
        if (!bytes) throw std::runtime_error("cannot read " + context_.options.catalogueFile);
        text.assign(bytes->begin(), bytes->end());
    }
    // With exceptions switched off, a syntax error yields a discarded value, which is no object
    // and so fails the next test. Nothing has been changed in the database by then.
    Json catalogue = Json::parse(text, nullptr, false);
    if (!catalogue.is_object()) throw std::runtime_error("catalogue: not a JSON object");

    static const std::set<std::string> kinds = {"sofa", "armchair", "dining-table", "coffee-table", "chair",
                                                "bed",  "wardrobe", "shelf",        "lamp",         "rug"};
    // Ids gathered while inserting, against which the models are checked later. `values` is keyed
    // by the filter kind, such as "brand".
    std::set<std::string> secondLevel;
    std::map<std::string, std::set<std::string>> values;
    // Taken once, so that all models of one seeding carry the same last_edit.
    std::string seededAt = context_.NowText();

    // From here on a throw leaves `tx` uncommitted, and its destructor restores the previous rows.
    Transaction tx(db);
    // Rows that refer to others go before those they refer to: services of models before models,
    // models before filter values, child categories before their parents. The version rises in the
    // same transaction, so it changes only together with the new catalogue.
    db.Exec(
        "DELETE FROM model_services; DELETE FROM models; DELETE FROM filter_values;"
        "DELETE FROM categories WHERE parent IS NOT NULL; DELETE FROM categories;"
        "UPDATE catalogue_version SET version = version + 1 WHERE id = 1;");
    Statement category = db.Prepare("INSERT INTO categories(id, parent, name, sort) VALUES(?1, ?2, ?3, ?4)");
    int sort = 0;
    for (const Json& first : Array(catalogue, "Categories")) {
        std::string id = Member(first, "Id", "a category");
        category.Reset();
        category.Bind(1, id)
            .BindNull(2)
            .Bind(3, Member(first, "Name", "category " + id))
            .Bind(4, ++sort)
            .Run();
        // Restarts for every parent, so children are numbered from 1 within their own category.
        int childSort = 0;
        for (const Json& second : Array(first, "Children")) {
            std::string childId = Member(second, "Id", "a category of " + id);
            category.Reset();
            category.Bind(1, childId).Bind(2, id).Bind(3, Member(second, "Name", "category " + childId));
            category.Bind(4, ++childSort).Run();
            // Only children are recorded, so a model that names a top-level category is refused
            // below.
            secondLevel.insert(childId);
        }
    }
    Statement value = db.Prepare("INSERT INTO filter_values(kind, id, name, sort) VALUES(?1, ?2, ?3, ?4)");
    // Each pair joins the catalogue's member name to the kind stored in the table: the entries of
    // "Brands" become rows of kind "brand". All four arrays must be present.
    for (auto [member, kind] : {std::pair{"Brands", "brand"}, std::pair{"Styles", "style"},
                                std::pair{"Colors", "color"}, std::pair{"Services", "service"}}) {
        int valueSort = 0;
        for (const Json& entry : Array(catalogue, member)) {
            std::string id = Member(entry, "Id", std::string("an entry of ") + member);
            value.Reset();
            value.Bind(1, kind).Bind(2, id).Bind(3, Member(entry, "Name", std::string(member) + " " + id));
            value.Bind(4, ++valueSort).Run();
            values[kind].insert(id);
        }
    }

    std::error_code ec;
    // The error code is not examined; if the folder cannot be used, WriteFile throws at the first
    // bundle.
    std::filesystem::create_directories(context_.modelsDir, ec);
    Statement model = db.Prepare(
        "INSERT INTO models(code, name, category2, brand, style, color, kind, size_x, size_y, size_z, rgb, "
        "picture_name, last_edit, placeholder, sort) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
        "?12, ?13, "
        "?14, ?15)");
    // The conflict clause lets a pair already present, such as a service listed twice for one
    // model, be passed over.
    Statement service =
        db.Prepare("INSERT INTO model_services(model, service) VALUES(?1, ?2) ON CONFLICT DO NOTHING");
    int modelSort = 0;
    int placeholders = 0;
    for (const Json& entry : Array(catalogue, "Models")) {
        std::string code = Member(entry, "Code", "a model");
        std::string where = "model " + code;
        // The code becomes part of file names in the models and assets folders, so it is checked
        // before any path is built from it. Without dots of its own, its only extension is the one
        // appended here.
        if (!IsSafeFileName(code) || code.find('.') != std::string::npos)
            throw std::runtime_error("catalogue: " + where + " has a code unfit for a file name");
        std::string category2 = Member(entry, "Category2", where);
        // A lookup in the ids inserted above, which is why categories must be seeded before
        // models.
        if (!secondLevel.count(category2))
            throw std::runtime_error("catalogue: " + where + " names no second-level category");
        std::string kind = Member(entry, "Kind", where);
        if (!kinds.count(kind))
            throw std::runtime_error("catalogue: " + where + " has an unknown kind " + kind);
        // A missing Size becomes a null value, which the array test refuses. The const reference
        // keeps this temporary alive for the rest of the round.
        const Json& size = entry.contains("Size") ? entry["Size"] : Json();
        // The order matters: the array and its length are checked before indexing, and each type
        // before its number is read. Zero is refused too.
        if (!size.is_array() || size.size() != 3 || !size[0].is_number() || !size[1].is_number() ||
            !size[2].is_number() || size[0].get<double>() <= 0 || size[1].get<double>() <= 0 ||
            size[2].get<double>() <= 0)
            throw std::runtime_error("catalogue: " + where + " needs a Size of three positive numbers");
        unsigned char rgb[3];
        if (!ParseRgb(Member(entry, "Rgb", where), rgb))
            throw std::runtime_error("catalogue: " + where + " needs an Rgb #RRGGBB");
        std::string filters[3];
        const char* filterMembers[] = {"Brand", "Style", "Color"};
        const char* filterKinds[] = {"brand", "style", "color"};
        // The three arrays run in step: i = 1 reads "Style", looks it up among the "style" ids and
        // keeps it in filters[1], bound below as ?5.
        for (int i = 0; i < 3; ++i) {
            filters[i] = Member(entry, filterMembers[i], where);
            if (!values[filterKinds[i]].count(filters[i]))
                throw std::runtime_error("catalogue: " + where + " names an unknown " + filterKinds[i]);
        }

        // Set if either asset is generated. A model lacking both still counts once in the total
        // that is logged.
        bool placeholder = false;
        const std::string& assets = context_.options.demoAssetsDir;
        // Bundle and thumbnail are looked up separately, so a real bundle can go with a generated
        // thumbnail. Without an assets folder both are generated.
        auto bundle = assets.empty() ? std::nullopt : ReadFile(assets + "/" + code + ".bundle");
        if (!bundle) {
            bundle = PlaceholderBundle(entry);
            placeholder = true;
        }
        WriteFile(context_.modelsDir + "/" + code + ".bundle", *bundle);
        auto thumbnail = assets.empty() ? std::nullopt : ReadFile(assets + "/" + code + ".png");
        if (!thumbnail) {
            thumbnail = PlaceholderThumbnail(rgb);
            placeholder = true;
        }
        std::string pictureName;
        // A refusal from the picture store is turned into a runtime_error that names the model, as
        // for the other catalogue errors; either would roll back.
        try {
            pictureName = pictures_.Save(db, *thumbnail, std::nullopt, "model-" + code + ".png");
        } catch (const Refused& refused) {
            throw std::runtime_error("thumbnail of " + where + ": " + refused.what());
        }
        placeholders += placeholder ? 1 : 0;

        model.Reset();
        model.Bind(1, code).Bind(2, Member(entry, "Name", where)).Bind(3, category2);
        model.Bind(4, filters[0]).Bind(5, filters[1]).Bind(6, filters[2]).Bind(7, kind);
        model.Bind(8, size[0].get<double>()).Bind(9, size[1].get<double>()).Bind(10, size[2].get<double>());
        // The colour is stored as the catalogue spells it; the parsed bytes serve only the
        // generated thumbnail.
        model.Bind(11, entry["Rgb"].get<std::string>()).Bind(12, pictureName).Bind(13, seededAt);
        model.Bind(14, placeholder ? 1 : 0).Bind(15, ++modelSort).Run();
        if (entry.contains("Services")) {
            for (const Json& id : Array(entry, "Services")) {
                // The type is tested first, because reading a value that is not text as a string
                // would throw the JSON library's own error, without the model's name.
                if (!id.is_string() || !values["service"].count(id.get<std::string>()))
                    throw std::runtime_error("catalogue: " + where + " names an unknown service");
                service.Reset();
                service.Bind(1, code).Bind(2, id.get<std::string>()).Run();
            }
        }
    }

    // The demo account: the app sends the password digest, of which only a slow salted hash is kept.
    std::string hash = HashPassword(PasswordDigest(context_.options.secretKey, kDemoPassword),
                                    context_.options.passwordIterations);
    // ?1 fills both account and phone. When the phone already exists, only the password hash is
    // replaced and the failed logins and lock are cleared, so a locked demo account opens again;
    // its name, sex and creation time stay.
    Statement demo = db.Prepare(
        "INSERT INTO users(account, phone, name, sex, password_hash, created_at) VALUES(?1, ?1, '演示用户', "
        "'保密', ?2, ?3)"
        " ON CONFLICT(phone) DO UPDATE SET password_hash = excluded.password_hash, failed_logins = 0, "
        "locked_until = 0");
    demo.Bind(1, kDemoPhone).Bind(2, hash).Bind(3, context_.Now()).Run();
    // Comes after the last insert, so catalogue and account appear together; the log line follows,
    // so that it reports only a seeding that was committed.
    tx.Commit();
    context_.Log("demo data seeded: " + std::to_string(modelSort) + " models, " +
                 std::to_string(placeholders) + " with placeholder assets");
}

}  // namespace furnish::server
