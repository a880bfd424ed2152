#include "engine/gfx/renderer.h"

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <GL/glew.h>
#endif
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <glm/gtc/matrix_access.hpp>
#include <limits>
#include <tuple>
#include <unordered_map>

#include "engine/diag/log.h"
#include "engine/gfx/draw_order.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/shadow_footprint.h"
#include "engine/gfx/sprite.h"
#include "engine/platform/driver_allocations.h"

namespace engine::gfx {

namespace fs = std::filesystem;

namespace {

constexpr int kShadowSize = 1024;
constexpr size_t kMostFootprints = 8;    // scissored draws of the receivers with their shadow
constexpr float kShadowDistance = 30.0f; // how far from the eye shadows reach
constexpr float kShadowFloor = -0.25f;   // the view is fitted down to this height, just under the ground
constexpr float kCoarsePixels =
    40.0f; // round shapes smaller than this on screen (radius) use fewer triangles
// The patterns of materials: square grey pictures of this size, held as the layers of one texture (layer 0
// is plain white, for surfaces without one).
constexpr int kPatternSize = 128;
constexpr int kPatternLayers = 16;
constexpr int kRopeSides = 8; // corners round a rope's tube

// The meshes arrive in world space (placed on the CPU: one buffer for the whole view). The shadow map is
// looked up a little out along the normal, about a texel, so a surface never shadows itself. The position is
// invariant: the receivers are drawn by two programs, the second over the first where the depths are equal.
const char* kMeshVs = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aPattern;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vLight;
out vec3 vPattern;
invariant gl_Position;
void main() {
    vWorld = aPos;
    vNormal = aNormal;
    vColor = aColor;
    vPattern = aPattern;
    vLight = uLightViewProj * vec4(aPos + normalize(aNormal) * uNormalOffset, 1.0);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// A key light with wrapped diffuse (the light reaches a little round the edges), a sky-and-ground ambient, a
// small highlight and a rim on the edges turned away from the eye; soft shadows from four filtered taps;
// distance fog into the sky's horizon colour.
const char* kMeshFs = R"(in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vLight;
in vec3 vPattern;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform float uRim;
uniform vec3 uEye;
uniform sampler2DShadow uShadow;
uniform sampler2DArray uPatterns;
uniform vec2 uShadowTexel;
uniform int uShadows;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 oColor;
float Shadow() {
    vec3 p = vLight.xyz * 0.5 + 0.5; // the light's projection is orthographic: w is 1
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float z = p.z - 0.0006;
    // Each tap compares a filtered 2 by 2 block: four of them in a rotated square give a soft edge.
    float s = texture(uShadow, vec3(p.xy + vec2(-0.6, -1.4) * uShadowTexel, z));
    s += texture(uShadow, vec3(p.xy + vec2(1.4, -0.6) * uShadowTexel, z));
    s += texture(uShadow, vec3(p.xy + vec2(0.6, 1.4) * uShadowTexel, z));
    s += texture(uShadow, vec3(p.xy + vec2(-1.4, 0.6) * uShadowTexel, z));
    return s * 0.25;
}
void main() {
    vec3 n = normalize(vNormal);
    vec3 l = -uLightDir;
    vec3 toEye = uEye - vWorld;
    float eyeDistance = length(toEye);
    vec3 v = toEye / max(eyeDistance, 1e-6);
    float ndl = dot(n, l);
    float diffuse = clamp((ndl + 0.2) / 1.2, 0.0, 1.0);
    float shadow = (uShadows != 0 && ndl > -0.2) ? Shadow() : 1.0;
    shadow = min(shadow, smoothstep(-0.2, 0.15, ndl));
    vec3 base = vColor.rgb;
    if (vPattern.z > 0.5) base *= texture(uPatterns, vPattern).rgb;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    // Powers by products: the highlight's 40th (32nd times 8th) and the rim's cube.
    float h = max(dot(n, normalize(l + v)), 0.0);
    float h2 = h * h;
    float h4 = h2 * h2;
    float h8 = h4 * h4;
    float h16 = h8 * h8;
    float highlight = h16 * h16 * h8 * 0.22 * shadow;
    float e = 1.0 - max(dot(n, v), 0.0);
    float rim = e * e * e * uRim * (1.0 - max(n.y, 0.0) * 0.8);
    vec3 c = base * (ambient + uLightColor * diffuse * shadow) + uLightColor * highlight + uSkyAmbient * rim;
    if (uFog != 0) {
        float f = clamp((eyeDistance - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        c = mix(c, uFogColor, f * f * (3.0 - 2.0 * f));
    }
    oColor = vec4(c, vColor.a);
}
)";

// The receivers outside every shadow (the ground, which fills most of the screen), lit as the meshes are
// with less work at each pixel and no look into the shadow map. They are flat: what does not depend on the
// eye (the ambient, the diffuse light and its fall-off round the edges, the rim's strength) is the same all
// over a face, and the normal's and the light's products with the way to the eye change linearly across it,
// so all of these are worked out at the corners.
const char* kReceiverVs = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aPattern;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform float uRim;
uniform vec3 uEye;
out vec3 vToEye;
out vec4 vColor;
out vec3 vPattern;
out vec3 vEdge;
out vec2 vFacing;
invariant gl_Position;
void main() {
    vec3 n = normalize(aNormal);
    float ndl = dot(n, -uLightDir);
    float diffuse = clamp((ndl + 0.2) / 1.2, 0.0, 1.0);
    float lit = smoothstep(-0.2, 0.15, ndl);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vToEye = uEye - aPos;
    vColor = vec4(aColor.rgb * (ambient + uLightColor * diffuse * lit), aColor.a);
    vPattern = aPattern;
    // The normal's cosine with the light, the highlight's share and the rim's strength.
    vEdge = vec3(ndl, 0.22 * lit, uRim * (1.0 - max(n.y, 0.0) * 0.8));
    // The normal's and the light's products with the way to the eye.
    vFacing = vec2(dot(n, vToEye), dot(uLightDir, vToEye));
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kReceiverFs = R"(in vec3 vToEye;
in vec4 vColor;
in vec3 vPattern;
in vec3 vEdge;
in vec2 vFacing;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform sampler2DArray uPatterns;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 oColor;
void main() {
    float squared = max(dot(vToEye, vToEye), 1e-12);
    float inverseDistance = inversesqrt(squared);
    vec3 c = vColor.rgb;
    if (vPattern.z > 0.5) c *= texture(uPatterns, vPattern).rgb;
    float nv = vFacing.x * inverseDistance;
    // The normal's cosine with the half vector, (n.v + n.l) / |v + l|, where |v + l| squared is 2 + 2 v.l.
    float h = max((nv + vEdge.x) * inversesqrt(max(2.0 - 2.0 * vFacing.y * inverseDistance, 1e-12)), 0.0);
    float h2 = h * h;
    float h4 = h2 * h2;
    float h8 = h4 * h4;
    float h16 = h8 * h8;
    float e = 1.0 - max(nv, 0.0);
    c += uLightColor * (h16 * h16 * h8 * vEdge.y) + uSkyAmbient * (e * e * e * vEdge.z);
    if (uFog != 0) {
        float f = clamp((squared * inverseDistance - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0,
                        1.0);
        c = mix(c, uFogColor, f * f * (3.0 - 2.0 * f));
    }
    oColor = vec4(c, vColor.a);
}
)";

// Particles: unlit round dots, their corners already turned to face the camera.
const char* kParticleVs = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kParticleFs = R"(in vec2 vCorner;
in vec4 vColor;
out vec4 oColor;
void main() {
    if (dot(vCorner, vCorner) > 1.0) discard;
    oColor = vColor;
}
)";

const char* kDepthVs = R"(layout(location = 0) in vec3 aPos;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * vec4(aPos, 1.0); }
)";

const char* kDepthFs = R"(void main() {}
)";

// The sky: a full-screen triangle at the far plane, drawn after the meshes so that only what they leave
// uncovered is shaded; each pixel's direction from the eye picks its colour: the fog's below the horizon,
// the horizon's colour just above it with a light haze, the top colour overhead. Without a sky (uSky 0), a
// gradient up the screen. The same triangle paints a flash over the whole 3D view (uFlashOnly 1).
const char* kBackgroundVs = R"(uniform mat4 uInverseViewProj;
uniform vec3 uEye;
out vec2 vClip;
out vec3 vDir;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1) * 4.0 - 1.0, float(gl_VertexID & 2) * 2.0 - 1.0);
    vClip = p;
    // Points of the far plane run linearly across the screen, and so do their directions from the eye.
    vec4 far = uInverseViewProj * vec4(p, 1.0, 1.0);
    vDir = far.xyz / far.w - uEye;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kBackgroundFs = R"(in vec2 vClip;
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform vec3 uBelow;
uniform int uSky;
uniform int uFlashOnly;
uniform vec4 uFlash;
out vec4 oColor;
void main() {
    if (uFlashOnly != 0) {
        oColor = uFlash;
        return;
    }
    if (uSky == 0) {
        oColor = vec4(mix(uBottom, uTop, clamp(vClip.y * 0.5 + 0.5, 0.0, 1.0)), 1.0);
        return;
    }
    float up = normalize(vDir).y;
    float t = clamp(up / 0.75, 0.0, 1.0);
    vec3 c = mix(uBottom, uTop, sqrt(t) * (2.0 - sqrt(t)));
    c = mix(c, vec3(1.0), 0.35 * clamp(1.0 - abs(up) * 10.0, 0.0, 1.0)); // the haze along the horizon
    c = mix(c, uBelow, clamp(-up * 25.0, 0.0, 1.0));
    oColor = vec4(c, 1.0);
}
)";

