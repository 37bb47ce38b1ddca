/*
 * Grows an axis-aligned box point by point and derives its centre and size.
 */
#pragma once

#include <algorithm>
#include <array>
#include <limits>

namespace platform {

// An axis-aligned box in the model's root space (engine coordinates, metres).
struct ModelBounds {
    // The box starts inverted, min above max, so the first Add sets both corners to that point and
    // Empty can recognise a box that has had none.
    std::array<float, 3> min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::max()};
    std::array<float, 3> max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                             std::numeric_limits<float>::lowest()};

    // A single point or a flat model is not empty: min equals max there, and Size gives 0 on that
    // axis.
    bool Empty() const { return min[0] > max[0] || min[1] > max[1] || min[2] > max[2]; }

    void Add(const std::array<float, 3>& p) {
        for (int i = 0; i < 3; ++i) {
            min[i] = std::min(min[i], p[i]);
            max[i] = std::max(max[i], p[i]);
        }
    }

    std::array<float, 3> Center() const {
        if (Empty()) return {0, 0, 0};
        return {(min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2};
    }

    std::array<float, 3> Size() const {
        if (Empty()) return {0, 0, 0};
        return {max[0] - min[0], max[1] - min[1], max[2] - min[2]};
    }
};

}  // namespace platform
