#pragma once
// Confetti over a rectangle of the canvas: `_count` small paper pieces that fill the upper part of the
// graphic's rectangle the moment its object is activated, then flutter down, swaying from side to side and
// tumbling (drawn narrower and wider as they turn), at `_fallSpeed` canvas pixels per second of game time,
// and vanish below the rectangle's bottom edge. The pieces take the colours of kColors in turn, the graphic's
// colour multiplied in. Each activation draws its pieces from a random source seeded with `_seed`, so a run
// repeats exactly.

#include <vector>

#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"

namespace engine {

class Confetti final : public Graphic {
public:
    static constexpr int kMaxCount = 500;
    static constexpr Vec2 kPieceSize{26.0f, 40.0f}; // canvas pixels, face on

    static void Describe(TypeBuilder<Confetti>& t);
    // Confetti takes no pointer events: the screen's button beneath it stays pressable.
    Confetti() { _raycastTarget = false; }

    struct Piece {
        Vec2 at{0.0f}; // canvas pixels
        float speed = 0.0f;
        float phase = 0.0f; // of the sway and the tumble, radians
        int color = 0;      // into kColors
    };
    // One piece as drawn: its rectangle on the canvas and its colour.
    struct Shown {
        CanvasRect rect;
        Color color;
    };

    int Count() const { return _count; }
    const std::vector<Piece>& Pieces() const { return _pieces; }
    // The pieces as they are drawn now.
    std::vector<Shown> Drawn() const;

    void OnEnable() override;
    void OnDisable() override { _pieces.clear(); }
    void OnFrame() override;
    // Moves the pieces on by `dt` seconds and drops those below the rectangle.
    void Advance(float dt);

private:
    int _count = 80;
    float _fallSpeed = 260.0f;
    int _seed = 7;
    float _age = 0.0f;
    std::vector<Piece> _pieces;
};

} // namespace engine
