/*
 * Gathers checked objects and dependency names in memory and lays them out as one bundle. The Add
 * methods refuse bad input at once, so Build has no failure to report and can rely on the names
 * fitting their length fields. Build works out all offsets first, then writes header, table and
 * data in that order. WriteFile saves the result of Build through a temporary file.
 */
#include "platform/assets/BundleWriter.h"

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <unistd.h>

#include "platform/assets/ByteWriter.h"
#include "platform/assets/PictureCodec.h"
#include "platform/assets/Utf8.h"

namespace platform {
namespace {

// The limit of 1024 bytes also keeps each name length within the 16-bit field that Build writes.
Status CheckName(const std::string& name, const char* what) {
    if (name.size() > BundleFormat::MaxNameBytes) {
        return Failure{std::string(what) + " name longer than " + std::to_string(BundleFormat::MaxNameBytes) +
                       " bytes"};
    }
    if (!IsValidName(name)) return Failure{std::string(what) + " name '" + name + "' is empty or not UTF-8"};
    return Done{};
}

}  // namespace

Status BundleWriter::AddObject(std::string name, BundleObjectKind kind, std::vector<std::uint8_t> bytes) {
    if (auto ok = CheckName(name, "object"); !ok) return ok;
    if (!IsKnownKind(static_cast<std::uint8_t>(kind))) return Failure{"unknown object kind"};
    if (objects_.size() >= BundleFormat::MaxObjects) return Failure{"too many objects in one bundle"};
    for (const auto& o : objects_)
        if (o.name == name) return Failure{"object '" + name + "' is already in the bundle"};
    // The size test comes first so that memcmp never reads past a short vector; 12 bytes is the
    // length of a GLB header.
    if (kind == BundleObjectKind::Model && (bytes.size() < 12 || std::memcmp(bytes.data(), "glTF", 4) != 0)) {
        return Failure{"object '" + name + "' is not a glTF binary (GLB)"};
    }
    if (kind == BundleObjectKind::Picture && !PictureCodec::LooksLikePicture(bytes)) {
        return Failure{"object '" + name + "' is not a PNG or JPEG picture"};
    }
    objects_.push_back({std::move(name), kind, std::move(bytes)});
    return Done{};
}

Status BundleWriter::AddDependency(std::string bundleName) {
    if (auto ok = CheckName(bundleName, "dependency"); !ok) return ok;
    if (dependencies_.size() >= BundleFormat::MaxDependencies) return Failure{"too many dependencies"};
    // Naming a dependency twice succeeds and keeps one copy, whereas a repeated object name is an
    // error.
    if (std::find(dependencies_.begin(), dependencies_.end(), bundleName) == dependencies_.end()) {
        dependencies_.push_back(std::move(bundleName));
    }
    return Done{};
}

Status BundleWriter::AddManifest(const BundleManifest& manifest) {
    // The object name is fixed, so AddObject refuses a second manifest as a duplicate.
    return AddObject(std::string(BundleManifest::ObjectName), BundleObjectKind::Manifest, manifest.Encode());
}

std::vector<std::uint8_t> BundleWriter::Build() const {
    // Offsets count from the start of the file, so the table size must be known before the first
    // one is written. A dependency "base" takes 2 + 4 bytes and an object "chair" 4 + 5 + 24,
    // together 39; after the 40-byte header the data starts at 79 rounded up, which is 80.
    std::size_t tableSize = 0;
    for (const auto& d : dependencies_)
        tableSize += 2 + d.size();
    for (const auto& o : objects_)
        tableSize += 4 + o.name.size() + 24;

    auto align = [](std::uint64_t v) {
        return (v + BundleFormat::DataAlignment - 1) / BundleFormat::DataAlignment *
               BundleFormat::DataAlignment;
    };
    std::uint64_t offset = align(BundleFormat::HeaderSize + tableSize);

    ByteWriter table;
    for (const auto& d : dependencies_) {
        table.U16(static_cast<std::uint16_t>(d.size()));
        table.Text(d);
    }
    for (const auto& o : objects_) {
        table.U8(static_cast<std::uint8_t>(o.kind));
        table.U8(0);
        table.U16(static_cast<std::uint16_t>(o.name.size()));
        table.Text(o.name);
        table.U64(offset);
        table.U64(o.bytes.size());
        table.U64(XXH3_64bits(o.bytes.data(), o.bytes.size()));
        // An object of 100 bytes at offset 80 ends at 180, so the next one starts at 192. The
        // padding in the data loop below must arrive at the same positions.
        offset = align(offset + o.bytes.size());
    }

    ByteWriter out;
    // By now offset is the end of the last object rounded up, which is enough room for the whole
    // file.
    out.Buffer().reserve(offset);
    // The header fields add up to 8 + 4 * 4 + 2 * 8 = 40 bytes, the HeaderSize that the offsets
    // were based on.
    out.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(BundleFormat::Magic), 8));
    out.U32(BundleFormat::Version);
    out.U32(0);
    out.U32(static_cast<std::uint32_t>(dependencies_.size()));
    out.U32(static_cast<std::uint32_t>(objects_.size()));
    out.U64(table.Size());
    out.U64(XXH3_64bits(table.Buffer().data(), table.Size()));
    out.Bytes(table.Buffer());
    for (const auto& o : objects_) {
        out.PadTo(BundleFormat::DataAlignment);
        out.Bytes(o.bytes);
    }
    return out.Take();
}

Status BundleWriter::WriteFile(const std::string& path) const {
    const auto bytes = Build();
    // The process id keeps two processes from writing to the same temporary file, and staying in
    // the target's directory keeps the rename within one file system.
    const std::string temp = path + ".part" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return Failure{"cannot create " + temp + ": " + std::strerror(errno)};
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so that a full disk shows up in the check below and not
        // after the rename.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return Failure{"write error in " + temp};
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first because std::remove may overwrite errno.
        const std::string reason = std::strerror(errno);
        std::remove(temp.c_str());
        return Failure{"cannot rename " + temp + " to " + path + ": " + reason};
    }
    return Done{};
}

}  // namespace platform