// One quad of the user interface: its position, texture coordinate, the point relative to the rectangle's
// centre and the half size (both canvas pixels), corner radius, fill fraction, texture mode, colour, and the
// clip: the point relative to the clip's centre, its half size, its corner radius.
const char* kUiVs = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aLocal;
layout(location = 3) in vec3 aShape;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aClip;
layout(location = 6) in float aClipRadius;
uniform vec2 uCanvas;
out vec2 vUv;
out vec4 vLocal;
out vec3 vShape;
out vec4 vColor;
out vec4 vClip;
out float vClipRadius;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vShape = aShape;
    vColor = aColor;
    vClip = aClip;
    vClipRadius = aClipRadius;
    gl_Position = vec4(aPos / uCanvas * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(in vec2 vUv;
in vec4 vLocal;
in vec3 vShape;
in vec4 vColor;
in vec4 vClip;
in float vClipRadius;
uniform sampler2D uTex;
uniform sampler2D uFont;
out vec4 oColor;
// Coverage of a rounded rectangle at `local` from its centre.
float Coverage(vec2 local, vec2 halfSize, float radius) {
    radius = min(radius, min(halfSize.x, halfSize.y));
    vec2 q = abs(local) - halfSize + vec2(radius);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float w = max(fwidth(d), 1e-4);
    return clamp(0.5 - d / w, 0.0, 1.0);
}
void main() {
    vec2 local = vLocal.xy;
    vec2 halfSize = vLocal.zw;
    float radius = min(vShape.x, min(halfSize.x, halfSize.y));
    float fill = vShape.y;
    if (local.x + halfSize.x > fill * 2.0 * halfSize.x) discard;
    if (any(greaterThan(abs(vClip.xy), vClip.zw))) discard;
    float alpha = 1.0;
    if (radius > 0.0) alpha = Coverage(local, halfSize, radius);
    if (vClipRadius > 0.0) alpha *= Coverage(vClip.xy, vClip.zw, vClipRadius);
    vec4 c = vColor;
    int mode = int(vShape.z + 0.5);
    if (mode == 1) c *= texture(uTex, vUv);
    else if (mode == 2) c.a *= texture(uFont, vUv).r;
    c.a *= alpha;
    if (c.a <= 0.0) discard;
    oColor = c;
}
)";

// Every shader is written once, in the language shared by desktop GLSL 3.30 and GLSL ES 3.00 (explicit
// float literals and conversions, no built-ins of one only); this header, put before each source, names the
// version the context speaks.
#if defined(__EMSCRIPTEN__)
const char* kShaderHeader = "#version 300 es\n"
                            "precision highp float;\n"
                            "precision highp int;\n"
                            "precision highp sampler2DShadow;\n"
                            "precision highp sampler2DArray;\n";
#else
const char* kShaderHeader = "#version 330 core\n";
#endif

GLuint Compile(GLenum kind, const char* source, std::string& error) {
    const GLuint s = glCreateShader(kind);
    const char* parts[] = {kShaderHeader, source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
    const GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    const GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, error) : 0;
    if (!v || !f) {
        glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader program does not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// A mesh vertex placed in the world, with its object's colour and where it lies on its pattern (u, v and the
// pattern's layer, 0 for none).
struct LitVertex {
    Vec3 position;
    Vec3 normal;
    uint8_t color[4];
    float u, v, layer;
};

struct ParticleVertex {
    Vec3 position;
    float cx, cy; // the corner, -1 to 1 across the dot
    uint8_t color[4];
};

struct UiVertex {
    float x, y, u, v;
    float lx, ly, hx, hy;
    float radius, fill, mode;
    float r, g, b, a;
    float cx, cy, chx, chy, clipRadius;
};

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void AppendIndices(std::vector<uint32_t>& out, const std::vector<uint32_t>& indices, uint32_t base,
                   bool reverse) {
    const size_t triangles = indices.size() / 3;
    const size_t start = out.size();
    out.resize(start + triangles * 3);
    uint32_t* to = out.data() + start;
    const uint32_t* from = indices.data();
    const size_t second = reverse ? 2 : 1, third = reverse ? 1 : 2;
    for (size_t t = 0; t < triangles; ++t, from += 3, to += 3) {
        to[0] = base + from[0];
        to[1] = base + from[second];
        to[2] = base + from[third];
    }
}

// A point of a mesh placed in the world: what the model matrix times the point (w = 1) gives, its terms
// added in the same order, without the fourth row.
inline Vec3 Place(const Mat4& model, const Vec3& p) {
    return (Vec3(model[0]) * p.x + Vec3(model[1]) * p.y) + (Vec3(model[2]) * p.z + Vec3(model[3]));
}

// Where a vertex lies on its object's pattern: the face's two axes other than the one its normal runs
// along, measured in world units (the object's scale applied), `tiling` units to a repeat.
Vec2 PatternCoordinate(const MeshVertex& v, const Vec3& scale, float tiling) {
    const Vec3 n = glm::abs(v.normal);
    const Vec3 p = v.position * scale / tiling;
    if (n.y >= n.x && n.y >= n.z)
        return {p.x, p.z};
    if (n.x >= n.z)
        return {p.z, p.y};
    return {p.x, p.y};
}

// A light-space box around the part of the view frustum where shadows fall: each edge of the frustum from
// the near plane runs at most the shadow distance and stops at the ground, so the shadow map's texels go
// where the eye looks, and a close-up gets them all near the hands.
Mat4 LightViewProjection(const ViewSetup& view, const Vec3& lightDir, float& texelSize) {
    const Mat4 inv = glm::inverse(view.projection * view.view);
    Vec3 corners[8];
    int k = 0;
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
            for (float z : {-1.0f, 1.0f}) {
                const Vec4 p = inv * Vec4(x, y, z, 1.0f);
                corners[k++] = Vec3(p) / p.w;
            }
    for (int i = 0; i < 8; i += 2) {
        const Vec3 nearP = corners[i];
        Vec3 farP = corners[i + 1];
        if (nearP.y > kShadowFloor && farP.y < kShadowFloor)
            farP = nearP + (farP - nearP) * ((nearP.y - kShadowFloor) / (nearP.y - farP.y));
        const float len = glm::length(farP - nearP);
        if (len > kShadowDistance)
            farP = nearP + (farP - nearP) * (kShadowDistance / len);
        corners[i + 1] = farP;
    }
    Vec3 centre(0.0f);
    for (const Vec3& c : corners)
        centre += c / 8.0f;
    const Vec3 dir = glm::normalize(lightDir);
    const Vec3 up = std::abs(dir.y) > 0.99f ? math::Forward : math::Up;
    const Mat4 lightView = glm::lookAtLH(centre - dir * 50.0f, centre, up);
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vec3& c : corners) {
        const Vec3 p = Vec3(lightView * Vec4(c, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // A square box, its corner on whole texels: a moving camera does not make the edges crawl.
    const float side = std::max(hi.x - lo.x, hi.y - lo.y) + 0.5f;
    texelSize = side / static_cast<float>(kShadowSize);
    const Vec2 mid = (Vec2(lo) + Vec2(hi)) * 0.5f;
    const Vec2 min = glm::floor((mid - side * 0.5f) / texelSize) * texelSize;
    return glm::orthoLH_NO(min.x, min.x + side, min.y, min.y + side, 0.0f, hi.z + 50.0f) * lightView;
}

// The sky's colour below the horizon, which is also that of the scene's clear.
Color SkyBelow(const ViewSetup& view) {
    return view.fog ? view.fogColor : view.backgroundBottom;
}

// The lowest row of a scene `height` pixels high from which the sky shows more than its colour below the
// horizon (that colour alone from a little under it), 0 for the bottom, `height` for nowhere. The view's
// directions run linearly across the screen, so the part of the screen that looks far enough down is convex:
// where it meets the left and the right edge says where it ends.
int SkyFloor(const ViewSetup& view, int height) {
    if (!view.sky)
        return 0;
    const Mat4 inverse = glm::inverse(view.projection * view.view);
    // Below the horizon by more than this (the sine of the angle), the sky is its colour below; a little
    // more than the sky's own edge, for a margin.
    constexpr float kDown = 0.045f;
    auto below = [&](float x, float y) {
        const Vec4 far = inverse * Vec4(x, y, 1.0f, 1.0f);
        const Vec3 dir = Vec3(far) / far.w - view.eye;
        return dir.y + kDown * glm::length(dir) <= 0.0f;
    };
    float lowest = 1.0f;
    for (float x : {-1.0f, 1.0f}) {
        if (!below(x, -1.0f))
            return 0;
        if (below(x, 1.0f))
            continue;
        float lo = -1.0f, hi = 1.0f;
        for (int i = 0; i < 24; ++i) {
            const float mid = (lo + hi) * 0.5f;
            (below(x, mid) ? lo : hi) = mid;
        }
        lowest = std::min(lowest, lo);
    }
    const int row = static_cast<int>(std::floor((lowest + 1.0f) * 0.5f * static_cast<float>(height))) - 2;
    return std::clamp(row, 0, height);
}

// A rope's tube: rings of kRopeSides corners round each point, turned to follow the line, its pattern
// running along it.
void AppendTube(const LineDraw& line, float layer, std::vector<LitVertex>& vertices,
                std::vector<uint32_t>& indices) {
    const size_t n = line.points.size();
    if (n < 2)
        return;
    const uint8_t rgba[4] = {Byte(line.color.r), Byte(line.color.g), Byte(line.color.b), Byte(line.color.a)};
    const float radius = line.width * 0.5f;
    const auto base = static_cast<uint32_t>(vertices.size());
    float along = 0.0f;
    Vec3 side(0.0f);
    for (size_t i = 0; i < n; ++i) {
        const Vec3 prev = line.points[i > 0 ? i - 1 : i], next = line.points[i + 1 < n ? i + 1 : i];
        Vec3 tangent = next - prev;
        tangent = glm::length(tangent) > 1e-6f ? glm::normalize(tangent) : math::Forward;
        if (i > 0)
            along += glm::length(line.points[i] - line.points[i - 1]);
        // The ring's first corner keeps to the last one's side, so the tube does not twist.
        if (i == 0)
            side = std::abs(tangent.y) > 0.9f ? math::Forward : math::Up;
        Vec3 right = glm::cross(side, tangent);
        right = glm::length(right) > 1e-6f ? glm::normalize(right) : Vec3(1.0f, 0.0f, 0.0f);
        side = glm::cross(tangent, right);
        for (int s = 0; s <= kRopeSides; ++s) {
            const float a = 6.2831853f * static_cast<float>(s) / kRopeSides;
            const Vec3 normal = right * std::cos(a) + side * std::sin(a);
            vertices.push_back({line.points[i] + normal * radius,
                                normal,
                                {rgba[0], rgba[1], rgba[2], rgba[3]},
                                along / (line.width * 4.0f),
                                static_cast<float>(s) / kRopeSides,
                                layer});
        }
    }
    const uint32_t ring = kRopeSides + 1;
    for (uint32_t i = 0; i + 1 < n; ++i)
        for (uint32_t s = 0; s < static_cast<uint32_t>(kRopeSides); ++s) {
            const uint32_t a = base + i * ring + s, b = a + 1, c = a + ring, d = c + 1;
            for (uint32_t k : {a, b, c, b, d, c})
                indices.push_back(k);
        }
}

void PushQuad(std::vector<UiVertex>& out, const CanvasRect& rect, Vec2 uvMin, Vec2 uvMax, const Color& c,
              float radius, float fill, float mode, const UiClip& clip) {
    const Vec2 clipCentre = clip.rect.Center(), clipHalf = clip.rect.Size() * 0.5f;
    struct {
        float x, y, width, height;
    } r{rect.min.x, rect.min.y, rect.Width(), rect.Height()};
    const float hx = r.width * 0.5f, hy = r.height * 0.5f;
    auto v = [&](float fx, float fy) {
        return UiVertex{r.x + fx * r.width,
                        r.y + fy * r.height,
                        uvMin.x + (uvMax.x - uvMin.x) * fx,
                        uvMin.y + (uvMax.y - uvMin.y) * fy,
                        (fx - 0.5f) * r.width,
                        (fy - 0.5f) * r.height,
                        hx,
                        hy,
                        radius,
                        fill,
                        mode,
                        c.r,
                        c.g,
                        c.b,
                        c.a,
                        r.x + fx * r.width - clipCentre.x,
                        r.y + fy * r.height - clipCentre.y,
                        clipHalf.x,
                        clipHalf.y,
                        clip.cornerRadius};
    };
    const UiVertex a = v(0, 0), b = v(1, 0), cc = v(1, 1), d = v(0, 1);
    out.insert(out.end(), {a, b, cc, a, cc, d});
}

void SetTextureParameters(GLenum target, GLint minFilter, GLint wrap) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
}

} // namespace

struct Renderer::Impl {
    struct Texture {
        GLuint id = 0;
        bool ok = false;
    };
    // A vertex and index buffer that is filled anew each frame.
    struct Stream {
        GLuint vao = 0, vbo = 0, ibo = 0;
    };

    std::function<const SpriteAsset*(const std::string&)> spriteSource;
    GLuint meshProgram = 0, receiverProgram = 0, depthProgram = 0, backgroundProgram = 0, uiProgram = 0,
           particleProgram = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    // The offscreen target of the 3D scene drawn below full size, and its size (0 until made).
    GLuint sceneFbo = 0, sceneColour = 0, sceneDepth = 0;
    int sceneWidth = 0, sceneHeight = 0;
    bool sceneTargetFailed = false;
    float sceneScale = 1.0f;
    std::vector<DrawBounds> bounds;
    std::vector<const MeshData*> boundMeshes;
    std::vector<uint32_t> order;
    GLuint patternTex = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint emptyVao = 0;
    GLuint fontTex = 0;
    GLuint whiteTex = 0;
    Stream lit, depth, particles;
    std::array<MeshData, 5> shapes;
    std::array<MeshData, 5> coarseShapes; // for the shadow map, where detail does not show
    std::unordered_map<std::string, Texture> sprites;
    std::unordered_map<std::string, int> patternLayers; // 0: the pattern could not be read
    int nextPatternLayer = 1;
    std::vector<LitVertex> litVertices;
    std::vector<Vec3> depthVertices;
    std::vector<uint32_t> litIndices, depthIndices;
    // The triangles of what casts no shadow and only receives them (the ground), placed after the rest in
    // litIndices from receiverStart on, and the bounds of what casts a shadow onto them.
    std::vector<uint32_t> receiverIndices;
    size_t receiverStart = 0;
    // The frame the streams above were placed for, until it is drawn.
    struct Placed {
        int framebufferWidth = 0, framebufferHeight = 0;
        PixelRect vp, scene;
        LightSetup light;
        Mat4 lightVp{1.0f};
        float texelSize = 0.0f;
        bool shadows = false;
    };
    std::optional<Placed> placed;
    ShadowCasters casters;
    // What the shadow map holds now.
    bool shadowsDrawn = false;
    Mat4 shadowLightVp{0.0f};
    std::vector<Vec3> shadowVertices;
    std::vector<uint32_t> shadowIndices;
    std::vector<UiVertex> uiVertices;
    std::vector<ParticleVertex> particleVertices;
    std::vector<uint32_t> particleIndices;

    static Stream MakeStream(bool withNormalsAndColours) {
        Stream st;
        glGenVertexArrays(1, &st.vao);
        glGenBuffers(1, &st.vbo);
        glGenBuffers(1, &st.ibo);
        glBindVertexArray(st.vao);
        glBindBuffer(GL_ARRAY_BUFFER, st.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, st.ibo);
        glEnableVertexAttribArray(0);
        if (withNormalsAndColours) {
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex), nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex),
                                  reinterpret_cast<void*>(offsetof(LitVertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LitVertex),
                                  reinterpret_cast<void*>(offsetof(LitVertex, color)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex),
                                  reinterpret_cast<void*>(offsetof(LitVertex, u)));
        } else {
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
        }
        glBindVertexArray(0);
        return st;
    }

    static void Free(Stream& st) {
        glDeleteVertexArrays(1, &st.vao);
        glDeleteBuffers(1, &st.vbo);
        glDeleteBuffers(1, &st.ibo);
        st = {};
    }

    // Uploads a stream's vertices and indices, the stream left bound.
    template <class V>
    static void Upload(const Stream& st, const std::vector<V>& vertices,
                       const std::vector<uint32_t>& indices) {
        glBindVertexArray(st.vao);
        glBindBuffer(GL_ARRAY_BUFFER, st.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(V)), vertices.data(),
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STREAM_DRAW);
    }

    // Draws `count` of the bound stream's indices from `first` on.
    static void DrawRange(size_t first, size_t count) {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(first * sizeof(uint32_t)));
    }

    // Draws a stream's triangles after uploading its vertices and indices.
    template <class V>
    static void DrawStream(const Stream& st, const std::vector<V>& vertices,
                           const std::vector<uint32_t>& indices) {
        Upload(st, vertices, indices);
        DrawRange(0, indices.size());
    }

    const MeshData* MeshFor(const MeshDraw& d, bool coarse) const {
        if (d.shape != MeshKind::Asset)
            return &(coarse ? coarseShapes : shapes)[static_cast<size_t>(d.shape)];
        return d.custom && !d.custom->indices.empty() ? d.custom.get() : nullptr;
    }

    GLuint Sprite(const std::string& name);
    int PatternLayer(const std::string& name);

    bool MakePrograms(std::string& error);
    void MakeStreams();
    bool MakeShadowMap(std::string& error);
    bool MakeSceneTarget(int width, int height);
    void MakeUiBuffers();
    void MakeTextures();
    void UploadFont(const Font& font);

    void DrawSky(const ViewSetup& view, const PixelRect& vp, RenderStats& stats);
    void PlaceMeshes(const DrawList& list, const PixelRect& vp, const Mat4& lightVp, RenderStats& stats);
    void PlaceMesh(const MeshDraw& d, const MeshData* mesh, float radius, const ViewSetup& view,
                   const Vec4 (&planes)[6], const Vec4 (&lightPlanes)[6], float pixelsPerUnit,
                   RenderStats& stats);
    void DrawShadowMap(bool shadows, const Mat4& lightVp, RenderStats& stats);
    void DrawLit(const DrawList& list, const LightSetup& light, const Mat4& lightVp, float texelSize,
                 bool shadows, const PixelRect& scene, RenderStats& stats);
    void DrawParticles(const DrawList& list, RenderStats& stats);
    void DrawFlash(const Color& flash, RenderStats& stats);
    void DrawUi(const DrawList& list, const Font& font, RenderStats& stats);
};

