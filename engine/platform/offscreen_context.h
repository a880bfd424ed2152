#pragma once
// An OpenGL 3.3 core context that needs no display: Mesa's software rasteriser through EGL, drawing into a
// pixel buffer that stands for the window's default framebuffer. A headless run that takes screenshots draws
// through it the same picture a window would show; so do the tests that look at the picture.

#include <string>

namespace engine {

class OffscreenContext {
public:
    OffscreenContext() = default;
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Makes the context with a `width` by `height` buffer and makes it current. False with `error` on
    // failure (nothing stays open).
    bool Open(int width, int height, std::string& error);
    bool IsOpen() const { return _context != nullptr; }
    void Close();

    // A buffer of another size, current at once; its pixels start undefined. False with `error` on failure
    // (the old buffer stays).
    bool Resize(int width, int height, std::string& error);
    // Makes the context current on this thread again (another may have been made current since).
    void MakeCurrent();
    void Size(int& width, int& height) const {
        width = _width;
        height = _height;
    }

private:
    void* _display = nullptr; // EGLDisplay
    void* _config = nullptr;  // EGLConfig
    void* _context = nullptr; // EGLContext
    void* _surface = nullptr; // EGLSurface (a pixel buffer)
    int _width = 0;
    int _height = 0;
};

} // namespace engine
