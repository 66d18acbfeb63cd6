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
// tell where the cut falls, and a huge width never grows the text beyond it. A usual text
// stays in the object itself; only a long one goes to the heap.
class Collected {
public:
    explicit Collected(std::size_t limit) : limit_(limit) {}
    void Append(std::string_view text) { Put(text.data(), std::min(text.size(), Room()), '\0'); }
    void Repeat(char c, std::size_t count) { Put(nullptr, std::min(count, Room()), c); }
    std::string_view Text() const { return long_.empty() ? std::string_view(short_, size_) : std::string_view(long_); }

private:
    std::size_t Room() const { return size_ < limit_ ? limit_ - size_ : 0; }
    // COUNT bytes from FROM, or COUNT times FILL when FROM is null.
    void Put(const char* from, std::size_t count, char fill) {
        if (count == 0) return;
        if (long_.empty() && size_ + count <= sizeof short_) {
            if (from) std::memcpy(short_ + size_, from, count);
            else std::memset(short_ + size_, fill, count);
        } else {
            if (long_.empty()) long_.assign(short_, size_);
            if (from) long_.append(from, count);
            else long_.append(count, fill);
        }
        size_ += count;
    }

    char short_[256];
    std::string long_;
    std::size_t size_ = 0;
    std::size_t limit_;
};

enum class Size { Short, Int, Long, LongLong };

// One % directive as read from the format: flags, width, precision, size and the conversion.
struct Directive {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    std::size_t width = 0;
    long precision = -1;
    Size size = Size::Int;
    char conversion = '\0';   // '\0': the format ended inside the directive
};

// The arguments, shared by the reader of a directive (a * width or precision takes one) and
// its conversion. A va_list parameter cannot be handed on by reference, so a copy is wrapped.
struct Arguments {
    va_list list;
};

void Pad(Collected& out, const Directive& directive, std::string_view prefix, std::size_t zeros,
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

void FormatNumber(Collected& out, const Directive& directive, unsigned long long magnitude, bool negative,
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

// A run of decimal digits, saturated well above any width a text could use; the digits past
// the saturation are skipped.
template <typename Number>
const char* ReadDigits(const char* p, Number& value) {
    while (*p >= '0' && *p <= '9' && value < 1000000) value = value * 10 + (*p++ - '0');
    while (*p >= '0' && *p <= '9') ++p;
    return p;
}

// Reads the directive that follows a '%' at p; returns where the format goes on after it.
const char* ReadDirective(const char* p, Arguments& arguments, Directive& directive) {
    for (;; ++p) {
        if (*p == '-') directive.left = true;
        else if (*p == '0') directive.zero = true;
        else if (*p == '+') directive.plus = true;
        else if (*p == ' ') directive.space = true;
        else if (*p == '#') directive.alternate = true;
        else break;
    }
    if (*p == '*') {
        int width = va_arg(arguments.list, int);
        if (width < 0) {
            directive.left = true;
            width = -width;
        }
        directive.width = static_cast<std::size_t>(width);
        ++p;
    } else {
        p = ReadDigits(p, directive.width);
    }
    if (*p == '.') {
        ++p;
        directive.precision = 0;
        if (*p == '*') {
            int precision = va_arg(arguments.list, int);
            directive.precision = precision < 0 ? -1 : precision;
            ++p;
        } else {
            p = ReadDigits(p, directive.precision);
        }
    }
    if (*p == 'h') {
        directive.size = Size::Short;
        ++p;
    } else if (*p == 'l') {
        directive.size = Size::Long;
        if (*++p == 'l') {
            directive.size = Size::LongLong;
            ++p;
        }
    }
    directive.conversion = *p;
    return *p ? p + 1 : p;
}

// Converts the directive's argument; `written` is the directive as the format has it.
void Convert(Collected& out, Directive directive, Arguments& arguments, std::string_view written) {
    switch (directive.conversion) {
    case 'd':
    case 'i': {
        long long value = directive.size == Size::LongLong ? va_arg(arguments.list, long long)
                          : directive.size == Size::Long   ? va_arg(arguments.list, long)
                                                           : va_arg(arguments.list, int);
        if (directive.size == Size::Short) value = static_cast<short>(value);
        unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
        FormatNumber(out, directive, magnitude, value < 0, true, 10, false);
        break;
    }
    case 'u':
    case 'x':
    case 'X': {
        unsigned long long value = directive.size == Size::LongLong ? va_arg(arguments.list, unsigned long long)
                                   : directive.size == Size::Long   ? va_arg(arguments.list, unsigned long)
                                                                    : va_arg(arguments.list, unsigned int);
        if (directive.size == Size::Short) value = static_cast<unsigned short>(value);
        FormatNumber(out, directive, value, false, false, directive.conversion == 'u' ? 10 : 16,
                     directive.conversion == 'X');
        break;
    }
    case 'c': {
        char c = static_cast<char>(va_arg(arguments.list, int));
        directive.zero = false;
        directive.precision = -1;
        Pad(out, directive, "", 0, std::string_view(&c, 1));
        break;
    }
    case 's': {
        const char* text = va_arg(arguments.list, const char*);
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
        out.Append(written);
        break;
    }
}

// Formats into OUT, which holds the text when it returns.
void Format(Collected& out, const char* format, va_list list) {
    if (!format) return;
    Arguments arguments;
    va_copy(arguments.list, list);
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            const char* next = std::strchr(p, '%');
            std::size_t run = next ? static_cast<std::size_t>(next - p) : std::strlen(p);
            out.Append(std::string_view(p, run));
            p += run;
            continue;
        }
        Directive directive;
        const char* after = ReadDirective(p + 1, arguments, directive);
        if (directive.conversion == '\0') break;
        Convert(out, directive, arguments, std::string_view(p, static_cast<std::size_t>(after - p)));
        p = after;
    }
    va_end(arguments.list);
}

int FormatInto(LPSTR buffer, int size, LPCSTR format, va_list arguments) {
    if (!buffer || size <= 0) return 0;
    Collected out(static_cast<std::size_t>(size));
    Format(out, format, arguments);
    const std::string_view text = out.Text();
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
