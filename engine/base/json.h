#pragma once
// The JSON value of the engine's data, its reports and its logs.

#include <nlohmann/json.hpp>

namespace engine {

// Objects keep their keys in the order written, so records serialise their fields in declaration order.
using Json = nlohmann::ordered_json;

} // namespace engine
