#include "engine/platform/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <atomic>
#include <csignal>
#include <optional>

#include "engine/platform/driver_allocations.h"

#include "engine/ui/rect.h"

namespace engine {

namespace {

int g_videoUsers = 0;
// The video subsystem a probe found a display with stays started for the window that follows, which takes it
// over: starting it again costs as much as the first time.
bool g_probeHolds = false;

// What the X handlers know: the loss, and the connection and window they watch.
std::atomic<bool> g_displayLost{false};

#if defined(SDL_VIDEO_DRIVER_X11)
::Display* g_xDisplay = nullptr;
::Window g_xWindow = 0;
XErrorHandler g_previousErrorHandler = nullptr;
XIOErrorHandler g_previousIOErrorHandler = nullptr;

// A request on our window that the server refused because the window is gone (another client destroyed it)
// is the loss of the display; any other error goes where it went before.
int OnXError(::Display* display, XErrorEvent* error) {
    if (display == g_xDisplay && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        g_displayLost = true;
        return 0;
    }
    return g_previousErrorHandler ? g_previousErrorHandler(display, error) : 0;
}

// A broken connection: the X library calls this, then the exit handler, which returns instead of ending the
// process, and from then on every call on the connection returns at once.
int OnXIOError(::Display* display) {
    if (display == g_xDisplay)
        g_displayLost = true;
    return 0;
}

void OnXIOErrorExit(::Display* display, void*) {
    if (display == g_xDisplay)
        g_displayLost = true;
}

void WatchDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    g_xDisplay = info.info.x11.display;
    g_xWindow = info.info.x11.window;
    g_previousErrorHandler = XSetErrorHandler(OnXError);
    g_previousIOErrorHandler = XSetIOErrorHandler(OnXIOError);
    XSetIOErrorExitHandler(g_xDisplay, OnXIOErrorExit, nullptr);
    // A write to a connection the server closed is an error the X library reports, not a signal that ends
    // the process.
    if (const auto previous = std::signal(SIGPIPE, SIG_IGN); previous != SIG_DFL)
        std::signal(SIGPIPE, previous);
}

void UnwatchDisplay() {
    if (!g_xDisplay)
        return;
    XSetErrorHandler(g_previousErrorHandler);
    XSetIOErrorHandler(g_previousIOErrorHandler);
    g_xDisplay = nullptr;
    g_xWindow = 0;
}
#else
void WatchDisplay(SDL_Window*) {}
void UnwatchDisplay() {}
#endif

bool StartVideo(std::string& why) {
    const gfx::DriverAllocations driver;
#if !defined(__EMSCRIPTEN__)
    // Only the drivers that put a window on a screen: when the display cannot be reached SDL would
    // otherwise go on to its offscreen driver and the game would play in a window nobody sees. A driver
    // named in SDL_VIDEODRIVER still wins over this.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,KMSDRM");
#endif
    if (g_videoUsers == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return false;
    }
    ++g_videoUsers;
    return true;
}

void StopVideo() {
    if (g_videoUsers > 0 && --g_videoUsers == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit(); // lets SDL release what it holds of the system's services
    }
}

// The size the window system really gave the window, when it can say. Full screen asked for without a
// window manager leaves the window as it was while SDL takes the display's size for it.
bool SystemSize(SDL_Window* window, int& width, int& height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (g_displayLost)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0) {
            width = attributes.width;
            height = attributes.height;
            return true;
        }
    }
#else
    (void)window;
    (void)width;
    (void)height;
#endif
    return false;
}

} // namespace

Window::~Window() {
    Close();
}

bool Window::DisplayLost() const {
    return _window && g_displayLost;
}

void Window::ResetDisplayLost() {
    g_displayLost = false;
}

bool Window::DisplayAvailable(std::string& why) {
    if (!StartVideo(why))
        return false;
    const bool any = SDL_GetNumVideoDisplays() > 0;
    if (!any)
        why = "no video display";
    if (!any || g_probeHolds)
        StopVideo();
    else
        g_probeHolds = true;
    return any;
}