GLuint Renderer::Impl::Sprite(const std::string& name) {
    auto it = sprites.find(name);
    if (it != sprites.end())
        return it->second.ok ? it->second.id : 0;
    Texture& t = sprites[name];
    const SpriteAsset* sprite = spriteSource ? spriteSource(name) : nullptr;
    if (!sprite || sprite->Width() <= 0 || sprite->Height() <= 0) {
        Log::Error("Sprite \"" + name + "\" is not an image in the assets; it is drawn as a plain colour");
        return 0;
    }
    // Image rows run top first; texture rows bottom first.
    const auto w = static_cast<size_t>(sprite->Width()), h = static_cast<size_t>(sprite->Height());
    std::vector<uint8_t> flipped(w * h * 4);
    for (size_t y = 0; y < h; ++y)
        std::copy_n(sprite->Pixels().data() + y * w * 4, w * 4, flipped.data() + (h - 1 - y) * w * 4);
    // Made on the sprites' unit: the unit active now may hold the font atlas for the text of this frame.
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite->Width(), sprite->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    SetTextureParameters(GL_TEXTURE_2D, GL_LINEAR, GL_CLAMP_TO_EDGE);
    glActiveTexture(static_cast<GLenum>(active));
    t.ok = true;
    return t.id;
}

// The layer of the pattern texture that holds this image, put there on first use; 0 (no pattern) for an
// image that is missing, of another size than kPatternSize square, or beyond the layers there are, named once
// in the log.
int Renderer::Impl::PatternLayer(const std::string& name) {
    if (name.empty())
        return 0;
    auto it = patternLayers.find(name);
    if (it != patternLayers.end())
        return it->second;
    int& layer = patternLayers[name];
    const SpriteAsset* sprite = spriteSource ? spriteSource(name) : nullptr;
    if (!sprite || sprite->Width() != kPatternSize || sprite->Height() != kPatternSize) {
        Log::Error("Texture \"" + name + "\" is not a " + std::to_string(kPatternSize) + " by " +
                   std::to_string(kPatternSize) + " image in the assets; it is drawn without its pattern");
        return 0;
    }
    if (nextPatternLayer >= kPatternLayers) {
        Log::Error("Texture \"" + name + "\" is one more than the " + std::to_string(kPatternLayers - 1) +
                   " patterns a view can hold; it is drawn without its pattern");
        return 0;
    }
    layer = nextPatternLayer++;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, patternTex);
    // Each smaller level the mean of 2 by 2 pixels of the one above, made here for this layer alone.
    std::vector<uint8_t> level = sprite->Pixels();
    for (int mip = 0, size = kPatternSize; size >= 1; ++mip, size /= 2) {
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, mip, 0, 0, layer, size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        level.data());
        const int half = size / 2;
        std::vector<uint8_t> next(static_cast<size_t>(half * half) * 4);
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x)
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](int px, int py) {
                        return level[static_cast<size_t>((py * size + px) * 4 + c)];
                    };
                    next[static_cast<size_t>((y * half + x) * 4 + c)] =
                        static_cast<uint8_t>((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                              at(2 * x + 1, 2 * y + 1) + 2) /
                                             4);
                }
        level.swap(next);
    }
    glActiveTexture(GL_TEXTURE0);
    return layer;
}

