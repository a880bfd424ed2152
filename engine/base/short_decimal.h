#pragma once
// Reads a decimal number of the plain form `[-+]digits[.digits][e[-+]digits]` in one multiplication or
// division, when that gives the correctly rounded double: up to 19 significant digits whose integer is
// below 2^53 and a power of ten up to 10^22 (both exact as doubles, so one rounded operation is the
// nearest double). The numbers of data files are of this form almost always. Any other text (more digits,
// a larger power, hexadecimal, infinity, not a number, leading spaces) is left to the C library's strtod,
// which the web build's would read through long double arithmetic done in software, slowly.
namespace engine {

// True with `value` and `end` (the first character after the number) as strtod gives them; false when the
// text is not of the short form.
bool ReadShortDecimal(const char* text, double& value, const char*& end);

} // namespace engine
