// utf8.h — every rule of UTF-8 the program and the layer apply: cutting texts to a capacity
// without splitting a character, counting characters where a person counts them, and reading
// one character's code point. Nothing else looks at the bits of a byte.
#pragma once

#include <cstddef>
#include <cstring>

namespace platform {

// The bytes a text of that many characters may need: four a character, and the NUL.
inline constexpr int BytesForCharacters(int characters) { return 4 * characters + 1; }

inline bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes of the character that begins with this byte: 1 for ASCII and for a byte that
// begins none (a continuation byte, which then stands alone).
inline std::size_t Utf8SequenceLength(char lead) {
    unsigned char c = static_cast<unsigned char>(lead);
    return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

// The count of bytes of the first maxCharacters characters of text[0..length).
inline std::size_t Utf8CharactersLength(const char* text, std::size_t length, std::size_t maxCharacters) {
    std::size_t at = 0;
    for (std::size_t characters = 0; at < length && characters < maxCharacters; ++characters) {
        ++at;
        while (at < length && IsContinuationByte(text[at])) ++at;
    }
    return at;
}

// The count of characters of text[0..length) (a stray continuation byte counts with the one
// before).
inline std::size_t Utf8CharacterCount(const char* text, std::size_t length) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < length; ++i)
        if (!IsContinuationByte(text[i]) || i == 0) ++count;
    return count;
}
inline std::size_t Utf8CharacterCount(const char* text) { return Utf8CharacterCount(text, std::strlen(text)); }

// The code point of text[0..length) when it is exactly one whole character, else -1.
inline long Utf8OnlyCodePoint(const char* text, std::size_t length) {
    if (length == 0 || Utf8CharacterCount(text, length) != 1) return -1;
    unsigned char lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return length == 1 ? lead : -1;
    std::size_t bytes = Utf8SequenceLength(text[0]);
    if (bytes == 1 || length != bytes) return -1;
    long code = lead & (0x3F >> (bytes - 1));
    for (std::size_t i = 1; i < bytes; ++i) code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return code;
}

// The length of text[0..length) without an incomplete character at its end (a read that
// stopped inside one).
inline std::size_t Utf8WholeLength(const char* text, std::size_t length) {
    std::size_t lead = length;
    while (lead > 0 && length - lead < 4 && IsContinuationByte(text[lead - 1])) --lead;
    if (lead == 0) return length;
    return length - (lead - 1) < Utf8SequenceLength(text[lead - 1]) ? lead - 1 : length;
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
    // Step back over continuation bytes to the start of the character that the cut would split.
    while (cut > 0 && IsContinuationByte(text[cut])) --cut;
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

// True when text[0..length) is well-formed UTF-8 (each character in its shortest form, no
// surrogate, none beyond U+10FFFF) and holds no control character (U+0000 to U+001F, U+007F to
// U+009F): a text that a person wrote and can read back, not stray bytes.
inline bool IsPlainText(const char* text, std::size_t length) {
    const unsigned char* c = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t at = 0; at < length;) {
        const unsigned lead = c[at];
        const std::size_t bytes = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                  : lead >= 0xF0 && lead <= 0xF4                   ? 4
                                                                                   : 0;
        if (bytes == 0 || length - at < bytes) return false;
        unsigned long code = bytes == 1 ? lead : lead & (0x7Fu >> bytes);
        for (std::size_t i = 1; i < bytes; ++i) {
            if (!IsContinuationByte(static_cast<char>(c[at + i]))) return false;
            code = (code << 6) | (c[at + i] & 0x3Fu);
        }
        const unsigned long shortest = bytes == 1 ? 0 : bytes == 2 ? 0x80 : bytes == 3 ? 0x800 : 0x10000;
        if (code < shortest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
        at += bytes;
    }
    return true;
}

}  // namespace platform