namespace {

// The fonts of the assets (FindFontFaces), read from their baked file or baked.
std::pair<Font, std::string> BakeFont(const fs::path& assetsDir) {
    std::pair<Font, std::string> baked;
    LoadFont(FindFontFaces(assetsDir), baked.first, baked.second);
    return baked;
}

} // namespace

Renderer::Renderer() : _impl(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    Impl& m = *_impl;
    if (!m.meshProgram)
        return;
    Impl::Free(m.lit);
    Impl::Free(m.depth);
    Impl::Free(m.particles);
    for (auto& [name, t] : m.sprites)
        glDeleteTextures(1, &t.id);
    for (GLuint p : {m.meshProgram, m.receiverProgram, m.depthProgram, m.backgroundProgram, m.uiProgram,
                     m.particleProgram})
        glDeleteProgram(p);
    glDeleteBuffers(1, &m.uiVbo);
    for (GLuint v : {m.uiVao, m.emptyVao})
        glDeleteVertexArrays(1, &v);
    for (GLuint t : {m.shadowTex, m.fontTex, m.whiteTex, m.patternTex})
        glDeleteTextures(1, &t);
    glDeleteFramebuffers(1, &m.shadowFbo);
    glDeleteFramebuffers(1, &m.sceneFbo);
    for (GLuint r : {m.sceneColour, m.sceneDepth})
        glDeleteRenderbuffers(1, &r);
}

