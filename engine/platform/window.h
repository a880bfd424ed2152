#pragma once
// The SDL window with its OpenGL 3.3 core context, and the event pump that turns mouse, touch and key events
// into engine input events in canvas pixels.
//
// The display can go away under a running window: another client destroys the window, or the connection to
// the X server breaks. Either one is DisplayLost, and from then on the window makes no call to the window
// system or to OpenGL (closing it leaves what it held to the end of the process), so the run can end in
// order instead of the X library ending the process.

#include <functional>
#include <map>
#include <string>

#include "engine/core/input_events.h"

struct SDL_Window;
struct SDL_KeyboardEvent;

namespace engine {

struct WindowConfig {
    int width = 540;
    int height = 960;
    std::string title = "formhand";
    bool vsync = true;
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether a display can be reached at all (SDL's video start-up succeeds); `why` says why not. When one
    // can, the video subsystem stays started for the next window to open.
    static bool DisplayAvailable(std::string& why);

    // Opens the window and makes its context current. False with `error` on failure.
    bool Open(const WindowConfig& config, std::string& error);
    bool IsOpen() const { return _window != nullptr; }
    void Close();

    // Hands every pending input event to `sink`. Closing the window (or the system's quit) sets
    // CloseRequested; F11 and Alt+Enter switch full screen.
    void PumpEvents(const std::function<void(const InputEvent&)>& sink);
    bool CloseRequested() const { return _closeRequested; }
    // Whether the window is minimised or hidden, as the last pumped events left it.
    bool Minimised() const { return _minimised; }
    // Whether the window or the connection to its display was lost (see the top of this file).
    bool DisplayLost() const;
    // Forgets a loss, so that a window can be opened again (the process-wide flag the X handlers set).
    static void ResetDisplayLost();
    void ToggleFullscreen();
    bool Fullscreen() const { return _fullscreen; }

    void Swap();
    // The frames Swap has shown since the window opened.
    int FramesShown() const { return _framesShown; }
    // Size in window coordinates (events) and in framebuffer pixels (drawing), as the window system has the
    // window now (not as it was asked for: full screen without a window manager leaves the window as it was).
    void Size(int& width, int& height) const;
    void FramebufferSize(int& width, int& height) const;
    // The display's dots per inch, or 0 when unknown; its native width in pixels, or 0 when unknown.
    float Dpi() const;
    int NativeWidth() const;
    // The window SDL holds, for what only the window system can tell (its real size on the X server).
    SDL_Window* SdlWindow() const { return _window; }

    // The name of an SDL key code as input events carry it ("Q", "Space", "Escape", "F11").
    static std::string KeyName(int sdlKeycode);

private:
    void PumpKey(const SDL_KeyboardEvent& key, const std::function<void(const InputEvent&)>& sink);
    bool RealSize(int& width, int& height) const;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _closeRequested = false;
    bool _fullscreen = false;
    bool _minimised = false;
    int _framesShown = 0;
    std::map<long long, int> _touchIds; // SDL finger id -> pointer id (1 and up)
    // The window's size on the X server as last asked (each asking is a round trip to it).
    mutable bool _realKnown = false;
    mutable int _realWidth = 0, _realHeight = 0;
};

} // namespace engine
