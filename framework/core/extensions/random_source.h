#pragma once
// The two random sources of the helpers: the global source (seedable, so a run can be repeated) and a
// private generator created from a seed, whose Next(n) lies in [0, n). One seed always gives one sequence.

#include <cstdint>
#include <random>

namespace TovrinTools::Core::Extensions {

class RandomSource {
public:
    static void Seed(uint32_t seed);
    // A float between a and b, both ends included.
    static float Range(float a, float b);
    // An integer between a (included) and b (excluded); a when b is not above a.
    static int Range(int a, int b);

private:
    static std::mt19937& Generator();
};

class SeededRandom {
public:
    explicit SeededRandom(int seed) : _generator(static_cast<uint32_t>(seed)) {}
    // An integer in [0, n); 0 when n is not positive.
    int Next(int n);

private:
    std::mt19937 _generator;
};

} // namespace TovrinTools::Core::Extensions