void Renderer::Abandon() {
    _impl->meshProgram = 0;
}

void Renderer::SetSceneScale(float scale) {
    _impl->sceneScale = std::clamp(scale, 0.25f, 1.0f);
}

void Renderer::SetSpriteSource(std::function<const SpriteAsset*(const std::string&)> source) {
    _impl->spriteSource = std::move(source);
}

bool Renderer::Init(const fs::path& assetsDir, std::string& error) {
    // The font is read and baked on another thread while the OpenGL objects are made.
#if defined(__EMSCRIPTEN__) // the web build has no threads
    auto bakedFont = std::async(std::launch::deferred, BakeFont, assetsDir);
#else
    auto bakedFont = std::async(std::launch::async, BakeFont, assetsDir);
#endif
    const DriverAllocations driver;
    Impl& m = *_impl;
#if !defined(__EMSCRIPTEN__)
    glewExperimental = GL_TRUE;
    if (const GLenum e = glewInit(); e != GLEW_OK && e != GLEW_ERROR_NO_GLX_DISPLAY) {
        error = std::string("cannot load OpenGL: ") + reinterpret_cast<const char*>(glewGetErrorString(e));
        return false;
    }
#endif
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!m.MakePrograms(error))
        return false;
    for (int s = 0; s < 5; ++s) {
        m.shapes[static_cast<size_t>(s)] = MakeShape(static_cast<MeshKind>(s));
        m.coarseShapes[static_cast<size_t>(s)] = MakeShape(static_cast<MeshKind>(s), 10, 6);
    }
    m.MakeStreams();
    if (!m.MakeShadowMap(error))
        return false;
    m.MakeUiBuffers();
    m.MakeTextures();
    auto [font, fontError] = bakedFont.get();
    _font = std::move(font);
    if (_font.Loaded())
        m.UploadFont(_font);
    else
        Log::Error("Text cannot be drawn: " + fontError);
    return true;
}

bool Renderer::Impl::MakePrograms(std::string& error) {
    meshProgram = Link(kMeshVs, kMeshFs, error);
    receiverProgram = meshProgram ? Link(kReceiverVs, kReceiverFs, error) : 0;
    depthProgram = receiverProgram ? Link(kDepthVs, kDepthFs, error) : 0;
    backgroundProgram = depthProgram ? Link(kBackgroundVs, kBackgroundFs, error) : 0;
    uiProgram = backgroundProgram ? Link(kUiVs, kUiFs, error) : 0;
    particleProgram = uiProgram ? Link(kParticleVs, kParticleFs, error) : 0;
    return particleProgram != 0;
}

void Renderer::Impl::MakeStreams() {
    lit = MakeStream(true);
    depth = MakeStream(false);
    particles = MakeStream(false);
    glBindVertexArray(particles.vao);
    glBindBuffer(GL_ARRAY_BUFFER, particles.vbo);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, cx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    glBindVertexArray(0);
}

bool Renderer::Impl::MakeShadowMap(std::string& error) {
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    // A 24-bit depth texture takes unsigned integers in OpenGL ES (and as well on the desktop).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    SetTextureParameters(GL_TEXTURE_2D, GL_LINEAR, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum noColour = GL_NONE;
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete)
        error = "the shadow map framebuffer is incomplete";
    return complete;
}

// The colour and depth of the 3D scene drawn below full size, made again when the size changes. False, with
// the reason logged once, when the driver cannot draw into it: the scene is then drawn at full size.
bool Renderer::Impl::MakeSceneTarget(int width, int height) {
    if (sceneFbo && width == sceneWidth && height == sceneHeight)
        return true;
    if (sceneTargetFailed)
        return false;
    if (!sceneFbo) {
        glGenFramebuffers(1, &sceneFbo);
        glGenRenderbuffers(1, &sceneColour);
        glGenRenderbuffers(1, &sceneDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Error("The 3D scene cannot be drawn below full size (its offscreen target is incomplete); it is "
                   "drawn at full size");
        sceneTargetFailed = true;
        return false;
    }
    sceneWidth = width;
    sceneHeight = height;
    return true;
}

void Renderer::Impl::MakeUiBuffers() {
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    const GLsizei stride = sizeof(UiVertex);
    // Attribute, components, first field.
    const std::array<std::tuple<GLuint, GLint, size_t>, 7> attributes{
        {{0, 2, offsetof(UiVertex, x)},
         {1, 2, offsetof(UiVertex, u)},
         {2, 4, offsetof(UiVertex, lx)},
         {3, 3, offsetof(UiVertex, radius)},
         {4, 4, offsetof(UiVertex, r)},
         {5, 4, offsetof(UiVertex, cx)},
         {6, 1, offsetof(UiVertex, clipRadius)}}};
    for (const auto& [index, size, offset] : attributes) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    }
    glBindVertexArray(0);
}

