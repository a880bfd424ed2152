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
#include <glm/gtc/matrix_access.hpp>
#include <limits>
#include <unordered_map>

#include "engine/diag/log.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/sprite.h"
#include "engine/platform/driver_allocations.h"

namespace engine::gfx {

namespace fs = std::filesystem;

namespace {

constexpr int kShadowSize = 1024;
constexpr float kShadowDistance = 30.0f; // how far from the eye shadows reach
constexpr float kCoarsePixels =
    40.0f; // round shapes smaller than this on screen (radius) use fewer triangles

// The meshes arrive in world space (placed on the CPU: one buffer and one draw call for the whole view).
const char* kMeshVs = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vLight;
void main() {
    vWorld = aPos;
    vNormal = aNormal;
    vColor = aColor;
    vLight = uLightViewProj * vec4(aPos, 1.0);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kMeshFs = R"(in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vLight;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform sampler2DShadow uShadow;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 oColor;
float Shadow(float ndl) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = max(0.0015 * (1.0 - ndl), 0.0005);
    return texture(uShadow, vec3(p.xy, p.z - bias)); // filtered: a soft edge from one tap
}
void main() {
    vec3 n = normalize(vNormal);
    vec3 l = -normalize(uLightDir);
    float ndl = max(dot(n, l), 0.0);
    vec3 v = normalize(uEye - vWorld);
    float highlight = pow(max(dot(n, normalize(l + v)), 0.0), 32.0) * 0.15;
    float shadow = ndl > 0.0 ? Shadow(ndl) : 1.0;
    vec3 c = vColor.rgb * (uAmbient + uLightColor * ndl * shadow) + uLightColor * highlight * shadow;
    if (uFog != 0) {
        float f = clamp((length(uEye - vWorld) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        c = mix(c, uFogColor, f);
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

const char* kBackgroundVs = R"(out float vT;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1) * 4.0 - 1.0, float(gl_VertexID & 2) * 2.0 - 1.0);
    vT = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kBackgroundFs = R"(in float vT;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec4 oColor;
void main() { oColor = vec4(mix(uBottom, uTop, clamp(vT, 0.0, 1.0)), 1.0); }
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
                            "precision highp sampler2DShadow;\n";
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

// A mesh vertex placed in the world, with its object's colour.
struct LitVertex {
    Vec3 position;
    Vec3 normal;
    uint8_t color[4];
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
    GLuint meshProgram = 0, depthProgram = 0, backgroundProgram = 0, uiProgram = 0, particleProgram = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint emptyVao = 0;
    GLuint fontTex = 0;
    GLuint whiteTex = 0;
    Stream lit, depth, particles;
    std::array<MeshData, 5> shapes;
    std::array<MeshData, 5> coarseShapes; // for the shadow map, where detail does not show
    std::unordered_map<std::string, Texture> sprites;
    std::vector<LitVertex> litVertices;
    std::vector<Vec3> depthVertices;
    std::vector<uint32_t> litIndices, depthIndices;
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

    // Draws a stream's triangles after uploading its vertices and indices.
    template <class V>
    static void DrawStream(const Stream& st, const std::vector<V>& vertices,
                           const std::vector<uint32_t>& indices) {
        glBindVertexArray(st.vao);
        glBindBuffer(GL_ARRAY_BUFFER, st.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(V)), vertices.data(),
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    }

    const MeshData* MeshFor(const MeshDraw& d, bool coarse) const {
        if (d.shape != MeshKind::Asset)
            return &(coarse ? coarseShapes : shapes)[static_cast<size_t>(d.shape)];
        return d.custom && !d.custom->indices.empty() ? d.custom.get() : nullptr;
    }

    GLuint Sprite(const std::string& name) {
        auto it = sprites.find(name);
        if (it != sprites.end())
            return it->second.ok ? it->second.id : 0;
        Texture& t = sprites[name];
        const SpriteAsset* sprite = spriteSource ? spriteSource(name) : nullptr;
        if (!sprite || sprite->Width() <= 0 || sprite->Height() <= 0) {
            Log::Error("Sprite \"" + name +
                       "\" is not an image in the assets; it is drawn as a plain colour");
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
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite->Width(), sprite->Height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, flipped.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glActiveTexture(static_cast<GLenum>(active));
        t.ok = true;
        return t.id;
    }
};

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
    for (GLuint p : {m.meshProgram, m.depthProgram, m.backgroundProgram, m.uiProgram, m.particleProgram})
        glDeleteProgram(p);
    glDeleteBuffers(1, &m.uiVbo);
    for (GLuint v : {m.uiVao, m.emptyVao})
        glDeleteVertexArrays(1, &v);
    for (GLuint t : {m.shadowTex, m.fontTex, m.whiteTex})
        glDeleteTextures(1, &t);
    glDeleteFramebuffers(1, &m.shadowFbo);
}

void Renderer::Abandon() {
    _impl->meshProgram = 0;
}

void Renderer::SetSpriteSource(std::function<const SpriteAsset*(const std::string&)> source) {
    _impl->spriteSource = std::move(source);
}

bool Renderer::Init(const fs::path& assetsDir, std::string& error) {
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
    m.meshProgram = Link(kMeshVs, kMeshFs, error);
    m.depthProgram = m.meshProgram ? Link(kDepthVs, kDepthFs, error) : 0;
    m.backgroundProgram = m.depthProgram ? Link(kBackgroundVs, kBackgroundFs, error) : 0;
    m.uiProgram = m.backgroundProgram ? Link(kUiVs, kUiFs, error) : 0;
    m.particleProgram = m.uiProgram ? Link(kParticleVs, kParticleFs, error) : 0;
    if (!m.particleProgram)
        return false;

    for (int s = 0; s < 5; ++s) {
        m.shapes[static_cast<size_t>(s)] = MakeShape(static_cast<MeshKind>(s));
        m.coarseShapes[static_cast<size_t>(s)] = MakeShape(static_cast<MeshKind>(s), 10, 6);
    }
    m.lit = Impl::MakeStream(true);
    m.depth = Impl::MakeStream(false);
    m.particles = Impl::MakeStream(false);
    glBindVertexArray(m.particles.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.particles.vbo);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, cx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    glBindVertexArray(0);

    glGenTextures(1, &m.shadowTex);
    glBindTexture(GL_TEXTURE_2D, m.shadowTex);
    // A 24-bit depth texture takes unsigned integers in OpenGL ES (and as well on the desktop).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &m.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.shadowTex, 0);
    const GLenum noColour = GL_NONE;
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        error = "the shadow map framebuffer is incomplete";
        return false;
    }

    glGenVertexArrays(1, &m.emptyVao);
    glGenVertexArrays(1, &m.uiVao);
    glGenBuffers(1, &m.uiVbo);
    glBindVertexArray(m.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.uiVbo);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, lx)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, radius)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, cx)));
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, clipRadius)));
    glBindVertexArray(0);

    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m.whiteTex);
    glBindTexture(GL_TEXTURE_2D, m.whiteTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    // The font: the assets' own, else the one shipped with the program.
    fs::path fonts = assetsDir / "fonts";
    std::error_code ec;
    if (!fs::is_regular_file(fonts / "DejaVuSans.ttf", ec))
        fonts = fs::path(FORMHAND_SOURCE_DIR) / "assets" / "fonts";
    std::string fontError;
    if (_font.Load(fonts / "DejaVuSans.ttf", fonts / "DejaVuSans-Bold.ttf", fontError)) {
        glGenTextures(1, &m.fontTex);
        glBindTexture(GL_TEXTURE_2D, m.fontTex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     _font.Atlas().data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        Log::Error("Text cannot be drawn: " + fontError);
    }
    return true;
}

namespace {

Mat4 SegmentMatrix(const Vec3& a, const Vec3& b, float width) {
    const Vec3 d = b - a;
    const float len = glm::length(d);
    if (len < 1e-6f)
        return Mat4(0.0f);
    const Quat q = math::LookRotation(d / len, std::abs(d.y / len) > 0.99f ? math::Forward : math::Up);
    return glm::translate(Mat4(1.0f), (a + b) * 0.5f) * glm::mat4_cast(q) *
           glm::scale(Mat4(1.0f), Vec3(width, width, len));
}

// A light-space box around the near part of the view frustum, so the shadow map's texels go where the eye is.
Mat4 LightViewProjection(const ViewSetup& view, const Vec3& lightDir) {
    const Mat4 inv = glm::inverse(view.projection * view.view);
    Vec3 corners[8];
    int k = 0;
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
            for (float z : {-1.0f, 1.0f}) {
                const Vec4 p = inv * Vec4(x, y, z, 1.0f);
                corners[k++] = Vec3(p) / p.w;
            }
    // Clip the far corners to the shadow distance.
    for (int i = 0; i < 8; i += 2) {
        const Vec3 nearP = corners[i], farP = corners[i + 1];
        const float len = glm::length(farP - nearP);
        if (len > kShadowDistance)
            corners[i + 1] = nearP + (farP - nearP) * (kShadowDistance / len);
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
    return glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, 0.0f, hi.z + 50.0f) * lightView;
}

void AppendIndices(std::vector<uint32_t>& out, const std::vector<uint32_t>& indices, uint32_t base,
                   bool reverse) {
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        out.push_back(base + indices[t]);
        out.push_back(base + indices[t + (reverse ? 2 : 1)]);
        out.push_back(base + indices[t + (reverse ? 1 : 2)]);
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

} // namespace

void Renderer::Render(const DrawList& list, int framebufferWidth, int framebufferHeight) {
    const DriverAllocations driver;
    Impl& m = *_impl;
    _stats = {};
    if (!m.meshProgram)
        return;
    const PixelRect vp = LetterboxRect(framebufferWidth, framebufferHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE); // clearing obeys the depth write mask, which the last frame's overlay turned off
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (vp.width <= 0 || vp.height <= 0)
        return;
    glViewport(vp.x, vp.y, vp.width, vp.height);

    // Background gradient.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glUseProgram(m.backgroundProgram);
    const ViewSetup& view = list.view;
    glUniform3f(glGetUniformLocation(m.backgroundProgram, "uTop"), view.backgroundTop.r, view.backgroundTop.g,
                view.backgroundTop.b);
    glUniform3f(glGetUniformLocation(m.backgroundProgram, "uBottom"), view.backgroundBottom.r,
                view.backgroundBottom.g, view.backgroundBottom.b);
    glBindVertexArray(m.emptyVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++_stats.drawCalls;

    // Every object placed in the world on the CPU, into one buffer per pass (ropes become thin boxes along
    // their segments): software OpenGL draws one big buffer far faster than many small instanced ones.
    struct Placed {
        const MeshDraw* draw;
        Mat4 model;
        Color color;
    };
    std::vector<Placed> placed;
    placed.reserve(list.meshes.size());
    for (const MeshDraw& d : list.meshes)
        placed.push_back({&d, d.model, d.color});
    MeshDraw segment;
    segment.shape = MeshKind::Box;
    for (const LineDraw& line : list.lines)
        for (size_t i = 0; i + 1 < line.points.size(); ++i) {
            const Mat4 model = SegmentMatrix(line.points[i], line.points[i + 1], line.width);
            if (model[3][3] != 0.0f)
                placed.push_back({&segment, model, line.color});
        }
    m.litVertices.clear();
    m.litIndices.clear();
    m.depthVertices.clear();
    m.depthIndices.clear();
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    const Mat4 viewProj = view.projection * view.view;
    const Vec4 planes[6] = {
        glm::row(viewProj, 3) + glm::row(viewProj, 0), glm::row(viewProj, 3) - glm::row(viewProj, 0),
        glm::row(viewProj, 3) + glm::row(viewProj, 1), glm::row(viewProj, 3) - glm::row(viewProj, 1),
        glm::row(viewProj, 3) + glm::row(viewProj, 2), glm::row(viewProj, 3) - glm::row(viewProj, 2)};
    // Pixels per world unit at distance 1 along the view.
    const float pixelsPerUnit = std::abs(view.projection[1][1]) * static_cast<float>(vp.height) * 0.5f;
    for (const Placed& p : placed) {
        const MeshData* mesh = m.MeshFor(*p.draw, false);
        if (!mesh)
            continue;
        const float scale = std::max(
            {glm::length(Vec3(p.model[0])), glm::length(Vec3(p.model[1])), glm::length(Vec3(p.model[2]))});
        const float radius =
            (mesh->boundingRadius >= 0.0f ? mesh->boundingRadius : MeasureRadius(*mesh)) * scale;
        const Vec4 centre = p.model[3];
        bool visible = true;
        for (const Vec4& plane : planes)
            visible = visible && glm::dot(plane, centre) >= -radius * glm::length(Vec3(plane));
        // Round shapes that come out small on screen are drawn with fewer triangles.
        const float distance = glm::length(Vec3(centre) - view.eye);
        if (visible && p.draw->shape != MeshKind::Asset && radius * pixelsPerUnit < kCoarsePixels * distance)
            mesh = m.MeshFor(*p.draw, true);
        _stats.meshDraws += visible ? 1 : 0;
        const bool mirrored = glm::determinant(glm::mat3(p.model)) < 0.0f;
        if (visible) {
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(p.model)));
            const uint8_t rgba[4] = {byte(p.color.r), byte(p.color.g), byte(p.color.b), byte(p.color.a)};
            uint32_t base = static_cast<uint32_t>(m.litVertices.size());
            for (const MeshVertex& v : mesh->vertices) {
                LitVertex out{Vec3(p.model * Vec4(v.position, 1.0f)),
                              normalMatrix * v.normal,
                              {rgba[0], rgba[1], rgba[2], rgba[3]}};
                m.litVertices.push_back(out);
            }
            // A mirroring placement turns the triangles over: their corners go in reverse to stay front
            // faces.
            AppendIndices(m.litIndices, mesh->indices, base, mirrored);
        }
        if (!p.draw->castsShadow)
            continue;
        const MeshData* coarse = m.MeshFor(*p.draw, true);
        const uint32_t depthBase = static_cast<uint32_t>(m.depthVertices.size());
        for (const MeshVertex& v : coarse->vertices)
            m.depthVertices.push_back(Vec3(p.model * Vec4(v.position, 1.0f)));
        AppendIndices(m.depthIndices, coarse->indices, depthBase, mirrored);
    }

    const LightSetup light =
        list.hasLight ? list.light : LightSetup{Vec3(0, -1, 0), Color::Black(), 0.0f, Color(1, 1, 1, 1)};
    const Mat4 lightVp = LightViewProjection(view, light.direction);
    const bool shadows = list.hasLight && light.intensity > 0.0f && !m.depthIndices.empty();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    // The world-to-screen chain keeps the frame's handedness, so faces turning counter-clockwise seen from
    // outside show clockwise on screen.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // The shadow map is drawn again only when the casters or the light's view changed since the last frame.
    const bool shadowsChanged = shadows != m.shadowsDrawn || lightVp != m.shadowLightVp ||
                                m.depthVertices != m.shadowVertices || m.depthIndices != m.shadowIndices;
    if (shadowsChanged) {
        glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        if (shadows) {
            glUseProgram(m.depthProgram);
            glUniformMatrix4fv(glGetUniformLocation(m.depthProgram, "uLightViewProj"), 1, GL_FALSE,
                               &lightVp[0][0]);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 2.0f);
            Impl::DrawStream(m.depth, m.depthVertices, m.depthIndices);
            ++_stats.drawCalls;
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        m.shadowsDrawn = shadows;
        m.shadowLightVp = lightVp;
        m.shadowVertices.swap(m.depthVertices);
        m.shadowIndices.swap(m.depthIndices);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(vp.x, vp.y, vp.width, vp.height);

    if (!m.litIndices.empty()) {
        glUseProgram(m.meshProgram);
        const GLuint p = m.meshProgram;
        glUniformMatrix4fv(glGetUniformLocation(p, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        glUniformMatrix4fv(glGetUniformLocation(p, "uLightViewProj"), 1, GL_FALSE, &lightVp[0][0]);
        const Vec3 lc = Vec3(light.color.r, light.color.g, light.color.b) * light.intensity;
        const Vec3 dir = glm::length(light.direction) > 1e-6f ? light.direction : Vec3(0, -1, 0);
        glUniform3f(glGetUniformLocation(p, "uLightDir"), dir.x, dir.y, dir.z);
        glUniform3f(glGetUniformLocation(p, "uLightColor"), lc.x, lc.y, lc.z);
        glUniform3f(glGetUniformLocation(p, "uAmbient"), light.ambient.r, light.ambient.g, light.ambient.b);
        glUniform3f(glGetUniformLocation(p, "uEye"), view.eye.x, view.eye.y, view.eye.z);
        glUniform1i(glGetUniformLocation(p, "uFog"), view.fog ? 1 : 0);
        glUniform3f(glGetUniformLocation(p, "uFogColor"), view.fogColor.r, view.fogColor.g, view.fogColor.b);
        glUniform2f(glGetUniformLocation(p, "uFogRange"), view.fogStart, view.fogEnd);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m.shadowTex);
        glUniform1i(glGetUniformLocation(p, "uShadow"), 0);
        Impl::DrawStream(m.lit, m.litVertices, m.litIndices);
        ++_stats.drawCalls;
    }

    // Particles over the meshes: hidden behind them, blended by their alpha, writing no depth.
    if (!list.particles.empty()) {
        m.particleVertices.clear();
        m.particleIndices.clear();
        // The camera's right and up in the world: the rows of the view matrix.
        const Vec3 right = glm::normalize(Vec3(glm::row(view.view, 0)));
        const Vec3 up = glm::normalize(Vec3(glm::row(view.view, 1)));
        for (const ParticleDraw& p : list.particles) {
            const float half = p.size * 0.5f;
            const uint8_t rgba[4] = {byte(p.color.r), byte(p.color.g), byte(p.color.b), byte(p.color.a)};
            const auto base = static_cast<uint32_t>(m.particleVertices.size());
            for (const Vec2 c : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)})
                m.particleVertices.push_back({p.position + (right * c.x + up * c.y) * half,
                                              c.x,
                                              c.y,
                                              {rgba[0], rgba[1], rgba[2], rgba[3]}});
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                m.particleIndices.push_back(base + i);
        }
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(m.particleProgram);
        glUniformMatrix4fv(glGetUniformLocation(m.particleProgram, "uViewProj"), 1, GL_FALSE,
                           &viewProj[0][0]);
        Impl::DrawStream(m.particles, m.particleVertices, m.particleIndices);
        ++_stats.drawCalls;
        _stats.particles = static_cast<int>(list.particles.size());
    }

    // The user interface, in list order, batched while the sprite stays the same (text reads the font atlas
    // from its own texture unit).
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m.uiProgram);
    glUniform2f(glGetUniformLocation(m.uiProgram, "uCanvas"), kCanvasWidth, kCanvasHeight);
    glUniform1i(glGetUniformLocation(m.uiProgram, "uTex"), 0);
    glUniform1i(glGetUniformLocation(m.uiProgram, "uFont"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m.fontTex ? m.fontTex : m.whiteTex);
    glBindVertexArray(m.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.uiVbo);
    std::vector<std::pair<GLuint, size_t>> batches; // texture, first vertex
    m.uiVertices.clear();
    auto useTexture = [&](GLuint tex) {
        if (batches.empty() || batches.back().first != tex)
            batches.push_back({tex, m.uiVertices.size()});
    };
    for (const UiItem& item : list.ui) {
        ++_stats.uiItems;
        if (item.kind == UiItem::Kind::Quad) {
            const UiQuad& q = item.quad;
            if (q.rect.Width() <= 0 || q.rect.Height() <= 0 || q.fill <= 0.0f)
                continue;
            const GLuint tex = q.sprite.empty() ? 0 : m.Sprite(q.sprite);
            if (tex || batches.empty())
                useTexture(tex ? tex : m.whiteTex);
            PushQuad(m.uiVertices, q.rect, {0, 0}, {1, 1}, q.color, std::max(0.0f, q.cornerRadius),
                     std::min(1.0f, q.fill), tex ? 1.0f : 0.0f, q.clip);
        } else if (m.fontTex) {
            const auto glyphs = _font.Layout(item.text);
            if (glyphs.empty())
                continue;
            if (batches.empty())
                useTexture(m.whiteTex);
            for (const GlyphQuad& g : glyphs) {
                // Atlas rows run top first, like the glyph boxes: flip v so the glyph stands upright.
                PushQuad(m.uiVertices, g.rect, {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, g.color, 0.0f,
                         1.0f, 2.0f, item.text.clip);
                ++_stats.glyphs;
            }
        }
    }
    if (!m.uiVertices.empty()) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.uiVertices.size() * sizeof(UiVertex)),
                     m.uiVertices.data(), GL_STREAM_DRAW);
        for (size_t b = 0; b < batches.size(); ++b) {
            const size_t first = batches[b].second;
            const size_t last = b + 1 < batches.size() ? batches[b + 1].second : m.uiVertices.size();
            if (last == first)
                continue;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, batches[b].first);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(last - first));
            ++_stats.drawCalls;
        }
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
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
