// incremental_fuzz.cpp — ReadIncrementalLog over arbitrary bytes: nothing is read or written
// out of bounds, and an entry found is the first three blank-separated tokens of the 80 bytes
// read, each non-empty, the third cut only where the read cut a character.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "logfiles/logfiles.h"
#include "tests/fuzz/scratch.h"

namespace {

std::string incrementalPath;

std::vector<std::string> Tokens(std::string_view text) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    for (;;) {
        start = text.find_first_not_of(" \t\r\n", start);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find_first_of(" \t\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        tokens.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return tokens;
}

bool OnlyContinuationOrLeadBytes(const std::string& token) {
    for (char c : token)
        if ((static_cast<unsigned char>(c) & 0x80) == 0) return false;
    return !token.empty() && token.size() < 4;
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

    const std::string text = std::string(bytes.substr(0, 80)).c_str();
    const std::vector<std::string> expected = Tokens(text);
    if (read == IncrementalRead::Corrupted) {
        // A character left incomplete at the end (by the read, or by the file itself) is
        // dropped, and with it a third token that was nothing else.
        fuzz::Require(expected.size() < 3 || (expected.size() == 3 && OnlyContinuationOrLeadBytes(expected[2]) &&
                                              text.substr(text.size() - expected[2].size()) == expected[2]),
                      "an entry of three tokens is found");
        return 0;
    }
    const char* found[] = {entry.date, entry.time, entry.elapsed};
    for (int i = 0; i < 3; ++i) {
        const std::size_t length = strnlen(found[i], INCREMENTAL_TOKEN_SIZE);
        fuzz::Require(length > 0 && length < INCREMENTAL_TOKEN_SIZE, "a token is non-empty and terminated");
        fuzz::Require(std::strpbrk(found[i], " \t\r\n") == nullptr, "a token holds no delimiter");
        fuzz::Require(expected.size() >= 3, "an entry is found only where three tokens are");
        if (i < 2) fuzz::Require(expected[i] == found[i], "the first two tokens are read whole");
        else fuzz::Require(expected[2].rfind(found[2], 0) == 0, "the third token is read whole or cut at its end");
    }
    return 0;
}
