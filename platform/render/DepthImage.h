#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// A depth image of what a camera sees, as a phone's AR framework hands one to the app: distances
// in metres along the camera's forward axis, rows top to bottom, 0 where the sensor has no
// reading (a hole). It covers the camera's view; the renderer crops it to the screen's aspect
// as it does the camera picture. The sensor's typical error grows with the square of the
// distance: ErrorAt(d) = baseError + errorPerSquareMetre · d².
struct DepthImage {
    int width = 0;
    int height = 0;
    std::vector<float> metres;
    float baseError = 0.002f;
    float errorPerSquareMetre = 0.003f;

    bool Empty() const {
        return width <= 0 || height <= 0 ||
               metres.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    float At(int x, int y) const {
        return metres[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    float ErrorAt(float distance) const { return baseError + errorPerSquareMetre * distance * distance; }
};

}  // namespace platform
