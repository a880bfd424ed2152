#pragma once
// A burst of small particles: `_count` of them leave the object's position at `_speed` units per second, in
// directions spread evenly over a cone of `_spread` degrees (half-angle) around the object's up axis (0: all
// straight up, 90: a hemisphere, 180: every way). They fall by `_gravity` units per second squared (down the
// world's y axis), and each is drawn as a camera-facing dot `_size` units across whose colour runs from
// `_startColor` to `_endColor` (alpha too) over `_lifetime` seconds of game time. The burst ends when all are
// dead, or starts again with `_loop`.
//
// Play() emits a burst (replacing one still in flight); with `_playOnEnable` the burst plays each time its
// object is activated, and a deactivated object's particles vanish. Each play draws its directions from a
// random source seeded with `_seed` and the number of plays before it, so a run repeats exactly.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace engine {

class ParticleBurst final : public Component {
public:
    static constexpr int kMaxCount = 1000;
    static constexpr float kMaxLifetime = 60.0f; // seconds

    static void Describe(TypeBuilder<ParticleBurst>& t);

    struct Particle {
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        float age = 0.0f; // seconds since the burst
    };

    void Play();
    void Stop();
    bool IsPlaying() const { return !_particles.empty(); }
    // The live particles, in world space.
    const std::vector<Particle>& Particles() const { return _particles; }
    int AliveCount() const { return static_cast<int>(_particles.size()); }
    // The colour of a particle `fraction` of the way through its life (0 to 1).
    Color ColorAt(float fraction) const;
    Color ColorOf(const Particle& p) const { return ColorAt(p.age / _lifetime); }

    int Count() const { return _count; }
    float Lifetime() const { return _lifetime; }
    float Speed() const { return _speed; }
    float Spread() const { return _spread; }
    float Gravity() const { return _gravity; }
    float Size() const { return _size; }
    Color StartColor() const { return _startColor; }
    Color EndColor() const { return _endColor; }
    bool PlayOnEnable() const { return _playOnEnable; }
    bool Loop() const { return _loop; }
    // Setters check as the loader does: a bad value throws std::invalid_argument naming the field.
    void SetCount(int count);
    void SetLifetime(float seconds);
    void SetSpeed(float speed);
    void SetSpread(float degrees);
    void SetGravity(float gravity);
    void SetSize(float size);
    void SetColors(const Color& start, const Color& end);
    void SetPlayOnEnable(bool play) { _playOnEnable = play; }
    void SetLoop(bool loop) { _loop = loop; }

    // Bursts played in this process (for the report).
    static int BurstsPlayed();
    static void ResetBurstsPlayed();

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    // Moves the particles on by `dt` seconds and removes the dead ones.
    void Advance(float dt);

private:
    int _count = 24;
    float _lifetime = 0.6f;
    float _speed = 3.0f;
    float _spread = 45.0f;
    float _gravity = 9.81f;
    float _size = 0.08f;
    Color _startColor = Color::White();
    Color _endColor{1, 1, 1, 0};
    bool _playOnEnable = true;
    bool _loop = false;
    int _seed = 1;

    std::vector<Particle> _particles;
    uint32_t _plays = 0;
};

} // namespace engine
