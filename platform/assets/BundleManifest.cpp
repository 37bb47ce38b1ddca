/*
 * Builds, searches and serializes a list of bundles with their dependencies. Build sorts the
 * sources by name and walks the dependency graph once from each bundle; Decode rebuilds the same
 * list from bytes and refuses names that are not strictly rising. Both therefore leave entries_
 * sorted, which the binary search in Find needs, and the lookups by name go through Find. Encode
 * swaps dependency names for positions in entries_, and Decode swaps them back.
 */
#include "platform/assets/BundleManifest.h"

#include <algorithm>
#include <map>

#include "platform/assets/BundleFormat.h"
#include "platform/assets/ByteReader.h"
#include "platform/assets/ByteWriter.h"
#include "platform/assets/Utf8.h"

namespace platform {
namespace {

// Encode writes this number and Decode accepts no other, so a change to the layout needs a new
// value here.
constexpr std::uint32_t kManifestVersion = 1;

// Dependencies are stored as indices into the entry list, so that a reader never has to trust a
// name it cannot find.
Result<std::vector<std::uint32_t>> ReadIndexList(ByteReader& in, std::uint32_t entryCount, std::uint32_t self,
                                                 const char* what) {
    std::uint32_t count = 0;
    if (!in.ReadU32(count)) return Failure{std::string("manifest truncated in a ") + what + " list"};
    // An entry cannot refer to itself, so with 5 entries a list holds at most 4 indices. The test
    // comes before the vector is allocated, and the 64-bit product keeps a huge count from
    // wrapping around to a small size.
    if (count >= entryCount || std::uint64_t(count) * 4 > in.Remaining()) {
        return Failure{std::string("manifest corrupt: ") + what + " list of " + std::to_string(count) +
                       " entries does not fit"};
    }
    std::vector<std::uint32_t> out(count);
    for (auto& index : out) {
        // The result can be ignored because the size check above has already made sure that all
        // count indices are there.
        in.ReadU32(index);
        if (index >= entryCount || index == self) {
            return Failure{std::string("manifest corrupt: ") + what + " refers to entry " +
                           std::to_string(index)};
        }
    }
    return out;
}

}  // namespace

Result<BundleManifest> BundleManifest::Build(std::vector<Source> sources) {
    std::sort(sources.begin(), sources.end(),
              [](const Source& a, const Source& b) { return a.name < b.name; });
    // The keys are views of the strings inside sources, which must not be resized, reordered or
    // renamed while this map is in use.
    std::map<std::string_view, std::size_t> index;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (!IsValidName(sources[i].name) || sources[i].name.size() > BundleFormat::MaxNameBytes) {
            return Failure{"manifest: invalid bundle name '" + sources[i].name + "'"};
        }
        if (!index.emplace(sources[i].name, i).second) {
            return Failure{"manifest: bundle '" + sources[i].name + "' is listed twice"};
        }
    }
    // Every dependency is checked before the walk starts, so the lookup with index[] below always
    // finds an existing key and never inserts one.
    for (const auto& s : sources) {
        for (const auto& dep : s.directDependencies) {
            if (!index.count(dep))
                return Failure{"manifest: '" + s.name + "' needs '" + dep + "', which is not listed"};
            if (dep == s.name) return Failure{"manifest: '" + s.name + "' depends on itself"};
        }
    }

