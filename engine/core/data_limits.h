#pragma once
// How much a data file may ask for. Scene, prefab and asset files are written by people; one that asks for
// unbounded depth, memory or time (objects nested ten thousand deep, a prefab that includes itself, a rope of
// a million elements) is refused with an error naming the file, the place and the limit, instead of ending
// the program or keeping it busy for minutes. The limits live here so that the errors and the README agree.

#include <cstddef>
#include <string>

namespace engine::limits {

// Any data file read whole: JSON, OBJ, PNG.
inline constexpr std::size_t kFileBytes = 16u << 20;
// Lists and objects inside each other in a JSON file.
inline constexpr int kJsonDepth = 256;
// Objects under objects in a scene or prefab, prefab copies included (a root object is level 1).
inline constexpr int kHierarchyDepth = 100;
// Assets loaded while another loads (a prefab holding instances of prefabs that hold instances...).
inline constexpr int kAssetNesting = 16;
// What one scene or prefab file builds, prefab copies included: objects, components, and data measured as
// the size of the JSON text it comes from (without spaces), each copy counting its prefab's whole size.
inline constexpr std::size_t kObjects = 100000;
inline constexpr std::size_t kComponents = 200000;
inline constexpr std::size_t kDataBytes = 32u << 20;
// A string field and a list field of scene or asset data.
inline constexpr std::size_t kStringBytes = 64u << 10;
inline constexpr std::size_t kListLength = 10000;
// A rope's elements (each a node of the soft body) and its solver iterations per physics step.
inline constexpr int kRopeElements = 1000;
inline constexpr int kRopeIterations = 100;
// A mesh asset.
inline constexpr std::size_t kMeshVertices = 1000000;
inline constexpr std::size_t kMeshTriangles = 1000000;
// A sprite's width and height in pixels.
inline constexpr int kImageSide = 4096;
// An animation controller: layers, parameters, and the states, transitions and clip keys of each; bones.
inline constexpr std::size_t kAnimatorEntries = 1000;
inline constexpr std::size_t kAnimatorBones = 256;
// The time of an input script's events (a headless run lasts until the last one).
inline constexpr double kInputScriptSeconds = 3600.0;

// "16 MiB", "64 KiB", "100 bytes": a byte limit as the errors and the README write it.
inline std::string Bytes(std::size_t n) {
    if (n >= (1u << 20) && n % (1u << 20) == 0)
        return std::to_string(n >> 20) + " MiB";
    if (n >= (1u << 10) && n % (1u << 10) == 0)
        return std::to_string(n >> 10) + " KiB";
    return std::to_string(n) + " bytes";
}

} // namespace engine::limits
