/*
 * Maps raw 32-bit generator output onto ranges, with one integer mapping shared by the global and
 * the private generators. A non-empty integer range uses up one output and an empty one uses none,
 * which matters when a seeded sequence must repeat.
 */
#include "framework/core/extensions/random_source.h"

namespace TovrinTools::Core::Extensions {

namespace {
// [0, n) from one 32-bit draw, the same on every platform.
int Below(std::mt19937& g, int n) {
    if (n <= 0)
        return 0;
    // A draw of 2^31 with n = 10 gives 5; since a draw is below 2^32, the result stays below n.
    return static_cast<int>((static_cast<uint64_t>(g()) * static_cast<uint64_t>(n)) >> 32);
}
} // namespace

std::mt19937& RandomSource::Generator() {
    static std::mt19937 generator(std::random_device{}());
    return generator;
}

void RandomSource::Seed(uint32_t seed) {
    Generator().seed(seed);
}

float RandomSource::Range(float a, float b) {
    // Dividing by the largest output lets u reach exactly 1, so b can be returned.
    const double u = static_cast<double>(Generator()()) / static_cast<double>(std::mt19937::max());
    return static_cast<float>(a + (static_cast<double>(b) - a) * u);
}

int RandomSource::Range(int a, int b) {
    if (b <= a)
        return a;
    return a + Below(Generator(), b - a);
}

int SeededRandom::Next(int n) {
    return Below(_generator, n);
}

} // namespace TovrinTools::Core::Extensions
