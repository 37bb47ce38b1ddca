#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector3.h"

namespace platform {

// Everything that goes into drawing a frame, written down as plain bytes so that two frames can
// be compared exactly: when this frame's signature equals the one of the frame on screen, the
// frame need not be drawn again. Shared data (meshes, pictures, materials) is named by its
// address and held until the next signature replaces this one, so an address cannot be reused
// by new data while it still stands for the old.
class FrameSignature {
public:
    void Clear() {
        bytes_.clear();
        held_.clear();
    }

    template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void Add(T value) {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
        bytes_.insert(bytes_.end(), raw, raw + sizeof value);
    }
    void Add(const Vector3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const Color& c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
    void Add(const Matrix4x4& matrix) {
        for (float f : matrix.m)
            Add(f);
    }
    void Add(const float (&values)[4]) {
        for (float f : values)
            Add(f);
    }
    void Add(const std::string& text) {
        Add(text.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }
    void Add(const std::map<std::string, float>& values) {
        Add(values.size());
        for (const auto& [name, value] : values) {
            Add(name);
            Add(value);
        }
    }
    // Shared data by identity (null allowed).
    template <class T>
    void Hold(const std::shared_ptr<T>& data) {
        Add(reinterpret_cast<std::uintptr_t>(data.get()));
        if (data) held_.push_back(std::shared_ptr<const void>(data));
    }

    bool operator==(const FrameSignature& other) const {
        return bytes_ == other.bytes_ && held_ == other.held_;
    }
    std::size_t size() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
    std::vector<std::shared_ptr<const void>> held_;
};

}  // namespace platform