bool Window::Open(const WindowConfig& config, std::string& error) {
    Close();
    _framesShown = 0;
    _realKnown = false;
    const gfx::DriverAllocations driver;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!StartVideo(error))
        return false;
    if (g_probeHolds) {
        g_probeHolds = false;
        StopVideo(); // this window's start holds it now
    }
#if defined(__EMSCRIPTEN__)
    // The browser's WebGL 2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
    // On X11 the context comes through GLX: through EGL software OpenGL makes it about 20 ms sooner, but a
    // frame of the largest level at 1080x1920 then takes 22-26 ms to draw and show instead of 12.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
#endif
    _window =
        SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                         config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
    } else if (!(_context = SDL_GL_CreateContext(_window))) {
        error = std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    if (!_context) {
        StopVideo();
        return false;
    }
    SDL_GL_MakeCurrent(_window, _context);
    SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
    _closeRequested = false;
    _minimised = false;
    g_displayLost = false;
    WatchDisplay(_window);
    return true;
}

void Window::Close() {
    if (!_window)
        return;
    if (g_displayLost) {
        // Nothing is asked of a display that is gone: the window, its context and the video subsystem stay
        // as they are until the process ends.
        _context = nullptr;
        _window = nullptr;
        _touchIds.clear();
        --g_videoUsers;
        return;
    }
    UnwatchDisplay();
    SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    _context = nullptr;
    _window = nullptr;
    _touchIds.clear();
    StopVideo();
}

std::string Window::KeyName(int sdlKeycode) {
    const char* name = SDL_GetKeyName(static_cast<SDL_Keycode>(sdlKeycode));
    return name ? name : "";
}

namespace {

// What a window event changes: a close asked for, the window minimised or back, its size.
struct WindowChange {
    bool close = false;
    std::optional<bool> minimised;
    bool resized = false;
};

WindowChange ChangeOf(const SDL_WindowEvent& e) {
    WindowChange change;
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        change.close = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        change.resized = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        change.minimised = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
        change.minimised = false;
        break;
    default:
        break;
    }
    return change;
}

// The pointer id of a finger (1 and up), given to it when it goes down: the lowest id no finger holds. 0 for
// a finger that went down before the window saw it.
int FingerPointer(std::map<long long, int>& touchIds, const SDL_TouchFingerEvent& finger) {
    const long long fingerId = static_cast<long long>(finger.fingerId);
    if (auto it = touchIds.find(fingerId); it != touchIds.end())
        return it->second;
    if (finger.type != SDL_FINGERDOWN)
        return 0;
    int id = 1;
    for (auto used = touchIds.begin(); used != touchIds.end();)
        if (used->second == id) {
            ++id;
            used = touchIds.begin();
        } else {
            ++used;
        }
    touchIds.emplace(fingerId, id);
    return id;
}

} // namespace