    // A depth-first post-order over each bundle's dependencies gives dependencies before the
    // bundles that need them; reversed, it is the order Entry::allDependencies promises.
    enum class Mark { None, Active, Done };
    BundleManifest manifest;
    // Each root gets its own walk with fresh marks, since its list must hold everything reachable
    // from it, whatever earlier roots have visited.
    for (std::size_t root = 0; root < sources.size(); ++root) {
        std::vector<Mark> marks(sources.size(), Mark::None);
        std::vector<std::size_t> postOrder;
        struct Frame {
            std::size_t node;
            std::size_t next;
        };
        // An explicit stack replaces recursion, so a long dependency chain uses heap memory and
        // not call stack. In each frame, next is the position of the dependency to look at when
        // the walk returns to that node.
        std::vector<Frame> stack{{root, 0}};
        marks[root] = Mark::Active;
        while (!stack.empty()) {
            auto& top = stack.back();
            const auto& deps = sources[top.node].directDependencies;
            if (top.next < deps.size()) {
                const std::size_t dep = index[deps[top.next++]];
                // Active means the node is still on the path from the root, so meeting it again
                // closes a loop. If A needs B and B needs A, the walk from A reaches B, which
                // finds A Active.
                if (marks[dep] == Mark::Active) {
                    return Failure{"manifest: dependency cycle through '" + sources[dep].name + "'"};
                }
                if (marks[dep] == Mark::None) {
                    marks[dep] = Mark::Active;
                    // The push may move the frames and leave top dangling, which is why next was
                    // advanced earlier and top is not used again in this pass.
                    stack.push_back({dep, 0});
                }
            } else {
                // A Done node is skipped when a second path leads to it, so a shared dependency is
                // listed once.
                marks[top.node] = Mark::Done;
                postOrder.push_back(top.node);
                stack.pop_back();
            }
        }
        // The root is the first node pushed and so the last to finish.
        postOrder.pop_back();  // the root itself
        Entry entry{sources[root].name, sources[root].hash, {}, {}};
        // If A needs B and C, and both need D, the walk from A gives D, B, C, A. Without A and
        // reversed that is C, B, D, so loading from last to first starts with D.
        for (auto it = postOrder.rbegin(); it != postOrder.rend(); ++it)
            entry.allDependencies.push_back(sources[*it].name);
        // Repeats are dropped and the first mention keeps its place. ReadIndexList relies on this,
        // because it refuses a list as long as the whole entry list.
        for (const auto& dep : sources[root].directDependencies) {
            if (std::find(entry.directDependencies.begin(), entry.directDependencies.end(), dep) ==
                entry.directDependencies.end()) {
                entry.directDependencies.push_back(dep);
            }
        }
        manifest.entries_.push_back(std::move(entry));
    }
    return manifest;
}

const BundleManifest::Entry* BundleManifest::Find(std::string_view bundle) const {
    // The search stops at the first name that is not less than the one wanted, which may be a
    // different bundle, hence the equality test. The returned pointer refers into entries_ and
    // lives no longer than that vector's contents.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), bundle,
                               [](const Entry& e, std::string_view name) { return e.name < name; });
    return it != entries_.end() && it->name == bundle ? &*it : nullptr;
}

std::vector<std::string> BundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    for (const auto& e : entries_)
        names.push_back(e.name);
    return names;
}

Hash128 BundleManifest::GetAssetBundleHash(std::string_view bundle) const {
    const Entry* e = Find(bundle);
    return e ? e->hash : Hash128{};
}

std::vector<std::string> BundleManifest::GetAllDependencies(std::string_view bundle) const {
    const Entry* e = Find(bundle);
    return e ? e->allDependencies : std::vector<std::string>{};
}

std::vector<std::string> BundleManifest::GetDirectDependencies(std::string_view bundle) const {
    const Entry* e = Find(bundle);
    return e ? e->directDependencies : std::vector<std::string>{};
}

