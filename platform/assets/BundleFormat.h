#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// What an object stored in a bundle is; the numbers are written to files and never change.
enum class BundleObjectKind : std::uint8_t {
    Model = 1,     // a glTF binary (GLB): becomes a scene object
    Picture = 2,   // a PNG or JPEG file
    Raw = 3,       // bytes the bundle carries as they are
    Manifest = 4,  // a BundleManifest over other bundles
};

std::string_view KindName(BundleObjectKind kind);
bool IsKnownKind(std::uint8_t kind);

// The container layout (little-endian throughout; docs/bundles.md has the full picture):
//   header   magic "FURNBNDL", u32 version, u32 flags (0), u32 dependency count,
//            u32 object count, u64 table size, u64 XXH3-64 of the table
//   table    per dependency: u16 length, UTF-8 bundle name
//            per object: u8 kind, u8 0, u16 length, UTF-8 name, u64 offset, u64 size, u64 XXH3-64
//   data     object bytes at their offsets (16-byte aligned), after the table
struct BundleFormat {
    static constexpr char Magic[8] = {'F', 'U', 'R', 'N', 'B', 'N', 'D', 'L'};
    static constexpr std::uint32_t Version = 1;
    static constexpr std::size_t HeaderSize = 40;
    static constexpr std::size_t DataAlignment = 16;
    static constexpr std::size_t MaxNameBytes = 1024;
    static constexpr std::uint32_t MaxObjects = 1u << 20;
    static constexpr std::uint32_t MaxDependencies = 1u << 16;
};

}  // namespace platform
