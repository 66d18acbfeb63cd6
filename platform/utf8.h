// utf8.h — cutting UTF-8 texts to a capacity without splitting a character, and counting
// capacities in characters where a person counts them.
#pragma once

#include <cstddef>
#include <cstring>

namespace platform {

// The bytes a text of that many characters may need: four a character, and the NUL.
inline constexpr int BytesForCharacters(int characters) { return 4 * characters + 1; }

inline bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The count of bytes of the first maxCharacters characters of text[0..length).
inline std::size_t Utf8CharactersLength(const char* text, std::size_t length, std::size_t maxCharacters) {
    std::size_t at = 0;
    for (std::size_t characters = 0; at < length && characters < maxCharacters; ++characters) {
        ++at;
        while (at < length && IsContinuationByte(text[at])) ++at;
    }
    return at;
}

// The count of characters of a text (a stray continuation byte counts with the one before).
inline std::size_t Utf8CharacterCount(const char* text) {
    std::size_t count = 0;
    for (const char* c = text; *c; ++c)
        if (!IsContinuationByte(*c) || c == text) ++count;
    return count;
}

// Cuts the terminated text in place after its first maxCharacters characters.
inline void CutToCharacters(char* text, std::size_t maxCharacters) {
    text[Utf8CharactersLength(text, std::strlen(text), maxCharacters)] = '\0';
}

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
