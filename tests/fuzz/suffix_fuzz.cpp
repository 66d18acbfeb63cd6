// suffix_fuzz.cpp — the suffix rule over arbitrary names of up to 143 bytes: the incremental
// log file's name always fits and terminates, always carries the refused suffix, keeps the name
// up to its suffix, and is neither an acceptable log's own name nor its temporary's.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "logfiles/logfiles.h"
#include "suffix/suffix.h"
#include "tests/fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name =
        std::string(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, LOG_NAME_SIZE - 1)).c_str();
    std::memset(&Names, 0x7F, sizeof Names);
    std::memcpy(Names.logName, name.c_str(), name.size() + 1);

    const int acceptable = LogNameAcceptable(Names.logName);
    fuzz::Require(acceptable == 0 || acceptable == 1, "the answer is 0 or 1");
    MakeIncrementalName();

    const std::size_t length = strnlen(Names.incrementalName, INCREMENTAL_NAME_SIZE);
    fuzz::Require(length < INCREMENTAL_NAME_SIZE, "the incremental name is terminated within its buffer");
    const std::string incremental = Names.incrementalName;
    fuzz::Require(incremental.size() >= 3 && incremental.substr(incremental.size() - 3) == "ILF",
                  "the incremental name ends in ILF");
    fuzz::Require(LogNameAcceptable(incremental.c_str()) == 0, "the incremental name is refused as a log");
    fuzz::Require(std::strcmp(Names.logName, name.c_str()) == 0, "the log name is left as it was");

    const std::size_t kept = incremental.size() - 3;
    fuzz::Require(name.compare(0, kept, incremental, 0, kept) == 0 || name + "." == incremental.substr(0, kept),
                  "the name is kept up to its suffix");
    if (acceptable) {
        fuzz::Require(strcmpi(incremental.c_str(), name.c_str()) != 0, "an acceptable log is not its incremental file");
        fuzz::Require(strcmpi((incremental + "~").c_str(), name.c_str()) != 0,
                      "an acceptable log is not the incremental file's temporary");
    }
    return 0;
}