// The white texture of plain quads, and the pattern layers with layer 0 white.
void Renderer::Impl::MakeTextures() {
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex);
    glBindTexture(GL_TEXTURE_2D, whiteTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // Sampled like the sprites it stands in for: software OpenGL compiles a shader again for each set of
    // texture states it is drawn with, and the interface's is the costliest to compile after the meshes'.
    SetTextureParameters(GL_TEXTURE_2D, GL_LINEAR, GL_CLAMP_TO_EDGE);
    glGenTextures(1, &patternTex);
    glBindTexture(GL_TEXTURE_2D_ARRAY, patternTex);
    const std::vector<uint8_t> layers(static_cast<size_t>(kPatternSize * kPatternSize * kPatternLayers) * 4,
                                      255);
    for (int mip = 0, size = kPatternSize; size >= 1; ++mip, size /= 2)
        glTexImage3D(GL_TEXTURE_2D_ARRAY, mip, GL_RGBA8, size, size, kPatternLayers, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, layers.data());
    SetTextureParameters(GL_TEXTURE_2D_ARRAY, GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT);
}

void Renderer::Impl::UploadFont(const Font& font) {
    glGenTextures(1, &fontTex);
    glBindTexture(GL_TEXTURE_2D, fontTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.Atlas().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    SetTextureParameters(GL_TEXTURE_2D, GL_LINEAR, GL_CLAMP_TO_EDGE);
}

namespace {

// The rectangle the 3D scene is drawn in: the game rectangle, or below full size the corner of the offscreen
// target that holds it.
PixelRect SceneRect(const PixelRect& vp, float scale) {
    if (scale >= 1.0f)
        return vp;
    return {0, 0, std::max(1, static_cast<int>(std::lround(static_cast<float>(vp.width) * scale))),
            std::max(1, static_cast<int>(std::lround(static_cast<float>(vp.height) * scale)))};
}

// Depth tested and written, back faces culled: the state solid meshes are drawn in.
void SolidState() {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    // The world-to-screen chain keeps the frame's handedness, so faces turning counter-clockwise seen from
    // outside show clockwise on screen.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
}

} // namespace

void Renderer::Prepare(const DrawList& list, int framebufferWidth, int framebufferHeight) {
    const DriverAllocations driver;
    Impl& m = *_impl;
    _stats = {};
    m.placed.reset();
    if (!m.meshProgram)
        return;
    Impl::Placed p;
    p.framebufferWidth = framebufferWidth;
    p.framebufferHeight = framebufferHeight;
    p.vp = LetterboxRect(framebufferWidth, framebufferHeight);
    if (p.vp.width <= 0 || p.vp.height <= 0)
        return;
    p.scene = SceneRect(p.vp, m.sceneTargetFailed ? 1.0f : m.sceneScale);
    p.light = list.hasLight ? list.light : LightSetup{Vec3(0, -1, 0),    Color::Black(),    0.0f,
                                                      Color(1, 1, 1, 1), Color(1, 1, 1, 1), 0.0f};
    p.lightVp = LightViewProjection(list.view, p.light.direction, p.texelSize);
    m.PlaceMeshes(list, p.scene, p.lightVp, _stats);
    // The shadow map is drawn here, into its own target: the driver can draw it while it still finishes
    // the frame before, and the frame's own drawing does not wait for it.
    p.shadows = list.hasLight && p.light.intensity > 0.0f && !m.depthIndices.empty();
    m.DrawShadowMap(p.shadows, p.lightVp, _stats);
    m.placed = p;
}

void Renderer::Render(const DrawList& list, int framebufferWidth, int framebufferHeight) {
    const DriverAllocations driver;
    Impl& m = *_impl;
    if (!m.placed || m.placed->framebufferWidth != framebufferWidth ||
        m.placed->framebufferHeight != framebufferHeight)
        Prepare(list, framebufferWidth, framebufferHeight);
    if (!m.meshProgram)
        return;
    const PixelRect vp = LetterboxRect(framebufferWidth, framebufferHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE); // clearing obeys the depth write mask, which the last frame's overlay turned off
    const bool bars = vp.x > 0 || vp.y > 0 || vp.width < framebufferWidth || vp.height < framebufferHeight;
    if (bars || vp.width <= 0 || vp.height <= 0) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (!m.placed)
        return; // nothing to draw the scene in
    // The scene below full size goes to its offscreen target, stretched over the game rectangle after; when
    // the target cannot be made, it is placed again at full size.
    if (m.placed->scene != vp && !m.MakeSceneTarget(m.placed->scene.width, m.placed->scene.height))
        Prepare(list, framebufferWidth, framebufferHeight);
    const Impl::Placed placed = *m.placed;
    m.placed.reset();
    const PixelRect scene = placed.scene;
    const bool offscreen = scene != vp;
    _stats.sceneScale = offscreen ? static_cast<float>(scene.height) / static_cast<float>(vp.height) : 1.0f;
    const LightSetup& light = placed.light;
    const float texelSize = placed.texelSize;
    const Mat4& lightVp = placed.lightVp;
    const bool shadows = placed.shadows;
    SolidState();

    // One clear of the scene's rectangle, in the colour the sky has below the horizon, where it is not drawn.
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? m.sceneFbo : 0);
    glViewport(scene.x, scene.y, scene.width, scene.height);
    if (bars && !offscreen) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(scene.x, scene.y, scene.width, scene.height);
    }
    const Color below = SkyBelow(list.view);
    glClearColor(below.r, below.g, below.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    m.DrawLit(list, light, lightVp, texelSize, shadows, scene, _stats);
    m.DrawSky(list.view, scene, _stats);
    m.DrawParticles(list, _stats);
    if (offscreen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, scene.width, scene.height, vp.x, vp.y, vp.x + vp.width, vp.y + vp.height,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(vp.x, vp.y, vp.width, vp.height);
        ++_stats.drawCalls;
    }
    m.DrawFlash(list.view.flash, _stats);
    m.DrawUi(list, _font, _stats);
}

void Renderer::Impl::DrawSky(const ViewSetup& view, const PixelRect& vp, RenderStats& stats) {
    // Under the horizon the clear has left the sky's colour there: only the rows above are drawn.
    const int floor = SkyFloor(view, vp.height);
    if (floor >= vp.height)
        return;
    if (floor > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp.x, vp.y + floor, vp.width, vp.height - floor);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    const GLuint p = backgroundProgram;
    glUseProgram(p);
    const Mat4 inverse = glm::inverse(view.projection * view.view);
    glUniform3f(glGetUniformLocation(p, "uTop"), view.backgroundTop.r, view.backgroundTop.g,
                view.backgroundTop.b);
    glUniform3f(glGetUniformLocation(p, "uBottom"), view.backgroundBottom.r, view.backgroundBottom.g,
                view.backgroundBottom.b);
    const Color below = SkyBelow(view);
    glUniform3f(glGetUniformLocation(p, "uBelow"), below.r, below.g, below.b);
    glUniformMatrix4fv(glGetUniformLocation(p, "uInverseViewProj"), 1, GL_FALSE, &inverse[0][0]);
    glUniform3f(glGetUniformLocation(p, "uEye"), view.eye.x, view.eye.y, view.eye.z);
    glUniform1i(glGetUniformLocation(p, "uSky"), view.sky ? 1 : 0);
    glUniform1i(glGetUniformLocation(p, "uFlashOnly"), 0);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthFunc(GL_LESS);
    glDisable(GL_SCISSOR_TEST);
    ++stats.drawCalls;
}

// The planes of a view-projection's clip volume, facing in.
void ClipPlanes(const Mat4& viewProj, Vec4 (&planes)[6]) {
    for (int axis = 0; axis < 3; ++axis) {
        planes[2 * axis] = glm::row(viewProj, 3) + glm::row(viewProj, axis);
        planes[2 * axis + 1] = glm::row(viewProj, 3) - glm::row(viewProj, axis);
    }
}

