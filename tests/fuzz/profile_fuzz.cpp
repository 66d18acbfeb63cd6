// profile_fuzz.cpp — the settings store over an arbitrary settings file, parsed and edited in
// memory as the profile calls do between reading the file and replacing it. A read never fails,
// stores at most size - 1 bytes and terminates them; a write is either refused or reads back
// exactly what was written, and every other key reads as it did before.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "platform/core.h"
#include "platform/win.h"
#include "tests/fuzz/scratch.h"

namespace {

using platform::core::ProfileIntIn;
using platform::core::ProfileStringIn;

// Names as the calls see them: up to the first NUL, blanks at the ends dropped, A to Z folded.
std::string Normal(const std::string& name) {
    std::string text = name.c_str();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string ReadAll(const std::string& text, const std::string& section, const std::string& key) {
    std::vector<char> buffer(1 << 16);
    ProfileStringIn(text, section.c_str(), key.c_str(), "\x01<default>", buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
}

void CheckCutRead(const std::string& text, const std::string& section, const std::string& key, int size) {
    char buffer[256];
    std::memset(buffer, 0x7F, sizeof buffer);
    const int stored = ProfileStringIn(text, section.c_str(), key.c_str(), "<default>", buffer, size);
    fuzz::Require(stored >= 0 && (size == 0 ? stored == 0 : stored < size), "a read stores at most size - 1 bytes");
    if (size > 0) {
        fuzz::Require(buffer[stored] == '\0' && std::strlen(buffer) == static_cast<std::size_t>(stored),
                      "a read is terminated right after what it stored");
    }
    for (int i = size > 0 ? size : 0; i < static_cast<int>(sizeof buffer); ++i)
        fuzz::Require(buffer[i] == 0x7F, "a read writes nothing past its buffer");
    ProfileIntIn(text, section.c_str(), key.c_str(), -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(16);
    const std::string key = input.ConsumeRandomLengthString(16);
    const std::string value = input.ConsumeRandomLengthString(64);
    const int bufferSize = input.ConsumeIntegralInRange<int>(0, 200);
    const std::string file = input.ConsumeRemainingBytesAsString();

    const std::vector<std::pair<std::string, std::string>> probes = {
        {section, key},        {"Hourvex", "Format"}, {"Hourvex", "Editor"},
        {"intl", "sDate"},     {"intl", "iDate"},     {section, "Format"},
    };
    std::vector<std::string> before;
    for (const auto& [s, k] : probes) {
        CheckCutRead(file, s, k, bufferSize);
        before.push_back(ReadAll(file, s, k));
    }

    if (!platform::core::ProfileEntryAcceptable(section.c_str(), key.c_str(), value.c_str())) return 0;
    const std::string written = platform::core::WithProfileValue(file, section.c_str(), key.c_str(), value.c_str());
    fuzz::Require(ReadAll(written, section, key) == value.c_str(), "a write reads back exactly");
    for (std::size_t i = 1; i < probes.size(); ++i) {
        if (Normal(probes[i].first) == Normal(section) && Normal(probes[i].second) == Normal(key)) continue;
        fuzz::Require(ReadAll(written, probes[i].first, probes[i].second) == before[i], "a write changes no other key");
    }
    return 0;
}
