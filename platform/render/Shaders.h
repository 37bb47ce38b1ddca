#pragma once

// GLSL sources in the subset that GLSL 3.30 core and GLSL ES 3.00 share; ShaderProgram adds the
// version line.
namespace platform::shaders {

inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out float vLocalY;
// The same depth in every variant, so that surfaces drawn by different programs meet exactly.
invariant gl_Position;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = (uNormalMatrix * vec4(aNormal, 0.0)).xyz;
    vUv = aUv;
    vLocalY = aPosition.y;
    gl_Position = uViewProjection * world;
}
)";

// Prepended by kOcclusionFunctions (OcclusionShader.h), as is kShadowFragment.
// One program per kind of surface, picked by the lines SceneRenderer puts first: KIND 0 lit,
// 1 unlit, 2 fill level, 3 see-through, 4 flat mask colour (outline pass); TEXTURED 1 samples
// uTexture; NORMALS 0 shades facets facing the viewer. Each variant does only its own work: the
// rasteriser pays per pixel for every instruction, taken or not.
inline constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in float vLocalY;
uniform vec4 uBaseColor;
uniform vec4 uFillColor;
uniform float uFillLevel;
uniform vec2 uHeightRange;
uniform sampler2D uTexture;
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
layout(location = 0) out vec4 fragColor;

vec3 SurfaceNormal(vec3 toCamera) {
#if NORMALS
    return normalize(vNormal);
#else
    // Without normals, facets face the viewer.
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    return dot(n, toCamera) < 0.0 ? -n : n;
#endif
}

void main() {
#if KIND == 4
    fragColor = uBaseColor;
#else
    // No discard where the room hides the fragment: its output is then zero, which the
    // premultiplied blend leaves unseen, and the depth it lays only rejects what lies farther at
    // that pixel, which the room hides as well. Without a discard the rasteriser tests and
    // writes depth before the shader runs (with one it writes only after), and fragments behind
    // nearer meshes are dropped unshaded.
    float visible = RoomVisibility(vWorld);
#if TEXTURED
    vec4 color = uBaseColor * texture(uTexture, vUv);
#else
    vec4 color = uBaseColor;
#endif
#if KIND != 1
    vec3 toCamera = normalize(uCameraPosition - vWorld);
    vec3 n = SurfaceNormal(toCamera);
#endif
#if KIND == 2
    float height = (vLocalY - uHeightRange.x) / max(uHeightRange.y - uHeightRange.x, 1e-6);
    if (uFillLevel > 0.0 && height <= uFillLevel) color = uFillColor;
#endif
#if KIND != 1
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    color.rgb *= uAmbient + uLightColor * diffuse;
#endif
#if KIND == 3
    float rim = 1.0 - abs(dot(n, toCamera));
    color.a = clamp(color.a + (1.0 - color.a) * 0.6 * rim * rim, 0.0, 1.0);
#endif
    fragColor = vec4(color.rgb * color.a, color.a) * visible;
#endif
}
)";

// A soft rounded blob on a horizontal plane: aCorner is -1..1 over the quad.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProjection;
uniform vec3 uCenter;
uniform vec2 uHalfSize;
out vec2 vLocal;
out vec3 vWorld;
void main() {
    vLocal = aCorner * uHalfSize;
    vWorld = vec3(uCenter.x + vLocal.x, uCenter.y, uCenter.z + vLocal.y);
    gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

inline constexpr const char* kShadowFragment = R"(
in vec2 vLocal;
in vec3 vWorld;
uniform vec2 uCoreHalfSize;
uniform float uSoftness;
uniform float uStrength;
layout(location = 0) out vec4 fragColor;
void main() {
    float radius = min(min(uCoreHalfSize.x, uCoreHalfSize.y), uSoftness);
    vec2 q = abs(vLocal) - uCoreHalfSize + radius;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float a = uStrength * (1.0 - smoothstep(0.0, uSoftness, d)) * RoomVisibility(vWorld);
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// One triangle that covers the viewport; vUv 0..1 with v = 0 at the bottom (GL's texture order).
inline constexpr const char* kFullScreenVertex = R"(
out vec2 vUv;
uniform vec4 uUvRect;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = uUvRect.xy + p * uUvRect.zw;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kBlitFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uSource, vUv); }
)";

// Separable Gaussian; uStep is one tap's offset in texture units along the pass's axis.
inline constexpr const char* kBlurFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uStep;
uniform int uRadius;
uniform float uSigma;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -uRadius; i <= uRadius; ++i) {
        float x = float(i);
        float w = exp(-0.5 * x * x / (uSigma * uSigma));
        sum += texture(uSource, vUv + uStep * x) * w;
        total += w;
    }
    fragColor = sum / total;
}
)";