void Window::PumpEvents(const std::function<void(const InputEvent&)>& sink) {
    if (!_window || g_displayLost)
        return;
    int w = 0, h = 0;
    Size(w, h);
    auto emit = [&](InputEventKind kind, int id, float x, float y) {
        InputEvent e;
        e.kind = kind;
        e.pointerId = id;
        e.position = ui::WindowToCanvas({x, y}, w, h);
        sink(e);
    };
    SDL_Event ev;
    while (!g_displayLost && SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT:
            _closeRequested = true;
            break;
        case SDL_WINDOWEVENT: {
            _realKnown = false;
            const WindowChange change = ChangeOf(ev.window);
            _closeRequested = _closeRequested || change.close;
            if (change.minimised)
                _minimised = *change.minimised;
            if (change.resized)
                Size(w, h);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                emit(ev.type == SDL_MOUSEBUTTONDOWN ? InputEventKind::PointerDown : InputEventKind::PointerUp,
                     0, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which != SDL_TOUCH_MOUSEID)
                emit(InputEventKind::PointerMove, 0, static_cast<float>(ev.motion.x),
                     static_cast<float>(ev.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int id = FingerPointer(_touchIds, ev.tfinger);
            if (id == 0)
                break;
            const InputEventKind kind = ev.type == SDL_FINGERDOWN ? InputEventKind::PointerDown
                                        : ev.type == SDL_FINGERUP ? InputEventKind::PointerUp
                                                                  : InputEventKind::PointerMove;
            emit(kind, id, ev.tfinger.x * static_cast<float>(w), ev.tfinger.y * static_cast<float>(h));
            if (ev.type == SDL_FINGERUP)
                _touchIds.erase(static_cast<long long>(ev.tfinger.fingerId));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            PumpKey(ev.key, sink);
            break;
        default:
            break;
        }
    }
}

// A key pressed or let go (its repeats are not events); F11 and Alt+Return also switch full screen.
void Window::PumpKey(const SDL_KeyboardEvent& key, const std::function<void(const InputEvent&)>& sink) {
    if (key.repeat)
        return;
    const SDL_Keycode sym = key.keysym.sym;
    if (key.type == SDL_KEYDOWN &&
        (sym == SDLK_F11 || (sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0)))
        ToggleFullscreen();
    InputEvent e;
    e.kind = key.type == SDL_KEYDOWN ? InputEventKind::KeyDown : InputEventKind::KeyUp;
    e.key = KeyName(sym);
    if (!e.key.empty())
        sink(e);
}

void Window::ToggleFullscreen() {
    if (!_window || g_displayLost)
        return;
    _fullscreen = !_fullscreen;
    _realKnown = false;
    SDL_SetWindowFullscreen(_window, _fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::Swap() {
    const gfx::DriverAllocations driver;
    if (_window && !g_displayLost) {
        SDL_GL_SwapWindow(_window);
        ++_framesShown;
    }
}

bool Window::RealSize(int& width, int& height) const {
    int sdlWidth = 0, sdlHeight = 0;
    SDL_GetWindowSize(_window, &sdlWidth, &sdlHeight);
    // While SDL's size is the real one, any change of the real one comes as a window event; while the two
    // differ (full screen asked for and refused, or not yet given), the server is asked each time.
    if (!_realKnown || sdlWidth != _realWidth || sdlHeight != _realHeight)
        _realKnown = SystemSize(_window, _realWidth, _realHeight);
    width = _realWidth;
    height = _realHeight;
    return _realKnown;
}

void Window::Size(int& width, int& height) const {
    width = height = 0;
    if (_window && !RealSize(width, height))
        SDL_GetWindowSize(_window, &width, &height);
}

void Window::FramebufferSize(int& width, int& height) const {
    width = height = 0;
    if (!_window)
        return;
    int sdlWidth = 0, sdlHeight = 0, realWidth = 0, realHeight = 0;
    SDL_GetWindowSize(_window, &sdlWidth, &sdlHeight);
    SDL_GL_GetDrawableSize(_window, &width, &height);
    // The drawable is the real window at SDL's pixels per window unit (more than one on a dense display).
    if (RealSize(realWidth, realHeight) && sdlWidth > 0 && sdlHeight > 0 &&
        (realWidth != sdlWidth || realHeight != sdlHeight)) {
        width = realWidth * width / sdlWidth;
        height = realHeight * height / sdlHeight;
    }
}

float Window::Dpi() const {
    float ddpi = 0.0f;
    if (!_window || SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(_window), &ddpi, nullptr, nullptr) != 0)
        return 0.0f;
    return ddpi;
}

int Window::NativeWidth() const {
    SDL_DisplayMode mode;
    if (!_window || SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(_window), &mode) != 0)
        return 0;
    return mode.w;
}

} // namespace engine
