#pragma once
// Registers the sample scene's types: the module "Formhand.Sample".

namespace sample {

inline constexpr const char* kSampleModule = "Formhand.Sample";

void RegisterSampleTypes();

} // namespace sample
