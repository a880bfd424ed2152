/*
 * Emits a cone of particles and moves them under gravity until their shared lifetime is over. Play
 * fills _particles in world space from a seeded generator, OnFrame passes the frame's game time to
 * Advance, and Advance moves, ages and removes them, calling Play again for a loop. An empty
 * _particles means nothing is playing, so Stop ends a looping burst too. The check functions serve
 * both Describe and the setters, so a limit changed in one of them holds for both.
 */
#include "engine/fx/particle_burst.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "engine/core/scene_object.h"
#include "engine/runtime.h"

namespace engine {

namespace {

int g_burstsPlayed = 0;

std::string CountCheck(const int& v) {
    return v >= 1 && v <= ParticleBurst::kMaxCount ? "" : "must be from 1 to 1000 particles";
}
std::string LifetimeCheck(const float& v) {
    // NaN fails these comparisons, so it is rejected without a separate test.
    return v > 0.0f && v <= ParticleBurst::kMaxLifetime ? ""
                                                        : "must be greater than 0 and at most 60 seconds";
}
std::string SpeedCheck(const float& v) {
    // The finite test is there for infinity, which would pass v >= 0.
    return std::isfinite(v) && v >= 0.0f ? "" : "must not be negative";
}
std::string SpreadCheck(const float& v) {
    return v >= 0.0f && v <= 180.0f ? "" : "must be from 0 to 180 degrees";
}
std::string GravityCheck(const float& v) {
    return std::isfinite(v) ? "" : "must be a finite number";
}
std::string SizeCheck(const float& v) {
    return v > 0.0f && v <= 10.0f ? "" : "must be greater than 0 and at most 10 units";
}

template <class T>
void Checked(const char* field, T& member, const T& value, std::string (*check)(const T&)) {
    // Checked before assigning, so a throw leaves the old value in place.
    if (std::string problem = check(value); !problem.empty())
        throw std::invalid_argument(std::string("ParticleBurst ") + field + ": " + problem);
    member = value;
}

// A uniform number in [0, 1) from the generator's standard output (the same on every library).
float Unit(std::mt19937& random) {
    return static_cast<float>(random() / 4294967296.0);
}

} // namespace

void ParticleBurst::Describe(TypeBuilder<ParticleBurst>& t) {
    t.Field("_count", &ParticleBurst::_count, CountCheck);
    t.Field("_lifetime", &ParticleBurst::_lifetime, LifetimeCheck);
    t.Field("_speed", &ParticleBurst::_speed, SpeedCheck);
    t.Field("_spread", &ParticleBurst::_spread, SpreadCheck);
    t.Field("_gravity", &ParticleBurst::_gravity, GravityCheck);
    t.Field("_size", &ParticleBurst::_size, SizeCheck);
    t.Field("_startColor", &ParticleBurst::_startColor);
    t.Field("_endColor", &ParticleBurst::_endColor);
    t.Field("_playOnEnable", &ParticleBurst::_playOnEnable);
    t.Field("_loop", &ParticleBurst::_loop);
    t.Field("_seed", &ParticleBurst::_seed);
}

void ParticleBurst::SetCount(int count) {
    Checked("_count", _count, count, CountCheck);
}
void ParticleBurst::SetLifetime(float seconds) {
    Checked("_lifetime", _lifetime, seconds, LifetimeCheck);
}
void ParticleBurst::SetSpeed(float speed) {
    Checked("_speed", _speed, speed, SpeedCheck);
}
void ParticleBurst::SetSpread(float degrees) {
    Checked("_spread", _spread, degrees, SpreadCheck);
}
void ParticleBurst::SetGravity(float gravity) {
    Checked("_gravity", _gravity, gravity, GravityCheck);
}
void ParticleBurst::SetSize(float size) {
    Checked("_size", _size, size, SizeCheck);
}
void ParticleBurst::SetColors(const Color& start, const Color& end) {
    _startColor = start;
    _endColor = end;
}

int ParticleBurst::BurstsPlayed() {
    return g_burstsPlayed;
}
void ParticleBurst::ResetBurstsPlayed() {
    g_burstsPlayed = 0;
}

Color ParticleBurst::ColorAt(float fraction) const {
    // ColorOf can pass more than 1 when the lifetime is shortened in flight: age 0.5 over a
    // lifetime of 0.25 gives 2, which is held at the end colour.
    const float t = std::clamp(fraction, 0.0f, 1.0f);
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    return {mix(_startColor.r, _endColor.r), mix(_startColor.g, _endColor.g), mix(_startColor.b, _endColor.b),
            mix(_startColor.a, _endColor.a)};
}

void ParticleBurst::Play() {
    // Unsigned arithmetic wraps, so negative seeds work too. Seed 1 gives 2654435761 and then
    // 2654435762, while seed 2 begins at 1013904226, so neighbouring seeds do not repeat each
    // other one play later. Stop leaves _plays alone, so a replay moves on to the next value.
    std::mt19937 random(static_cast<uint32_t>(_seed) * 2654435761u + _plays);
    ++_plays;
    ++g_burstsPlayed;
    const Transform& transform = GetTransform();
    const Vec3 origin = transform.Position();
    Vec3 axis = transform.Up();
    axis = glm::length(axis) > 1e-6f ? glm::normalize(axis) : math::Up;
    // Two directions across the axis.
    const Vec3 helper = std::abs(axis.y) < 0.9f ? math::Up : math::Right;
    // A helper nearly parallel to the axis would give a cross product close to zero, which cannot
    // be normalised; a vertical axis therefore uses Right.
    const Vec3 across = glm::normalize(glm::cross(axis, helper));
    const Vec3 across2 = glm::cross(axis, across);
    // Even over the cone's cap: the cosine of the angle from the axis is uniform.
    const float minCos = std::cos(glm::radians(_spread));
    _particles.clear();
    _particles.reserve(static_cast<size_t>(_count));
    for (int i = 0; i < _count; ++i) {
        // With a spread of 90, minCos is 0 and a draw of 0.5 gives a cosine of 0.5, or 60 degrees,
        // which splits the hemisphere's area in half. This draw and the one for turn must keep
        // their order, or the same seed gives other directions.
        const float cosAngle = 1.0f - Unit(random) * (1.0f - minCos);
        // Rounding can push the difference below 0, where the square root would be NaN.
        const float sinAngle = std::sqrt(std::max(0.0f, 1.0f - cosAngle * cosAngle));
        const float turn = Unit(random) * glm::two_pi<float>();
        const Vec3 dir = axis * cosAngle + (across * std::cos(turn) + across2 * std::sin(turn)) * sinAngle;
        _particles.push_back({origin, dir * _speed, 0.0f});
    }
}

void ParticleBurst::Stop() {
    _particles.clear();
}

void ParticleBurst::OnEnable() {
    if (_playOnEnable)
        Play();
}

void ParticleBurst::OnDisable() {
    Stop();
}

void ParticleBurst::OnFrame() {
    if (!_particles.empty())
        Advance(GameTime().deltaTime);
}

void ParticleBurst::Advance(float dt) {
    if (dt <= 0.0f || _particles.empty())
        return;
    const Vec3 fall(0.0f, -_gravity * dt, 0.0f);
    for (Particle& p : _particles) {
        // Velocity changes before position: with gravity 10, dt 0.1 and an upward speed of 3, the
        // speed drops to 2 and the particle rises 0.2.
        p.velocity += fall;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    // All share one lifetime: a particle lives while its age is below it (with a little slack for the
    // rounding of summed frame times).
    const float end = _lifetime - 1e-5f;
    std::erase_if(_particles, [end](const Particle& p) { return p.age >= end; });
    // The new burst starts at age 0; time left over in dt is not carried into it.
    if (_particles.empty() && _loop)
        Play();
}

} // namespace engine