bool InsideAll(const Vec4 (&planes)[6], const Vec4& centre, float radius) {
    for (const Vec4& plane : planes)
        if (glm::dot(plane, centre) < -radius * glm::length(Vec3(plane)))
            return false;
    return true;
}

// Every object placed in the world on the CPU, into one buffer per pass (ropes become round tubes along
// their points): software OpenGL draws one big buffer far faster than many small instanced ones. The
// objects go in front to back; a shadow caster outside the light's view is left out of the shadow map.
void Renderer::Impl::PlaceMeshes(const DrawList& list, const PixelRect& vp, const Mat4& lightVp,
                                 RenderStats& stats) {
    litVertices.clear();
    litIndices.clear();
    receiverIndices.clear();
    casters.boxes.clear();
    casters.floor = std::numeric_limits<float>::max();
    depthVertices.clear();
    depthIndices.clear();
    const ViewSetup& view = list.view;
    Vec4 planes[6], lightPlanes[6];
    ClipPlanes(view.projection * view.view, planes);
    ClipPlanes(lightVp, lightPlanes);
    // Pixels per world unit at distance 1 along the view.
    const float pixelsPerUnit = std::abs(view.projection[1][1]) * static_cast<float>(vp.height) * 0.5f;
    bounds.clear();
    boundMeshes.clear();
    for (const MeshDraw& d : list.meshes) {
        const MeshData* mesh = MeshFor(d, false);
        float radius = 0.0f;
        if (mesh) {
            const float scale = std::max({glm::length(Vec3(d.model[0])), glm::length(Vec3(d.model[1])),
                                          glm::length(Vec3(d.model[2]))});
            radius = (mesh->boundingRadius >= 0.0f ? mesh->boundingRadius : MeasureRadius(*mesh)) * scale;
        }
        bounds.push_back({Vec3(d.model[3]), radius});
        boundMeshes.push_back(mesh);
    }
    OrderFrontToBack(view.view, bounds, order);
    for (uint32_t i : order)
        if (boundMeshes[i])
            PlaceMesh(list.meshes[i], boundMeshes[i], bounds[i].radius, view, planes, lightPlanes,
                      pixelsPerUnit, stats);
    for (const LineDraw& line : list.lines) {
        AppendTube(line, static_cast<float>(PatternLayer(line.texture)), litVertices, litIndices);
        ++stats.meshDraws;
    }
    // One upload for both: the receivers after the casters.
    receiverStart = litIndices.size();
    litIndices.insert(litIndices.end(), receiverIndices.begin(), receiverIndices.end());
}

void Renderer::Impl::PlaceMesh(const MeshDraw& d, const MeshData* mesh, float radius, const ViewSetup& view,
                               const Vec4 (&planes)[6], const Vec4 (&lightPlanes)[6], float pixelsPerUnit,
                               RenderStats& stats) {
    const Vec3 scale(glm::length(Vec3(d.model[0])), glm::length(Vec3(d.model[1])),
                     glm::length(Vec3(d.model[2])));
    const Vec4 centre = d.model[3];
    const bool visible = InsideAll(planes, centre, radius);
    // Round shapes that come out small on screen are drawn with fewer triangles.
    const float distance = glm::length(Vec3(centre) - view.eye);
    if (visible && d.shape != MeshKind::Asset && radius * pixelsPerUnit < kCoarsePixels * distance)
        mesh = MeshFor(d, true);
    stats.meshDraws += visible ? 1 : 0;
    const bool mirrored = glm::determinant(glm::mat3(d.model)) < 0.0f;
    if (visible) {
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
        const uint8_t rgba[4] = {Byte(d.color.r), Byte(d.color.g), Byte(d.color.b), Byte(d.color.a)};
        const int layer = PatternLayer(d.texture);
        const float tiling = d.tiling > 1e-4f ? d.tiling : 1.0f;
        const auto base = static_cast<uint32_t>(litVertices.size());
        litVertices.resize(base + mesh->vertices.size());
        LitVertex* out = litVertices.data() + base;
        for (const MeshVertex& v : mesh->vertices) {
            const Vec2 uv = layer ? PatternCoordinate(v, scale, tiling) : Vec2(0.0f);
            *out = {Place(d.model, v.position),
                    normalMatrix * v.normal,
                    {rgba[0], rgba[1], rgba[2], rgba[3]},
                    uv.x,
                    uv.y,
                    static_cast<float>(layer)};
            if (!d.castsShadow)
                casters.floor = std::min(casters.floor, out->position.y);
            ++out;
        }
        // A mirroring placement turns the triangles over: their corners go in reverse to stay front faces.
        AppendIndices(d.castsShadow ? litIndices : receiverIndices, mesh->indices, base, mirrored);
    }
    if (!d.castsShadow || !InsideAll(lightPlanes, centre, radius))
        return;
    const MeshData* coarse = MeshFor(d, true);
    const auto depthBase = static_cast<uint32_t>(depthVertices.size());
    WorldBox box{Vec3(std::numeric_limits<float>::max()), Vec3(-std::numeric_limits<float>::max())};
    depthVertices.resize(depthBase + coarse->vertices.size());
    Vec3* out = depthVertices.data() + depthBase;
    for (const MeshVertex& v : coarse->vertices) {
        *out = Place(d.model, v.position);
        box.lo = glm::min(box.lo, *out);
        box.hi = glm::max(box.hi, *out);
        ++out;
    }
    casters.boxes.push_back(box);
    AppendIndices(depthIndices, coarse->indices, depthBase, mirrored);
}

