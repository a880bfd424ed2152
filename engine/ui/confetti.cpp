/*
 * Simulates a burst of falling paper. OnEnable refills the pieces from a seeded generator and
 * restarts the shared age, OnFrame passes the game-time step to Advance, which moves and drops
 * pieces, and Drawn converts the survivors into rectangles and colours without changing them.
 */
#include "engine/ui/confetti.h"

#include <array>
#include <cmath>
#include <random>

#include "engine/runtime.h"

namespace engine {

namespace {

// Bright paper: gold, the three form colours, a green and white.
constexpr std::array<Color, 6> kColors{{{1.0f, 0.8f, 0.2f, 1.0f},
                                        {0.62f, 0.79f, 0.97f, 1.0f},
                                        {0.88f, 0.29f, 0.29f, 1.0f},
                                        {0.74f, 0.62f, 0.52f, 1.0f},
                                        {0.4f, 0.82f, 0.45f, 1.0f},
                                        {1.0f, 1.0f, 1.0f, 1.0f}}};

std::string CountCheck(const int& v) {
    // The 500 in the message is typed by hand, so it must change together with kMaxCount.
    return v >= 1 && v <= Confetti::kMaxCount ? "" : "must be from 1 to 500 pieces";
}
std::string SpeedCheck(const float& v) {
    // Infinity would pass the comparison alone, hence the finite test.
    return std::isfinite(v) && v > 0.0f ? "" : "must be greater than 0";
}

} // namespace

void Confetti::Describe(TypeBuilder<Confetti>& t) {
    t.Field("_count", &Confetti::_count, CountCheck);
    t.Field("_fallSpeed", &Confetti::_fallSpeed, SpeedCheck);
    t.Field("_seed", &Confetti::_seed);
}

void Confetti::OnEnable() {
    const CanvasRect r = ScreenRect();
    std::mt19937 random(static_cast<uint32_t>(_seed));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    _pieces.clear();
    _age = 0.0f;
    for (int i = 0; i < _count; ++i) {
        Piece p;
        // Each piece takes four random numbers in the order x, y, speed, phase; reordering them
        // changes the picture a seed gives. Heights run from 0.4 to 1.05 of the rectangle, so some
        // pieces start above its top.
        p.at = {r.min.x + unit(random) * r.Width(), r.min.y + (0.4f + 0.65f * unit(random)) * r.Height()};
        // At the default 260 this gives about 182 to 338 pixels per second.
        p.speed = _fallSpeed * (0.7f + 0.6f * unit(random));
        p.phase = unit(random) * 6.2831853f;
        p.color = i % static_cast<int>(kColors.size());
        _pieces.push_back(p);
    }
}

void Confetti::OnFrame() {
    Advance(GameTime().deltaTime);
}

void Confetti::Advance(float dt) {
    if (dt <= 0.0f || _pieces.empty())
        return;
    _age += dt;
    // Positions are piece centres, so a piece goes only once it is wholly below the edge.
    const float bottom = ScreenRect().min.y - kPieceSize.y;
    for (Piece& p : _pieces) {
        p.at.y -= p.speed * dt;
        // The sine is a sideways speed, not an offset: 60 / 2.5 gives a swing of about 24 pixels
        // either side.
        p.at.x += std::sin(p.phase + _age * 2.5f) * 60.0f * dt;
    }
    std::erase_if(_pieces, [&](const Piece& p) { return p.at.y < bottom; });
}

std::vector<Confetti::Shown> Confetti::Drawn() const {
    std::vector<Shown> shown;
    shown.reserve(_pieces.size());
    for (const Piece& p : _pieces) {
        // Tumbling: the piece shows narrower as it turns edge on, never quite vanishing.
        const float turn = 0.25f + 0.75f * std::abs(std::cos(p.phase * 1.7f + _age * 6.0f));
        const Vec2 half = Vec2(kPieceSize.x * turn, kPieceSize.y) * 0.5f;
        const Color k = kColors[static_cast<size_t>(p.color)], g = GetColor();
        shown.push_back({{p.at - half, p.at + half}, Color(k.r * g.r, k.g * g.g, k.b * g.b, k.a * g.a)});
    }
    return shown;
}

} // namespace engine
