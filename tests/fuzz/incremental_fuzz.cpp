// incremental_fuzz.cpp — ReadIncrementalLog over arbitrary bytes: nothing is read or written
// out of bounds, and an entry found is the first three tokens of the 80 characters read, each
// non-empty: separated by TABs and line ends when the first line holds two TABs, by blanks
// too when it does not.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "logfiles/logfiles.h"
#include "tests/fuzz/scratch.h"

namespace {

std::string incrementalPath;

std::vector<std::string> Tokens(std::string_view text, const char* delimiters) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    for (;;) {
        start = text.find_first_not_of(delimiters, start);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find_first_of(delimiters, start);
        if (end == std::string_view::npos) end = text.size();
        tokens.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return tokens;
}

// Where the third token ends in the text, or npos when there is none.
std::size_t ThirdTokenEnd(std::string_view text, const char* delimiters) {
    std::size_t end = 0;
    for (int token = 0; token < 3; ++token) {
        const std::size_t start = text.find_first_not_of(delimiters, end);
        if (start == std::string_view::npos) return std::string_view::npos;
        end = std::min(text.find_first_of(delimiters, start), text.size());
    }
    return end;
}

// Well-formed UTF-8 by the table of the Unicode standard, without a control character: what
// a session writes, under any settings.
bool IsText(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned b = static_cast<unsigned char>(s[i]);
        const auto in = [&](std::size_t k, unsigned low, unsigned high) {
            return i + k < s.size() && static_cast<unsigned char>(s[i + k]) >= low && static_cast<unsigned char>(s[i + k]) <= high;
        };
        if (b < 0x20 || b == 0x7F) return false;
        if (b < 0x80) i += 1;
        else if (b == 0xC2 && in(1, 0xA0, 0xBF)) i += 2;   // C2 80 to C2 9F: the C1 controls
        else if (b >= 0xC3 && b <= 0xDF && in(1, 0x80, 0xBF)) i += 2;
        else if (b == 0xE0 && in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF)) i += 3;
        else if (((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF)) i += 3;
        else if (b == 0xED && in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF)) i += 3;
        else if (b == 0xF0 && in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF)) i += 4;
        else if (b >= 0xF1 && b <= 0xF3 && in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF)) i += 4;
        else if (b == 0xF4 && in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF)) i += 4;
        else return false;
    }
    return true;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// What the reader keeps of the bytes: the first 320 (80 characters of four bytes), without a
// character the read cut at its end, up to a NUL, and then no more than 80 characters.
std::string TextRead(const std::string& bytes) {
    std::string text = bytes.substr(0, 320);
    std::size_t lead = text.size();
    while (lead > 0 && text.size() - lead < 4 && IsContinuation(text[lead - 1])) --lead;
    if (lead > 0) {
        const unsigned char first = static_cast<unsigned char>(text[lead - 1]);
        const std::size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (text.size() - (lead - 1) < needed) text.resize(lead - 1);
    }
    text = text.c_str();
    std::size_t at = 0;
    for (int characters = 0; at < text.size() && characters < 80; ++characters) {
        ++at;
        while (at < text.size() && IsContinuation(text[at])) ++at;
    }
    return text.substr(0, at);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    incrementalPath = fuzz::MakeScratchFolder() + "/WORK.ILF";
    fuzz::Require(incrementalPath.size() < sizeof Names.incrementalName, "the scratch name fits");
    std::strcpy(Names.incrementalName, incrementalPath.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::WriteWhole(incrementalPath, bytes);

    IncrementalEntry entry;
    std::memset(&entry, 0x7F, sizeof entry);
    const IncrementalRead read = ReadIncrementalLog(&entry);
    fuzz::Require(read != IncrementalRead::Absent, "an existing file is never absent");

    const std::string text = TextRead(bytes);
    const std::string firstLine = text.substr(0, text.find_first_of("\r\n"));
    const bool tabbed = std::count(firstLine.begin(), firstLine.end(), '\t') >= 2;
    const char* delimiters = tabbed ? "\t\r\n" : " \t\r\n";
    std::vector<std::string> expected = Tokens(text, delimiters);
    // The elapsed text ends in a digit; blanks after it are padding.
    if (expected.size() >= 3) expected[2].erase(expected[2].find_last_not_of(' ') + 1);
    const bool three = expected.size() >= 3 && !expected[2].empty();
    // An entry: three tokens of text, a digit in the third, and no NUL in the file before the
    // third ended (the text read stops at one).
    const std::size_t nul = bytes.substr(0, 320).find('\0');
    const bool isEntry = three && IsText(expected[0]) && IsText(expected[1]) && IsText(expected[2]) &&
                         expected[2].find_first_of("0123456789") != std::string::npos &&
                         (nul == std::string::npos || nul > ThirdTokenEnd(text, delimiters));
    if (read == IncrementalRead::Corrupted) {
        fuzz::Require(!isEntry, "an entry of three texts is found");
        return 0;
    }
    fuzz::Require(isEntry, "an entry is found only where three texts are");
    const char* found[] = {entry.date, entry.time, entry.elapsed};
    for (int i = 0; i < 3; ++i) {
        const std::size_t length = strnlen(found[i], INCREMENTAL_TOKEN_SIZE);
        fuzz::Require(length > 0 && length < INCREMENTAL_TOKEN_SIZE, "a token is non-empty and terminated");
        fuzz::Require(std::strpbrk(found[i], delimiters) == nullptr, "a token holds no delimiter");
        fuzz::Require(expected[i] == found[i], "each token is read whole");
    }
    return 0;
}