// The shadow map is drawn again only when the casters or the light's view changed since the last frame.
void Renderer::Impl::DrawShadowMap(bool shadows, const Mat4& lightVp, RenderStats& stats) {
    const bool changed = shadows != shadowsDrawn || lightVp != shadowLightVp ||
                         depthVertices != shadowVertices || depthIndices != shadowIndices;
    if (changed) {
        glDisable(GL_SCISSOR_TEST);
        SolidState();
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        if (shadows) {
            glUseProgram(depthProgram);
            glUniformMatrix4fv(glGetUniformLocation(depthProgram, "uLightViewProj"), 1, GL_FALSE,
                               &lightVp[0][0]);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 2.0f);
            DrawStream(depth, depthVertices, depthIndices);
            ++stats.drawCalls;
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        shadowsDrawn = shadows;
        shadowLightVp = lightVp;
        shadowVertices.swap(depthVertices);
        shadowIndices.swap(depthIndices);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The casters first, then the receivers with the shadow where one can fall, then the rest of the receivers
// without it.
void Renderer::Impl::DrawLit(const DrawList& list, const LightSetup& light, const Mat4& lightVp,
                             float texelSize, bool shadows, const PixelRect& scene, RenderStats& stats) {
    if (litIndices.empty())
        return;
    const ViewSetup& view = list.view;
    const Mat4 viewProj = view.projection * view.view;
    // Unit length here, so that no pixel has to make it so.
    const Vec3 dir = glm::length(light.direction) > 1e-6f ? glm::normalize(light.direction) : Vec3(0, -1, 0);
    const auto use = [&](GLuint p) {
        glUseProgram(p);
        auto colour = [&](const char* name, const Color& c, float times = 1.0f) {
            glUniform3f(glGetUniformLocation(p, name), c.r * times, c.g * times, c.b * times);
        };
        glUniformMatrix4fv(glGetUniformLocation(p, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        glUniformMatrix4fv(glGetUniformLocation(p, "uLightViewProj"), 1, GL_FALSE, &lightVp[0][0]);
        glUniform1f(glGetUniformLocation(p, "uNormalOffset"), texelSize * 1.5f);
        glUniform2f(glGetUniformLocation(p, "uShadowTexel"), 1.0f / kShadowSize, 1.0f / kShadowSize);
        glUniform1i(glGetUniformLocation(p, "uShadows"), shadows ? 1 : 0);
        glUniform3f(glGetUniformLocation(p, "uLightDir"), dir.x, dir.y, dir.z);
        colour("uLightColor", light.color, light.intensity);
        colour("uSkyAmbient", light.ambient);
        colour("uGroundAmbient", light.groundAmbient);
        glUniform1f(glGetUniformLocation(p, "uRim"), light.rim);
        glUniform3f(glGetUniformLocation(p, "uEye"), view.eye.x, view.eye.y, view.eye.z);
        glUniform1i(glGetUniformLocation(p, "uFog"), view.fog ? 1 : 0);
        colour("uFogColor", view.fogColor);
        glUniform2f(glGetUniformLocation(p, "uFogRange"), view.fogStart, view.fogEnd);
        glUniform1i(glGetUniformLocation(p, "uShadow"), 0);
        glUniform1i(glGetUniformLocation(p, "uPatterns"), 1);
    };
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, patternTex);
    glActiveTexture(GL_TEXTURE0);

    Upload(lit, litVertices, litIndices);
    const size_t receiverCount = litIndices.size() - receiverStart;
    const auto drawReceivers = [&] {
        DrawRange(receiverStart, receiverCount);
        ++stats.drawCalls;
    };
    use(meshProgram);
    if (receiverStart > 0) {
        DrawRange(0, receiverStart);
        ++stats.drawCalls;
    }
    if (receiverCount == 0)
        return;
    // The receivers inside the footprints first, with the shadow, writing their depth; then all of them
    // without it, which the depth test turns away where the first drew at the same depth: each pixel is
    // shaded once.
    if (shadows) {
        // The soft edge reaches about two texels past a caster, the lookup one and a half more out along the
        // normal: four texels hold both.
        casters.margin = texelSize * 4.0f;
        const std::vector<PixelRect> footprints =
            ShadowFootprints(viewProj, dir, casters, scene, kMostFootprints);
        glEnable(GL_SCISSOR_TEST);
        for (const PixelRect& r : footprints) {
            glScissor(r.x, r.y, r.width, r.height);
            drawReceivers();
        }
        glDisable(GL_SCISSOR_TEST);
    }
    use(receiverProgram);
    drawReceivers();
}

// Particles over the meshes: hidden behind them, blended by their alpha, writing no depth.
void Renderer::Impl::DrawParticles(const DrawList& list, RenderStats& stats) {
    if (list.particles.empty())
        return;
    particleVertices.clear();
    particleIndices.clear();
    // The camera's right and up in the world: the rows of the view matrix.
    const Vec3 right = glm::normalize(Vec3(glm::row(list.view.view, 0)));
    const Vec3 up = glm::normalize(Vec3(glm::row(list.view.view, 1)));
    for (const ParticleDraw& p : list.particles) {
        const float half = p.size * 0.5f;
        const uint8_t rgba[4] = {Byte(p.color.r), Byte(p.color.g), Byte(p.color.b), Byte(p.color.a)};
        const auto base = static_cast<uint32_t>(particleVertices.size());
        for (const Vec2 c : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)})
            particleVertices.push_back({p.position + (right * c.x + up * c.y) * half,
                                        c.x,
                                        c.y,
                                        {rgba[0], rgba[1], rgba[2], rgba[3]}});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            particleIndices.push_back(base + i);
    }
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(particleProgram);
    const Mat4 viewProj = list.view.projection * list.view.view;
    glUniformMatrix4fv(glGetUniformLocation(particleProgram, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    DrawStream(particles, particleVertices, particleIndices);
    ++stats.drawCalls;
    stats.particles = static_cast<int>(list.particles.size());
}

void Renderer::Impl::DrawFlash(const Color& flash, RenderStats& stats) {
    if (flash.a <= 0.0f)
        return;
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(backgroundProgram);
    glUniform1i(glGetUniformLocation(backgroundProgram, "uFlashOnly"), 1);
    glUniform4f(glGetUniformLocation(backgroundProgram, "uFlash"), flash.r, flash.g, flash.b,
                std::min(flash.a, 1.0f));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

// The user interface, in list order, batched while the sprite stays the same (text reads the font atlas from
// its own texture unit).
void Renderer::Impl::DrawUi(const DrawList& list, const Font& font, RenderStats& stats) {
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram);
    glUniform2f(glGetUniformLocation(uiProgram, "uCanvas"), kCanvasWidth, kCanvasHeight);
    glUniform1i(glGetUniformLocation(uiProgram, "uTex"), 0);
    glUniform1i(glGetUniformLocation(uiProgram, "uFont"), 2);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, fontTex ? fontTex : whiteTex);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    std::vector<std::pair<GLuint, size_t>> batches; // texture, first vertex
    uiVertices.clear();
    auto useTexture = [&](GLuint tex) {
        if (batches.empty() || batches.back().first != tex)
            batches.push_back({tex, uiVertices.size()});
    };
    for (const UiItem& item : list.ui) {
        ++stats.uiItems;
        if (item.kind == UiItem::Kind::Quad) {
            const UiQuad& q = item.quad;
            // A quad with nothing to show (an invisible area that takes touches) costs no pixels.
            if (q.rect.Width() <= 0 || q.rect.Height() <= 0 || q.fill <= 0.0f || q.color.a <= 0.0f)
                continue;
            const GLuint tex = q.sprite.empty() ? 0 : Sprite(q.sprite);
            if (tex || batches.empty())
                useTexture(tex ? tex : whiteTex);
            PushQuad(uiVertices, q.rect, {0, 0}, {1, 1}, q.color, std::max(0.0f, q.cornerRadius),
                     std::min(1.0f, q.fill), tex ? 1.0f : 0.0f, q.clip);
        } else if (fontTex) {
            const auto glyphs = font.Layout(item.text);
            if (glyphs.empty())
                continue;
            if (batches.empty())
                useTexture(whiteTex);
            for (const GlyphQuad& g : glyphs) {
                // Atlas rows run top first, like the glyph boxes: flip v so the glyph stands upright.
                PushQuad(uiVertices, g.rect, {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, g.color, 0.0f,
                         1.0f, 2.0f, item.text.clip);
                ++stats.glyphs;
            }
        }
    }
    if (!uiVertices.empty()) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)),
                     uiVertices.data(), GL_STREAM_DRAW);
        for (size_t b = 0; b < batches.size(); ++b) {
            const size_t first = batches[b].second;
            const size_t last = b + 1 < batches.size() ? batches[b + 1].second : uiVertices.size();
            if (last == first)
                continue;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, batches[b].first);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(last - first));
            ++stats.drawCalls;
        }
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

void Renderer::Flush() {
    if (_impl->meshProgram)
        glFlush();
}

std::vector<uint8_t> Renderer::ReadPixels(int width, int height) const {
    std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (width <= 0 || height <= 0)
        return rows;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> bottomUp(rows.size());
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + static_cast<size_t>(y) * stride, stride,
                    rows.data() + static_cast<size_t>(height - 1 - y) * stride);
    for (size_t i = 3; i < rows.size(); i += 4)
        rows[i] = 255; // what the window shows is opaque
    return rows;
}

bool WritePng(const fs::path& file, int width, int height, const std::vector<uint8_t>& rgba) {
    std::error_code ec;
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), ec);
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4 ||
        !stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Error("Cannot write the screenshot " + file.string());
        return false;
    }
    return true;
}

} // namespace engine::gfx
