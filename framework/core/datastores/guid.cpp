/*
 * Builds GUID text from 16 random bytes and checks text against the same layout, with IsDashPlace
 * as the shared rule for dashes.
 */
#include "framework/core/datastores/guid.h"

#include <array>
#include <cstdint>
#include <random>

namespace TovrinTools::Core::DesignPatterns::Datastores {

namespace {
// Offsets in the finished text, earlier dashes included: 8 digits, a dash and 4 digits put the
// second dash at 13.
constexpr int kDashes[] = {8, 13, 18, 23};
bool IsDashPlace(size_t i) {
    for (int d : kDashes)
        if (static_cast<size_t>(d) == i)
            return true;
    return false;
}
} // namespace

std::string NewGuid() {
    static std::random_device device;
    std::array<uint8_t, 16> bytes;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t word = device();
        for (size_t b = 0; b < 4; ++b)
            bytes[i + b] = static_cast<uint8_t>(word >> (8 * b));
    }
    // Keeps the low four bits and fixes the high ones: 0xB7 becomes 0x47, so the third group
    // starts with 4.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    // 0xFF becomes 0xBF; the fourth group starts with 8, 9, a or b.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // standard variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (IsDashPlace(text.size()))
            text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

bool IsGuidText(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDashPlace(i) ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace TovrinTools::Core::DesignPatterns::Datastores
