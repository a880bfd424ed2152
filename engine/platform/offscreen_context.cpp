/*
 * Draws desktop OpenGL into a pixel buffer through EGL, with no window. Open picks a display,
 * starts EGL, chooses a configuration and makes the context, then leaves the buffer to Resize,
 * which also makes it current. Each step needs what the one before it left. The display is kept
 * once EGL has started on it, and that is what tells Close there is something to release, so a
 * later step that fails undoes everything through Close.
 */
#include "engine/platform/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

#include "engine/platform/driver_allocations.h"

namespace engine {

namespace {

// The software device when EGL lists one (the same rasteriser on every machine, with or without a GPU), or
// else the display that needs no window system.
EGLDisplay SoftwareDisplay() {
    // Asked without a display, this lists what EGL itself supports; it gives null where such a
    // query is unknown, which the helper below takes as no extension.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto has = [](const char* list, const char* name) { return list && std::strstr(list, name) != nullptr; };
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    if (has(client, "EGL_EXT_platform_device")) {
        auto queryDevices =
            reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
        auto queryDeviceString =
            reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
        EGLDeviceEXT devices[16];
        EGLint count = 0;
        // At most 16 devices are looked at; a failed query or a missing entry point falls through
        // to the surfaceless display.
        if (queryDevices && queryDeviceString && queryDevices(16, devices, &count))
            for (EGLint i = 0; i < count; ++i)
                if (has(queryDeviceString(devices[i], EGL_EXTENSIONS), "EGL_MESA_device_software"))
                    return getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
    }
    if (has(client, "EGL_MESA_platform_surfaceless"))
        return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    return EGL_NO_DISPLAY;
}

// eglGetError tells of the latest EGL call on this thread, so this must run before any other EGL
// call, clean-up included. A failed allocation reads as "(EGL error 0x3003)".
std::string EglError(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

} // namespace

OffscreenContext::~OffscreenContext() {
    Close();
}

bool OffscreenContext::Open(int width, int height, std::string& error) {
    Close();
    const gfx::DriverAllocations driver;
    EGLDisplay display = SoftwareDisplay();
    if (display == EGL_NO_DISPLAY) {
        error =
            "no offscreen OpenGL: EGL offers neither a software device nor a display without a window system";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = EglError("cannot start EGL for offscreen drawing");
        return false;
    }
    // From here on a failure must go through Close; before it, nothing is held.
    _display = display;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // A search that matches nothing still succeeds, with a count of 0, so both are checked.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) {
        error = EglError("no EGL configuration draws OpenGL into a pixel buffer");
        Close();
        return false;
    }
    _config = config;
    // eglCreateContext makes a context for the API bound on this thread, which is OpenGL ES unless
    // told otherwise.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = EglError("EGL offers no desktop OpenGL");
        Close();
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    _context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (!_context) {
        error = EglError("cannot make an offscreen OpenGL 3.3 core context");
        Close();
        return false;
    }
    if (!Resize(width, height, error)) {
        Close();
        return false;
    }
    return true;
}

bool OffscreenContext::Resize(int width, int height, std::string& error) {
    if (!_context) {
        error = "no offscreen context";
        return false;
    }
    if (width <= 0 || height <= 0) {
        error = "an offscreen picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
        return false;
    }
    const gfx::DriverAllocations driver;
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(_display, _config, attributes);
    // The new buffer is made current before the old one is destroyed, so a failure here can go
    // back to the old one.
    if (surface == EGL_NO_SURFACE || !eglMakeCurrent(_display, surface, surface, _context)) {
        // Composed first, since the calls below would replace the error code.
        error = EglError(("cannot make an offscreen picture of " + std::to_string(width) + "x" +
                          std::to_string(height) + " pixels")
                             .c_str());
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(_display, surface);
        // Null when Open makes the first buffer: there is then no old one to return to.
        if (_surface)
            eglMakeCurrent(_display, _surface, _surface, _context);
        return false;
    }
    // The new buffer has taken its place as the current one, so it can go.
    if (_surface)
        eglDestroySurface(_display, _surface);
    _surface = surface;
    _width = width;
    _height = height;
    return true;
}

void OffscreenContext::MakeCurrent() {
    if (_context && eglGetCurrentContext() != _context)
        eglMakeCurrent(_display, _surface, _surface, _context);
}

void OffscreenContext::Close() {
    if (!_display)
        return;
    const gfx::DriverAllocations driver;
    // Released first, because EGL puts off destroying a surface or context that is still current
    // on a thread.
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (_surface)
        eglDestroySurface(_display, _surface);
    if (_context)
        eglDestroyContext(_display, _context);
    eglTerminate(_display);
    eglReleaseThread();
    // Null again, so that a second Close, as from the destructor, returns at once and IsOpen gives
    // false.
    _display = _config = _context = _surface = nullptr;
    _width = _height = 0;
}

} // namespace engine
