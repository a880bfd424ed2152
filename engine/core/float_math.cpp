// The float functions of the C library that the game, glm and Bullet call (sine, cosine, their inverses,
// powers, exponentials, logarithms), computed through the double ones and rounded once. C libraries differ
// in the last bit of their float versions for some arguments, and one bit is enough for a hand's contact to
// go another way hundreds of frames later; rounded from the double result, each is the float nearest the
// true value for all but vanishingly few arguments, on every platform. So the desktop build and the web
// build play the same run frame for frame. These definitions take the place of the C library's for the whole
// program, shared libraries included.
#include <cmath>

namespace {

inline float Round(double v) {
    return static_cast<float>(v);
}

} // namespace

extern "C" {

float sinf(float x) {
    return Round(std::sin(static_cast<double>(x)));
}

float cosf(float x) {
    return Round(std::cos(static_cast<double>(x)));
}

void sincosf(float x, float* s, float* c) {
    *s = Round(std::sin(static_cast<double>(x)));
    *c = Round(std::cos(static_cast<double>(x)));
}

float tanf(float x) {
    return Round(std::tan(static_cast<double>(x)));
}

float asinf(float x) {
    return Round(std::asin(static_cast<double>(x)));
}

float acosf(float x) {
    return Round(std::acos(static_cast<double>(x)));
}

float atanf(float x) {
    return Round(std::atan(static_cast<double>(x)));
}

float atan2f(float y, float x) {
    return Round(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

float powf(float x, float y) {
    return Round(std::pow(static_cast<double>(x), static_cast<double>(y)));
}

float expf(float x) {
    return Round(std::exp(static_cast<double>(x)));
}

float logf(float x) {
    return Round(std::log(static_cast<double>(x)));
}

float fmodf(float x, float y) {
    return Round(std::fmod(static_cast<double>(x), static_cast<double>(y)));
}

} // extern "C"
