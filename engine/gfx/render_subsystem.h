#pragma once
// The drawing subsystem: owns the window and the renderer, pumps the window's events into the engine's input
// at the start of each frame, and at the end of the frame fills a draw list from the world, draws it and
// takes the screenshots that are due. A frame is shown when the next one is drawn, after that one's meshes
// are placed, so that the driver finishes drawing it while the next frame is played; the first frame of a
// scene just loaded shows at once. A headless run has none, unless it takes screenshots: then it draws
// offscreen at the reported screen's size, only the frames that are kept.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/draw_list.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/scene_scale.h"
#include "engine/gfx/world_draw.h"
#include "engine/platform/offscreen_context.h"
#include "engine/platform/window.h"
#include "engine/runtime.h"

namespace engine::gfx {

class RenderSubsystem final : public Subsystem {
public:
    explicit RenderSubsystem(Runtime& runtime);
    ~RenderSubsystem() override;

    // Opens the window and sets up drawing; false with `error` when either fails (nothing stays open).
    bool Open(const WindowConfig& config, std::string& error);
    // Sets up drawing into an offscreen picture, without a display, at the screen's size (Screen), which it
    // follows from frame to frame; false with `error` when that fails.
    bool OpenOffscreen(std::string& error);
    bool IsOpen() const { return _window.IsOpen() || _offscreen.IsOpen(); }
    bool HasWindow() const { return _window.IsOpen(); }
    // The window or its display went away during the run (see Window): the run ends, and nothing more is
    // drawn.
    bool DisplayLost() const { return _window.DisplayLost(); }

    const char* Name() const override { return "Render"; }
    void FrameStart() override;
    void Draw() override;
    void Report(Json& report) override;

    // Where the window's input events go; by default the engine's input.
    void SetInputSink(std::function<void(const InputEvent&)> sink) { _inputSink = std::move(sink); }
    // Extra fillers of the draw list, run each frame after the world's objects.
    using Source = std::function<void(DrawList&)>;
    void AddSource(Source source) { _sources.push_back(std::move(source)); }

    // PNGs of the window at these unscaled times (the first frame at or after each). One time writes `file`;
    // several write `file` numbered from 1 ("shot_1.png", "shot_2.png"...).
    void ScheduleScreenshots(const std::filesystem::path& file, std::vector<double> times);
    // Draws the last frame again and writes it to `file`.
    bool CaptureNow(const std::filesystem::path& file);
    // Fills the draw list from the world as it is now, hands it to `edit` when given, draws it and reads the
    // picture back.
    Image DrawNow(const std::function<void(DrawList&)>& edit = {});
    // Writes the last frame for every scheduled time the run has not reached, under that shot's file name.
    void CapturePendingNow();
    int ScreenshotsWritten() const { return _written; }
    int ScreenshotsFailed() const { return _failed; }
    // Times asked for that the run has not reached.
    size_t ScreenshotsPending() const { return _shotTimes.size() - _nextShot; }

    Window& GetWindow() { return _window; }
    const DrawList& LastDrawList() const { return _list; }
    const RenderStats& Stats() const { return _renderer ? _renderer->Stats() : _noStats; }

    static std::filesystem::path NumberedFile(const std::filesystem::path& file, int number);

private:
    void PublishScreen();
    bool StartRenderer(std::string& error);
    // The size drawn at now: the window's drawable, or the offscreen picture made to match the screen.
    bool DrawableSize(int& width, int& height);
    void FillList();
    Runtime& _runtime;
    Window _window;
    OffscreenContext _offscreen;
    std::unique_ptr<Renderer> _renderer;
    std::function<void(const InputEvent&)> _inputSink;
    std::vector<Source> _sources;
    WorldDrawer _worldDrawer;
    DrawList _list;
    std::filesystem::path _shotFile;
    std::vector<double> _shotTimes;
    size_t _nextShot = 0;
    int _written = 0;
    int _failed = 0;
    RenderStats _noStats;
    SceneScale _sceneScale;
    // The frame drawn last, handed to the driver but not shown yet: it is shown at the start of the next
    // frame's drawing, so that the driver finishes it while the next frame is played and placed.
    bool _swapPending = false;
    size_t _scenesLoaded = 0; // the scene loads the last frame drawn had seen
};

} // namespace engine::gfx
