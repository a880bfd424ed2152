#pragma once
// Random GUIDs in the standard text form: 32 lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12.

#include <string>

namespace TovrinTools::Core::DesignPatterns::Datastores {

// A new version-4 GUID from the operating system's random source.
std::string NewGuid();
// True for text in the standard 36-character lower-case form.
bool IsGuidText(const std::string& text);

} // namespace TovrinTools::Core::DesignPatterns::Datastores