// Layout: u32 version, u32 entry count, then per entry u16 name length, name, 16 hash bytes,
// u32 count + u32 indices of all dependencies, u32 count + u32 indices of direct ones.
std::vector<std::uint8_t> BundleManifest::Encode() const {
    // Positions in entries_ are the indices that get written. The call to at() below would throw
    // for an unlisted name, but Build and Decode only produce dependencies that are entries
    // themselves.
    std::map<std::string_view, std::uint32_t> index;
    for (std::uint32_t i = 0; i < entries_.size(); ++i)
        index[entries_[i].name] = i;
    ByteWriter out;
    out.U32(kManifestVersion);
    out.U32(static_cast<std::uint32_t>(entries_.size()));
    for (const auto& e : entries_) {
        // The length fits 16 bits: Build limits names to 1024 bytes, and Decode reads its lengths
        // from a 16-bit field.
        out.U16(static_cast<std::uint16_t>(e.name.size()));
        out.Text(e.name);
        out.Bytes(e.hash.bytes);
        for (const auto* list : {&e.allDependencies, &e.directDependencies}) {
            out.U32(static_cast<std::uint32_t>(list->size()));
            for (const auto& dep : *list)
                out.U32(index.at(dep));
        }
    }
    return out.Take();
}

Result<BundleManifest> BundleManifest::Decode(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    std::uint32_t version = 0, count = 0;
    if (!in.ReadU32(version) || !in.ReadU32(count)) return Failure{"manifest truncated in its header"};
    if (version != kManifestVersion) {
        return Failure{"manifest version " + std::to_string(version) +
                       " is not supported (this reader knows " + std::to_string(kManifestVersion) + ")"};
    }
    // The smallest entry takes 2 + 1 + 16 + 4 + 4 bytes.
    if (std::uint64_t(count) * 27 > in.Remaining()) {
        return Failure{"manifest corrupt: " + std::to_string(count) + " entries cannot fit in " +
                       std::to_string(bytes.size()) + " bytes"};
    }

    // Dependencies stay as indices until all names have been read, because an entry may refer to
    // one that comes later in the file.
    struct Raw {
        std::string name;
        Hash128 hash;
        std::vector<std::uint32_t> all, direct;
    };
    // The check above bounds this allocation by the input size: with 100 bytes left, a count of 3
    // passes (81 bytes) and 4 is refused (108).
    std::vector<Raw> raw(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t length = 0;
        std::string_view name;
        std::span<const std::uint8_t> hash;
        if (!in.ReadU16(length) || !in.ReadText(length, name) || !in.ReadBytes(16, hash)) {
            return Failure{"manifest truncated in entry " + std::to_string(i)};
        }
        if (!IsValidName(name))
            return Failure{"manifest corrupt: entry " + std::to_string(i) + " has an invalid name"};
        // Equal neighbours are refused along with falling ones, so one comparison per entry proves
        // both the order and the uniqueness.
        if (i > 0 && !(raw[i - 1].name < name)) {
            return Failure{"manifest corrupt: names are not sorted and unique at entry " + std::to_string(i)};
        }
        raw[i].name = std::string(name);
        std::copy(hash.begin(), hash.end(), raw[i].hash.bytes.begin());
        auto all = ReadIndexList(in, count, i, "dependency");
        if (!all) return Failure{all.Error()};
        auto direct = ReadIndexList(in, count, i, "direct dependency");
        if (!direct) return Failure{direct.Error()};
        raw[i].all = std::move(all.Value());
        raw[i].direct = std::move(direct.Value());
    }
    if (!in.AtEnd())
        return Failure{"manifest corrupt: " + std::to_string(in.Remaining()) + " bytes after the last entry"};

    BundleManifest manifest;
    // All entries get their names first, in file order, so that an index means the same position
    // in raw and in entries_. The names are moved out of raw, so the second pass must read them
    // from the manifest.
    for (auto& r : raw) {
        Entry e{std::move(r.name), r.hash, {}, {}};
        manifest.entries_.push_back(std::move(e));
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // ReadIndexList has checked each index against count, so these lookups stay in range.
        for (auto idx : raw[i].all)
            manifest.entries_[i].allDependencies.push_back(manifest.entries_[idx].name);
        for (auto idx : raw[i].direct)
            manifest.entries_[i].directDependencies.push_back(manifest.entries_[idx].name);
    }
    return manifest;
}

}  // namespace platform
