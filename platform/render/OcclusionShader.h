#pragma once

#include "platform/render/SceneView.h"
#include "platform/render/ShaderProgram.h"

namespace platform {

// Hiding meshes behind the real room: GLSL prepended to the fragment shaders that draw into the
// camera picture. RoomVisibility(world) is the share of a fragment the room's depth image leaves
// visible: 1 where the room is farther (or unknown: holes hide nothing), 0 where it is nearer by
// more than four times the image's error at that distance plus the fade, and in between a soft
// edge over the fade. The image's four nearest texels are weighed bilinearly, so the edge of
// the room's furniture is soft across a depth texel too.
//
// The test is compiled in only where it is needed (OCCLUSION 1, defined before these lines):
// llvmpipe runs every instruction of a fragment shader for every pixel whichever way a uniform
// branch goes, so a program that merely skipped it still paid its four fetches. Without it
// RoomVisibility is the constant 1 and the discard behind it folds away.
namespace shaders {
inline constexpr const char* kOcclusionFunctions = R"(
#if OCCLUSION
uniform highp sampler2D uOcclusionDepth;
uniform vec4 uOcclusionTexel;  // a fragment's position in texels is gl_FragCoord.xy * xy + zw
uniform vec3 uOcclusionError;  // base error, error per square metre, 1 / fade
uniform vec3 uOcclusionEye;
uniform vec3 uOcclusionForward;

float RoomVisibility(vec3 world) {
    float depth = dot(world - uOcclusionEye, uOcclusionForward);
    // Each texel holds a 2 x 2 neighbourhood of readings, with a border (DepthTexture).
    ivec2 size = textureSize(uOcclusionDepth, 0) - 1;
    vec2 p = gl_FragCoord.xy * uOcclusionTexel.xy + uOcclusionTexel.zw;
    vec2 cell = floor(p);
    vec2 f = p - cell;
    vec4 room = texelFetch(uOcclusionDepth, clamp(ivec2(cell) + 1, ivec2(0), size), 0);
    // Bilinear weights of the four; holes (no reading) weigh nothing.
    vec4 w = vec4(1.0 - f.x, f.x, 1.0 - f.x, f.x) * vec4(1.0 - f.y, 1.0 - f.y, f.y, f.y) *
             vec4(not(lessThanEqual(room, vec4(0.0))));
    vec4 margin = 4.0 * (uOcclusionError.x + uOcclusionError.y * room * room);
    // smoothstep over the fade, with the fade's width taken as given rather than recomputed
    // from its ends (no division).
    vec4 t = clamp((vec4(depth) - room - margin) * uOcclusionError.z, 0.0, 1.0);
    vec4 hidden = t * t * (3.0 - 2.0 * t);
    float weight = w.x + w.y + w.z + w.w;
    return weight > 1e-4 ? 1.0 - (w.x * hidden.x + w.y * hidden.y + w.z * hidden.z + w.w * hidden.w) / weight
                         : 1.0;
}
#else
float RoomVisibility(vec3 world) { return 1.0; }
#endif
)";

// The lines that pick the test in or out, put before kOcclusionFunctions.
inline constexpr const char* kWithOcclusion = "#define OCCLUSION 1\n";
inline constexpr const char* kWithoutOcclusion = "#define OCCLUSION 0\n";
}  // namespace shaders

// The texture unit the depth image is bound to.
inline constexpr int kOcclusionTextureUnit = 2;

// Sets an occlusion program's uniforms for a view drawn at width x height and binds the depth
// image; the view must have one (RoomMayHide tells when it is needed).
void SetOcclusionUniforms(ShaderProgram& program, const SceneView& view, int width, int height);

// Whether the room's depth image can hide any part of what lies within `world` (a box in world
// space) in a view drawn at width x height with `viewProjection`. False means every fragment
// there has RoomVisibility exactly 1, so it is drawn as without the test: nothing within the
// box is farther than the nearest room depth under its rectangle on screen plus the margin the
// test allows there. A box reaching behind the camera may always be hidden.
bool RoomMayHide(const SceneView& view, int width, int height, const Matrix4x4& viewProjection,
                 const RenderBounds& world);

}  // namespace platform