// Grows a mask: each pixel takes the strongest mask sample within uRadius texels along uStep
// (one texel across or up). The mask is the target's size, so a pixel reads its own texel and
// its neighbours by index: one fetch a tap rather than a filtered sample of four.
inline constexpr const char* kDilateFragment = R"(
uniform sampler2D uSource;
uniform vec2 uStep;
uniform int uRadius;
layout(location = 0) out vec4 fragColor;
void main() {
    ivec2 last = textureSize(uSource, 0) - 1;
    ivec2 at = ivec2(gl_FragCoord.xy);
    ivec2 step = ivec2(uStep);
    vec4 best = vec4(0.0);
    for (int i = -uRadius; i <= uRadius; ++i) {
        vec4 s = texelFetch(uSource, clamp(at + step * i, ivec2(0), last), 0);
        if (s.a > best.a) best = s;
    }
    fragColor = best;
}
)";

// The grown mask outside the original silhouettes, blended over the scene (both masks are the
// target's size).
inline constexpr const char* kOutlineFragment = R"(
uniform sampler2D uMask;
uniform sampler2D uGrown;
layout(location = 0) out vec4 fragColor;
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    if (texelFetch(uMask, at, 0).a > 0.0) discard;
    vec4 grown = texelFetch(uGrown, at, 0);
    fragColor = vec4(grown.rgb * grown.a, grown.a);
}
)";

// The interface: rounded rectangles (fill and border), soft shadows, pictures and glyphs, all in
// one program so that draws batch in call order. Output is premultiplied.
inline constexpr const char* kCanvasVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec2 aHalfSize;
layout(location = 4) in vec4 aParams;
layout(location = 5) in vec4 aFill;
layout(location = 6) in vec4 aLine;
uniform vec4 uCanvasToClip;
out vec2 vUv;
out vec2 vLocal;
out vec2 vHalfSize;
out vec4 vParams;
out vec4 vFill;
out vec4 vLine;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vHalfSize = aHalfSize;
    vParams = aParams;
    vFill = aFill;
    vLine = aLine;
    gl_Position = vec4(aPosition * uCanvasToClip.xy + uCanvasToClip.zw, 0.0, 1.0);
}
)";

// aParams: radius, border width, softness, kind (0 rounded rect, 1 shadow, 2 picture, 3 glyph).
// Glyph uvs are atlas pixels, so that the atlas can grow under a batch.
inline constexpr const char* kCanvasFragment = R"(
in vec2 vUv;
in vec2 vLocal;
in vec2 vHalfSize;
in vec4 vParams;
in vec4 vFill;
in vec4 vLine;
uniform sampler2D uPicture;
uniform sampler2D uAtlas;
uniform float uUnitsPerPixel;
layout(location = 0) out vec4 fragColor;

float RoundedBox(vec2 p, vec2 halfSize, float radius) {
    radius = min(radius, min(halfSize.x, halfSize.y));
    vec2 q = abs(p) - halfSize + radius;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

void main() {
    int kind = int(vParams.w + 0.5);
    vec4 result;
    if (kind == 3) {
        float coverage = texture(uAtlas, vUv / vec2(textureSize(uAtlas, 0))).r * vFill.a;
        result = vec4(vFill.rgb * coverage, coverage);
    } else if (kind == 1) {
        float d = RoundedBox(vLocal, vHalfSize, vParams.x);
        float soft = max(vParams.z, uUnitsPerPixel);
        float a = vFill.a * (1.0 - smoothstep(-soft, soft, d));
        result = vec4(vFill.rgb * a, a);
    } else {
        float d = RoundedBox(vLocal, vHalfSize, vParams.x);
        float outer = clamp(0.5 - d / uUnitsPerPixel, 0.0, 1.0);
        vec4 fill = vFill;
        if (kind == 2) {
            vec4 texel = texture(uPicture, vUv);
            fill = texel * vFill;
        }
        vec4 premultiplied = vec4(fill.rgb * fill.a, fill.a) * outer;
        if (vParams.y > 0.0) {
            float inner = clamp(0.5 - (d + vParams.y) / uUnitsPerPixel, 0.0, 1.0);
            float ring = outer - inner;
            premultiplied = vec4(fill.rgb * fill.a, fill.a) * inner + vec4(vLine.rgb * vLine.a, vLine.a) * ring;
        }
        result = premultiplied;
    }
    fragColor = result;
}
)";

}  // namespace platform::shaders
