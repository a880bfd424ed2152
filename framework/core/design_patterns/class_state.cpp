/*
 * Holds one process-wide list of reset functions, which Enlist fills without duplicates and
 * ResetAll runs without emptying, so a later reset runs them again.
 */
#include "framework/core/design_patterns/class_state.h"

#include <algorithm>
#include <vector>

namespace TovrinTools::Core::DesignPatterns::Helpers {

namespace {
std::vector<ClassState::Reset>& Resets() {
    // Created on the first call, so enlisting during static initialisation finds a constructed
    // list.
    static std::vector<ClassState::Reset> resets;
    return resets;
}
} // namespace

void ClassState::Enlist(Reset reset) {
    std::vector<Reset>& resets = Resets();
    if (std::find(resets.begin(), resets.end(), reset) == resets.end())
        resets.push_back(reset);
}

void ClassState::ResetAll() {
    for (Reset reset : Resets())
        reset();
}

} // namespace TovrinTools::Core::DesignPatterns::Helpers
