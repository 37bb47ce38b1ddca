#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/DepthImage.h"
#include "platform/xr/RoomGeometry.h"
#include "platform/xr/XrFrame.h"

namespace platform {

// The simulated phone's depth sensor: the room's distance along the camera's view axis at a
// reduced resolution, with the faults a phone's depth has. Each reading carries a Gaussian
// error growing with the square of the distance (DepthImage::ErrorAt); there is no reading
// (a hole, 0) beyond `range`, on surfaces seen too edge-on, at some of the texels where the
// depth jumps (the edges of furniture), in a few small blotches (dark or shiny spots) and in
// scattered single texels. Everything is drawn from the seed and the frame index, so the same
// frames give the same images.
struct XrDepthSensor {
    int longSide = 160;  // texels along the image's longer edge; the other follows the aspect
    float range = 5.0f;  // metres
    float baseError = 0.002f;
    float errorPerSquareMetre = 0.003f;
    float minCosine = 0.08f;      // surfaces seen more edge-on than this read nothing
    float edgeJump = 0.08f;       // a neighbour this share nearer or farther is an edge...
    float edgeHoleChance = 0.3f;  // ...which reads nothing this often
    int blotches = 3;             // holes a frame, 1 to 3 texels across
    float dropoutChance = 0.01f;  // single texels without a reading

    // The room without the sensor's faults (exact distances, 0 only where nothing is in range).
    DepthImage Truth(const RoomGeometry& room, const XrFrame& frame) const;
    // What the sensor reports for a frame.
    DepthImage Measure(const RoomGeometry& room, const XrFrame& frame, std::uint64_t seed) const;

    // The image's size for a view aspect (width / height).
    int WidthFor(float aspect) const;
    int HeightFor(float aspect) const;

private:
    // The room's exact depth, and where asked how squarely each texel's surface is seen.
    DepthImage Scan(const RoomGeometry& room, const XrFrame& frame, std::vector<float>* cosines) const;
};

}  // namespace platform
