#pragma once
// The form of a hand. Every hand keeps it as the HandState of its HandFormationHandler.

#include <cstdint>

namespace formhand {

enum class HandStates : int32_t { Idle = 0, Rock = 1, Paper = 2, Scissors = 3 };

// "Idle", "Rock", "Paper", "Scissors"; "Unknown" for a value outside the enumeration.
const char* HandStateName(HandStates state);

} // namespace formhand
