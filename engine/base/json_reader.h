#pragma once
// Reads JSON text (or CBOR) into a document in time linear in its size, whatever its shape: one object of a
// million keys, a string of sixteen megabytes, a list of millions of entries. The document keeps each
// object's keys in the order the text gives them; a key given twice keeps its first place and its last
// value. Errors are those of nlohmann's own parser (nlohmann::json::exception), with the same messages.
//
// The parser of the library inserts each key of an object after comparing it with every key before it, which
// for an ordered document makes one object of n keys cost n * n / 2 comparisons; here a key is found
// through an index of the open object once it has more than a few keys.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "engine/base/json.h"

namespace engine {

Json ReadJsonText(const std::string& text);
Json ReadJsonText(std::istream& in);

// CBOR data; lists and maps nested deeper than `maxDepth` stop the reading with `tooDeep` set (the binary
// reader recurses once per level). False when the data is incomplete or too deep.
bool ReadCbor(const std::vector<uint8_t>& bytes, int maxDepth, Json& out, bool& tooDeep);

} // namespace engine
