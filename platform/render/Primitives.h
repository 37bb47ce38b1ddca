#pragma once

#include "platform/base/MeshData.h"

// Procedural meshes for markers, floors, tests and benchmarks. Triangles are clockwise seen
// from outside (the left-handed convention), with normals and uvs.
namespace platform::primitives {

// A box centred on the origin.
MeshData Box(float width, float height, float depth);
// A flat rectangle in the XZ plane facing +Y, centred on the origin.
MeshData Plane(float width, float depth);
// An upright cylinder centred on the origin, `height` tall along Y, closed at both ends.
MeshData Cylinder(float radius, float height, int segments);
// A UV sphere with `rings` x `segments` quads.
MeshData Sphere(float radius, int rings, int segments);

}  // namespace platform::primitives
