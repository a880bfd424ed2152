#include "engine/gfx/render_subsystem.h"

#include <algorithm>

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
    _renderer.reset(); // its GL objects go while the context still exists
    _window.Close();
}

bool RenderSubsystem::Open(const WindowConfig& config, std::string& error) {
    if (!_window.Open(config, error))
        return false;
    _renderer = std::make_unique<Renderer>();
    _renderer->SetSpriteSource(
        [this](const std::string& name) { return _runtime.GetAssets().Load<SpriteAsset>(name); });
    if (!_renderer->Init(_runtime.Config().assetsDir, error)) {
        _renderer.reset();
        _window.Close();
        return false;
    }
    PublishScreen();
    return true;
}

void RenderSubsystem::FrameStart() {
    if (!_window.IsOpen())
        return;
    _window.PumpEvents([this](const InputEvent& e) {
        if (_inputSink)
            _inputSink(e);
    });
    if (_window.CloseRequested())
        _runtime.RequestQuit();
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
    if (!_renderer)
        return;
    _list.Clear();
    _worldDrawer.Fill(_runtime.GetWorld(), _runtime.GetAssets(), _list);
    for (const auto& source : _sources)
        source(_list);
    int w = 0, h = 0;
    _window.FramebufferSize(w, h);
    _renderer->Render(_list, w, h);
    while (_nextShot < _shotTimes.size() && _runtime.GetTime().unscaledTime + 1e-9 >= _shotTimes[_nextShot]) {
        const auto file =
            _shotTimes.size() == 1 ? _shotFile : NumberedFile(_shotFile, static_cast<int>(_nextShot) + 1);
        if (WritePng(file, w, h, _renderer->ReadPixels(w, h)))
            ++_written;
        else
            ++_failed;
        ++_nextShot;
    }
    _window.Swap();
}

bool RenderSubsystem::CaptureNow(const std::filesystem::path& file) {
    if (!_renderer)
        return false;
    int w = 0, h = 0;
    _window.FramebufferSize(w, h);
    _renderer->Render(_list, w, h);
    const bool ok = WritePng(file, w, h, _renderer->ReadPixels(w, h));
    (ok ? _written : _failed) += 1;
    return ok;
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
    _window.FramebufferSize(w, h);
    const RenderStats& s = _renderer->Stats();
    report["render"] = {{"framebuffer", {w, h}},  {"objects", s.meshDraws}, {"draw_calls", s.drawCalls},
                        {"ui_items", s.uiItems},  {"glyphs", s.glyphs},     {"particles", s.particles},
                        {"screenshots", _written}};
}

} // namespace engine::gfx
