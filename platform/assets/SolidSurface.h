#pragma once

#include "platform/base/MeshData.h"

namespace platform {

// Whether a mesh is the closed surface of a solid with every triangle facing out (its corners
// clockwise seen from outside, the engine's front faces): each edge, with corners at one place
// counted as one corner, is met by exactly two triangles that run along it in opposite
// directions, and the enclosed volume is positive. The renderer may then leave out the faces
// turned away from the camera, since nearer front faces always hide them.
class SolidSurface {
public:
    static bool Check(const MeshData& mesh);
    // Marks each part's mesh that passes (a drawing stand-in is checked as it is made).
    static void Mark(ModelData& model);
};

}  // namespace platform
