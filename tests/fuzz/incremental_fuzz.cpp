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
    if (read == IncrementalRead::Corrupted) {
        fuzz::Require(!three, "an entry of three tokens is found");
        return 0;
    }
    fuzz::Require(three, "an entry is found only where three tokens are");
    const char* found[] = {entry.date, entry.time, entry.elapsed};
    for (int i = 0; i < 3; ++i) {
        const std::size_t length = strnlen(found[i], INCREMENTAL_TOKEN_SIZE);
        fuzz::Require(length > 0 && length < INCREMENTAL_TOKEN_SIZE, "a token is non-empty and terminated");
        fuzz::Require(std::strpbrk(found[i], delimiters) == nullptr, "a token holds no delimiter");
        fuzz::Require(expected[i] == found[i], "each token is read whole");
    }
    return 0;
}
