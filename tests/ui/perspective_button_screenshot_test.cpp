// The fixture's perspective button drawn by the program under a virtual X display, read back pixel by pixel.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/gfx/virtual_display.h"

namespace {

namespace fs = std::filesystem;

std::string Rgb(const unsigned char* p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

// Three frames in: the face raised 30 units over its 600 by 200 base at the canvas centre, a 20-unit white
// outline around both, the side below the face in the darkened colour, the shine stripe (300 wide, white)
// half way through its sweep, centred, and cut off at the face's edges by the mask.
TEST(PerspectiveButtonScreenshot, FaceSideOutlineAndShineSitWhereTheButtonLaysThemOut) {
    engine::VirtualDisplay display;
    if (!display.Start())
        GTEST_SKIP() << "Xvfb is not installed";
    const fs::path dir = fs::temp_directory_path() / ("formhand-button-shot-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path shot = dir / "button.png";
    const std::string cmd = "DISPLAY=" + display.Display() + " LIBGL_ALWAYS_SOFTWARE=1 " + FORMHAND_BIN_DIR +
                            "/formhand --data-dir " + (dir / "data").string() +
                            " --assets tests/fixtures/widgets --frames 3 --screenshot-at 0.05 --screenshot " +
                            shot.string() + " >" + (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int width = 0, height = 0, n = 0;
    unsigned char* data = stbi_load(shot.string().c_str(), &width, &height, &n, 4);
    ASSERT_NE(data, nullptr);
    std::vector<unsigned char> rgba(data,
                                    data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(data);
    fs::remove_all(dir);
    auto at = [&](float x, float y) {
        const int px = std::clamp(static_cast<int>(x * width / 1080.0f), 0, width - 1);
        const int py = std::clamp(static_cast<int>((1920.0f - y) * height / 1920.0f), 0, height - 1);
        return &rgba[(static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4];
    };
    struct Probe {
        const char* what;
        float x, y;
        int r, g, b;
    };
    const Probe probes[] = {
        {"face", 300, 960, 51, 153, 255},
        {"shine on the face", 420, 960, 255, 255, 255},
        {"shine, right half", 660, 930, 255, 255, 255},
        {"face right of the shine", 780, 960, 51, 153, 255},
        {"side below the face", 540, 875, 26, 77, 128},
        {"outline below", 540, 849, 255, 255, 255},
        {"outline left", 229, 960, 255, 255, 255},
        {"outline above the face", 540, 1101, 255, 255, 255},
        {"shine cut off above", 540, 1200, 0, 0, 0},
        {"shine cut off below", 540, 700, 0, 0, 0},
    };
    for (const Probe& p : probes) {
        const unsigned char* c = at(p.x, p.y);
        EXPECT_TRUE(std::abs(c[0] - p.r) <= 30 && std::abs(c[1] - p.g) <= 30 && std::abs(c[2] - p.b) <= 30)
            << p.what << ": " << Rgb(c);
    }
}

} // namespace
