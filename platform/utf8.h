// utf8.h — cutting UTF-8 texts to a capacity without splitting a character.
#pragma once

#include <cstddef>
#include <cstring>

namespace platform {

// The longest prefix of text[0..length) of at most maxBytes bytes that ends on a character
// boundary: a cut never leaves the lead byte of a character without its continuation bytes.
inline std::size_t Utf8PrefixLength(const char* text, std::size_t length, std::size_t maxBytes) {
    if (length <= maxBytes) return length;
    std::size_t cut = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the character that the
    // cut would split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

// Copies text into buffer of `size` bytes (size > 0), cut at a character boundary and
// terminated. Returns the count of bytes copied.
inline std::size_t CopyUtf8(char* buffer, std::size_t size, const char* text, std::size_t length) {
    if (size == 0) return 0;
    std::size_t n = Utf8PrefixLength(text, length, size - 1);
    std::memmove(buffer, text, n);
    buffer[n] = '\0';
    return n;
}
inline std::size_t CopyUtf8(char* buffer, std::size_t size, const char* text) {
    return CopyUtf8(buffer, size, text, std::strlen(text));
}

}  // namespace platform
