// format.cpp — printf-style formatting that cuts at a character boundary, and the comparison
// that folds only A to Z. Neither depends on the C library's locale.
#include "platform/core.h"
#include "platform/utf8.h"
#include "platform/win.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Collects the formatted text up to `limit` bytes: one byte past the capacity is enough to
// tell where the cut falls, and a huge width never grows the text beyond it.
class Collected {
public:
    explicit Collected(std::size_t limit) : limit_(limit) {}
    void Append(std::string_view text) {
        if (text_.size() < limit_) text_.append(text.substr(0, limit_ - text_.size()));
    }
    void Repeat(char c, std::size_t count) {
        if (text_.size() < limit_) text_.append(std::min(count, limit_ - text_.size()), c);
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
    std::size_t limit_;
};

struct Conversion {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    std::size_t width = 0;
    long precision = -1;
};

void Pad(Collected& out, const Conversion& directive, std::string_view prefix, std::size_t zeros,
         std::string_view body) {
    std::size_t length = prefix.size() + zeros + body.size();
    std::size_t fill = directive.width > length ? directive.width - length : 0;
    if (!directive.left && !(directive.zero && directive.precision < 0)) out.Repeat(' ', fill);
    out.Append(prefix);
    if (!directive.left && directive.zero && directive.precision < 0) out.Repeat('0', fill);
    out.Repeat('0', zeros);
    out.Append(body);
    if (directive.left) out.Repeat(' ', fill);
}

void FormatNumber(Collected& out, const Conversion& directive, unsigned long long magnitude, bool negative,
                  bool isSigned, int base, bool upper) {
    char digits[32];
    std::size_t count = 0;
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // printf prints no digit for a zero with precision 0.
    if (!(magnitude == 0 && directive.precision == 0)) {
        do {
            digits[sizeof digits - 1 - count++] = symbols[magnitude % base];
            magnitude /= base;
        } while (magnitude != 0);
    }
    std::string_view body(digits + sizeof digits - count, count);
    std::string_view prefix;
    if (negative) prefix = "-";
    else if (isSigned && directive.plus) prefix = "+";
    else if (isSigned && directive.space) prefix = " ";
    else if (directive.alternate && base == 16 && count > 0 && body != "0") prefix = upper ? "0X" : "0x";
    std::size_t zeros = directive.precision > static_cast<long>(count) ? static_cast<std::size_t>(directive.precision) - count : 0;
    Pad(out, directive, prefix, zeros, body);
}

enum class Size { Short, Int, Long, LongLong };

std::string Format(std::size_t limit, const char* format, va_list arguments) {
    Collected out(limit);
    if (!format) return out.Text();
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            const char* next = std::strchr(p, '%');
            std::size_t run = next ? static_cast<std::size_t>(next - p) : std::strlen(p);
            out.Append(std::string_view(p, run));
            p += run;
            continue;
        }
        const char* start = p++;
        Conversion directive;
        for (;; ++p) {
            if (*p == '-') directive.left = true;
            else if (*p == '0') directive.zero = true;
            else if (*p == '+') directive.plus = true;
            else if (*p == ' ') directive.space = true;
            else if (*p == '#') directive.alternate = true;
            else break;
        }
        if (*p == '*') {
            int width = va_arg(arguments, int);
            if (width < 0) {
                directive.left = true;
                width = -width;
            }
            directive.width = static_cast<std::size_t>(width);
            ++p;
        } else {
            while (*p >= '0' && *p <= '9' && directive.width < 1000000) directive.width = directive.width * 10 + (*p++ - '0');
            while (*p >= '0' && *p <= '9') ++p;
        }
        if (*p == '.') {
            ++p;
            directive.precision = 0;
            if (*p == '*') {
                int precision = va_arg(arguments, int);
                directive.precision = precision < 0 ? -1 : precision;
                ++p;
            } else {
                while (*p >= '0' && *p <= '9' && directive.precision < 1000000) directive.precision = directive.precision * 10 + (*p++ - '0');
                while (*p >= '0' && *p <= '9') ++p;
            }
        }
        Size size = Size::Int;
        if (*p == 'h') {
            size = Size::Short;
            ++p;
        } else if (*p == 'l') {
            size = Size::Long;
            if (*++p == 'l') {
                size = Size::LongLong;
                ++p;
            }
        }
        char conversion = *p;
        if (conversion == '\0') break;
        ++p;
        switch (conversion) {
        case 'd':
        case 'i': {
            long long value = size == Size::LongLong ? va_arg(arguments, long long)
                              : size == Size::Long   ? va_arg(arguments, long)
                                                     : va_arg(arguments, int);
            if (size == Size::Short) value = static_cast<short>(value);
            unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                     : static_cast<unsigned long long>(value);
            FormatNumber(out, directive, magnitude, value < 0, true, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned long long value = size == Size::LongLong ? va_arg(arguments, unsigned long long)
                                       : size == Size::Long   ? va_arg(arguments, unsigned long)
                                                              : va_arg(arguments, unsigned int);
            if (size == Size::Short) value = static_cast<unsigned short>(value);
            FormatNumber(out, directive, value, false, false, conversion == 'u' ? 10 : 16, conversion == 'X');
            break;
        }
        case 'c': {
            char c = static_cast<char>(va_arg(arguments, int));
            directive.zero = false;
            directive.precision = -1;
            Pad(out, directive, "", 0, std::string_view(&c, 1));
            break;
        }
        case 's': {
            const char* text = va_arg(arguments, const char*);
            if (!text) text = "(null)";
            std::size_t length;
            if (directive.precision >= 0) {
                // One byte past the precision shows whether the cut splits a character.
                length = strnlen(text, static_cast<std::size_t>(directive.precision) + 1);
                length = platform::Utf8PrefixLength(text, length, static_cast<std::size_t>(directive.precision));
            } else {
                length = std::strlen(text);
            }
            directive.zero = false;
            directive.precision = -1;
            Pad(out, directive, "", 0, std::string_view(text, length));
            break;
        }
        case '%':
            out.Append("%");
            break;
        default:
            // Not a conversion of this layer: shown as written, so the mistake is visible.
            out.Append(std::string_view(start, static_cast<std::size_t>(p - start)));
            break;
        }
    }
    return out.Text();
}

int FormatInto(LPSTR buffer, int size, LPCSTR format, va_list arguments) {
    if (!buffer || size <= 0) return 0;
    std::string text = Format(static_cast<std::size_t>(size), format, arguments);
    return static_cast<int>(platform::CopyUtf8(buffer, static_cast<std::size_t>(size), text.data(), text.size()));
}

char FoldLetter(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

}  // namespace

int wsnprintf(LPSTR buffer, int size, LPCSTR format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int length = FormatInto(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}

int wsprintf(LPSTR buffer, LPCSTR format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int length = FormatInto(buffer, 1024, format, arguments);
    va_end(arguments);
    return length;
}

bool platform::core::StartsWithFolded(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (FoldLetter(static_cast<unsigned char>(text[i])) != FoldLetter(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

int strcmpi(LPCSTR a, LPCSTR b) {
    if (!a || !b) return a == b ? 0 : a ? 1 : -1;
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(FoldLetter(static_cast<unsigned char>(*a)));
        unsigned char y = static_cast<unsigned char>(FoldLetter(static_cast<unsigned char>(*b)));
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}
