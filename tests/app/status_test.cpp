// status_test.cpp — the status as --status prints it: the line a status bar shows and the JSON
// object one parses, whatever the log's name holds.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "app/app.h"

namespace {

CLOCKSTATUS Status(bool running) {
    CLOCKSTATUS status{};
    status.running = running ? TRUE : FALSE;
    status.elapsed = 4500;
    std::strcpy(status.elapsedText, "01:15");
    status.today = 24000;
    std::strcpy(status.todayText, "06:40");
    status.started = 1772719200;   // 2026-03-05 14:00:00 UTC
    return status;
}

TEST(StatusPrinted, TheLineTellsElapsedStateTodayAndTheLogsName) {
    EXPECT_EQ(StatusText(Status(true), "/home/me/work.log"), "01:15 running -- today 06:40 -- work.log");
    EXPECT_EQ(StatusText(Status(false), "work.log"), "01:15 stopped -- today 06:40 -- work.log");
    EXPECT_EQ(StatusText(Status(true), ""), "01:15 running -- today 06:40") << "a clock without a log";
}

TEST(StatusPrinted, TheJsonObjectParsesWhateverTheNameHolds) {
    const char* zone = std::getenv("TZ");
    const std::string kept = zone ? zone : "";
    setenv("TZ", "CET-1", 1);
    EXPECT_EQ(StatusJson(Status(true), "/home/me/work.log"),
              "{\"text\":\"01:15 running -- today 06:40 -- work.log\",\"class\":\"running\",\"running\":true,"
              "\"elapsed\":4500,\"today\":24000,\"started\":\"2026-03-05T15:00:00+01:00\",\"log\":\"/home/me/work.log\"}");
    // A quote, a backslash, a control character and a byte that is no UTF-8, in a file name.
    const std::string json = StatusJson(Status(false), "/tmp/a\"b\\c\x01\xff\xD0\xB4.log");
    EXPECT_NE(json.find("\"log\":\"/tmp/a\\\"b\\\\c\\u0001\xEF\xBF\xBD\xD0\xB4.log\"}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"class\":\"stopped\",\"running\":false"), std::string::npos) << json;
    if (zone)
        setenv("TZ", kept.c_str(), 1);
    else
        unsetenv("TZ");
}

}  // namespace
