#include "engine/gfx/render_subsystem.h"

#include <algorithm>
#include <chrono>

#include "engine/diag/log.h"
#include "engine/gfx/sprite.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"

namespace engine::gfx {

RenderSubsystem::RenderSubsystem(Runtime& runtime) : _runtime(runtime) {
    _inputSink = [&runtime](const InputEvent& e) {
        if (auto* input = runtime.GetSubsystem<InputSystem>())
            input->Push(e);
    };
}

RenderSubsystem::~RenderSubsystem() {
    if (_window.DisplayLost() && _renderer)
        _renderer->Abandon(); // its GL objects belong to a context that no longer answers
    _offscreen.MakeCurrent();
    _renderer.reset(); // its GL objects go while the context still exists
    _window.Close();
    _offscreen.Close();
}

bool RenderSubsystem::Open(const WindowConfig& config, std::string& error) {
    if (!_window.Open(config, error))
        return false;
    if (!StartRenderer(error)) {
        _window.Close();
        return false;
    }
    PublishScreen();
    return true;
}

bool RenderSubsystem::OpenOffscreen(std::string& error) {
    if (!_offscreen.Open(Screen::Width(), Screen::Height(), error))
        return false;
    if (!StartRenderer(error)) {
        _offscreen.Close();
        return false;
    }
    return true;
}

bool RenderSubsystem::StartRenderer(std::string& error) {
    _renderer = std::make_unique<Renderer>();
    _renderer->SetSpriteSource(
        [this](const std::string& name) { return _runtime.GetAssets().Load<SpriteAsset>(name); });
    if (_renderer->Init(_runtime.Config().assetsDir, error)) {
        std::string settingError;
        _sceneScale = SceneScale::FromSettings(_runtime.GetSettings(), settingError);
        if (!settingError.empty())
            Log::Error(settingError);
        _renderer->SetSceneScale(_sceneScale.Scale());
        return true;
    }
    _renderer.reset();
    return false;
}

bool RenderSubsystem::DrawableSize(int& width, int& height) {
    if (_window.IsOpen()) {
        _window.FramebufferSize(width, height);
        return true;
    }
    // The offscreen picture follows the reported screen.
    _offscreen.MakeCurrent();
    _offscreen.Size(width, height);
    if (width == Screen::Width() && height == Screen::Height())
        return true;
    std::string error;
    if (_offscreen.Resize(Screen::Width(), Screen::Height(), error)) {
        _offscreen.Size(width, height);
        return true;
    }
    Log::Error("Offscreen drawing: " + error);
    return width > 0 && height > 0;
}

void RenderSubsystem::FillList() {
    _list.Clear();
    _worldDrawer.Fill(_runtime.GetWorld(), _runtime.GetAssets(), _list);
    for (const auto& source : _sources)
        source(_list);
}

void RenderSubsystem::FrameStart() {
    if (!_window.IsOpen()) // offscreen, the screen is the one the headless platform reports
        return;
    _window.PumpEvents([this](const InputEvent& e) {
        if (_inputSink)
            _inputSink(e);
    });
    if (_window.DisplayLost()) {
        _runtime.SetPaused(false);
        _runtime.RequestQuit();
        return;
    }
    if (_window.CloseRequested())
        _runtime.RequestQuit();
    _runtime.SetPaused(_window.Minimised());
    PublishScreen();
}

void RenderSubsystem::PublishScreen() {
    // The screen is the window as it is now (a resize shows from the frame that saw it) on its display.
    ScreenInfo screen = Screen::Info();
    _window.FramebufferSize(screen.width, screen.height);
    if (const int native = _window.NativeWidth(); native > 0)
        screen.nativeWidth = native;
    screen.dpi = _window.Dpi();
    Screen::Set(screen);
}

void RenderSubsystem::ScheduleScreenshots(const std::filesystem::path& file, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    _shotFile = file;
    _shotTimes = std::move(times);
    _nextShot = 0;
}

std::filesystem::path RenderSubsystem::NumberedFile(const std::filesystem::path& file, int number) {
    std::filesystem::path out = file.parent_path() / file.stem();
    out += "_" + std::to_string(number);
    out += file.has_extension() ? file.extension().string() : std::string(".png");
    return out;
}

void RenderSubsystem::Draw() {
    if (!_renderer || _window.DisplayLost())
        return;
    auto due = [this] {
        return _nextShot < _shotTimes.size() &&
               _runtime.GetTime().unscaledTime + 1e-9 >= _shotTimes[_nextShot];
    };
    // Offscreen, no one sees a frame that is not kept: only those are drawn.
    if (!_window.IsOpen() && !due())
        return;
    Trace& trace = _runtime.GetTrace();
    {
        const TraceSpan span(trace, "draw list", "drawing");
        FillList();
    }
    int w = 0, h = 0;
    if (!DrawableSize(w, h))
        return;
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    {
        const TraceSpan span(trace, "placing and shadow map", "drawing");
        _renderer->Prepare(_list, w, h);
    }
    if (_swapPending) {
        const TraceSpan span(trace, "showing the last frame", "drawing");
        _window.Swap();
        _swapPending = false;
    }
    {
        const TraceSpan span(trace, "draw calls", "drawing");
        _renderer->Render(_list, w, h);
    }
    auto drawn = Clock::now() - started;
    while (due()) {
        const auto file =
            _shotTimes.size() == 1 ? _shotFile : NumberedFile(_shotFile, static_cast<int>(_nextShot) + 1);
        if (WritePng(file, w, h, _renderer->ReadPixels(w, h)))
            ++_written;
        else
            ++_failed;
        ++_nextShot;
    }
    if (!_window.IsOpen())
        return;
    const auto shown = Clock::now();
    // The first frame of a scene just loaded is shown at once (the start-up's time ends when it shows).
    const size_t loads = _runtime.GetScenes().LoadHistory().size();
    if (loads != _scenesLoaded) {
        _window.Swap();
    } else {
        const TraceSpan span(trace, "flush", "drawing");
        _renderer->Flush();
        _swapPending = true;
    }
    _scenesLoaded = loads;
    drawn += Clock::now() - shown;
    // In a window, the time the frame took to draw and show (screenshots apart) sets the size at which the
    // next frames draw the scene.
    _renderer->SetSceneScale(_sceneScale.Observe(std::chrono::duration<double, std::milli>(drawn).count()));
}

bool RenderSubsystem::CaptureNow(const std::filesystem::path& file) {
    if (!_renderer)
        return false;
    if (_window.DisplayLost()) {
        ++_failed;
        return false;
    }
    if (!_window.IsOpen())
        FillList(); // offscreen, the last frame may not have been drawn
    int w = 0, h = 0;
    bool ok = DrawableSize(w, h);
    if (ok) {
        _renderer->Render(_list, w, h);
        ok = WritePng(file, w, h, _renderer->ReadPixels(w, h));
    }
    (ok ? _written : _failed) += 1;
    return ok;
}

Image RenderSubsystem::DrawNow(const std::function<void(DrawList&)>& edit) {
    Image image;
    if (!_renderer || _window.DisplayLost())
        return image;
    FillList();
    if (edit)
        edit(_list);
    if (!DrawableSize(image.width, image.height))
        return {};
    _renderer->Render(_list, image.width, image.height);
    image.rgba = _renderer->ReadPixels(image.width, image.height);
    return image;
}

void RenderSubsystem::CapturePendingNow() {
    for (; _renderer && _nextShot < _shotTimes.size(); ++_nextShot)
        CaptureNow(_shotTimes.size() == 1 ? _shotFile
                                          : NumberedFile(_shotFile, static_cast<int>(_nextShot) + 1));
}

void RenderSubsystem::Report(Json& report) {
    if (!_renderer)
        return;
    int w = 0, h = 0;
    DrawableSize(w, h);
    const RenderStats& s = _renderer->Stats();
    report["render"] = {{"framebuffer", {w, h}},   {"objects", s.meshDraws},     {"draw_calls", s.drawCalls},
                        {"ui_items", s.uiItems},   {"glyphs", s.glyphs},         {"particles", s.particles},
                        {"screenshots", _written}, {"scene_scale", s.sceneScale}};
}

} // namespace engine::gfx
