#pragma once
// The OpenGL 3.3 core renderer: draws a draw list into the letterboxed game rectangle of the current
// context's default framebuffer. Every call needs that context current; nothing here opens windows.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/draw_list.h"
#include "engine/gfx/text.h"
#include "engine/platform/window_layout.h"

namespace engine::gfx {

class SpriteAsset;

struct RenderStats {
    int meshDraws = 0; // objects drawn
    int drawCalls = 0; // OpenGL draw calls
    int uiItems = 0;
    int glyphs = 0;
    int particles = 0;
    float sceneScale = 1.0f; // the 3D scene's size as drawn, a fraction of the game rectangle's
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Sets up shaders, shapes, the shadow map and the font (from the fonts folder of `assetsDir`, or else the
    // one shipped with the program). False with `error` on failure.
    bool Init(const std::filesystem::path& assetsDir, std::string& error);
    // Where images named by the user interface come from; each is read once.
    void SetSpriteSource(std::function<const SpriteAsset*(const std::string&)> source);
    // Places the meshes of `list` for a frame of this size and draws its shadow map: the share of the Render
    // that follows (with the same list, unchanged, and the same size) that may be done while the driver still
    // finishes the frame before. A Render without it does this itself.
    void Prepare(const DrawList& list, int framebufferWidth, int framebufferHeight);
    void Render(const DrawList& list, int framebufferWidth, int framebufferHeight);
    // The size at which the following frames draw the 3D scene, a fraction (0.25 to 1) of the game
    // rectangle's width and height; the user interface is drawn at full size over it. 1 by default.
    void SetSceneScale(float scale);
    // Forgets its GL objects without deleting them, for when their context is gone with the display: the
    // destructor then makes no GL call.
    void Abandon();
    // The framebuffer as RGBA rows, top row first.
    std::vector<uint8_t> ReadPixels(int width, int height) const;
    // Hands what was drawn to the driver to be finished in the background, without waiting for it.
    void Flush();
    const RenderStats& Stats() const { return _stats; }
    const Font& GetFont() const { return _font; }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    Font _font;
    RenderStats _stats;
};

// A drawn picture: RGBA rows, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Writes RGBA rows (top first) as a PNG; false with the reason logged, naming the file.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba);

} // namespace engine::gfx
