// recentcomments_test.cpp — the log comment dialog offers the comments of the log's latest
// lines as a person types: newest first, each once, ten at most, from the last 1000 lines; a
// comment chosen is the one logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/presentation.h"
#include "resources/ids.h"
#include "tests/program/fixture.h"

namespace {

using scripted::Desk;
using scripted::Script;

// The desk's clock starts at 2026-03-05 14:07:00, so a session started then reads:
constexpr const char* START = "03/05/26\t02:07PM\t";

const platform::ControlInfo& CommentField() {
    static platform::ControlInfo field;
    field = {};
    for (const auto& control : platform::GetDialogControls(platform::ActiveDialog()))
        if (control.id == IDC_COMMENT) field = control;
    return field;
}

std::vector<std::string> Offered() { return CommentField().completions; }

TEST(RecentComments, TypingListsTheLogsCommentsNewestFirstAndTheOneChosenIsLogged) {
    Desk desk;
    desk.WriteFile("WORK.LOG",
                   "03/02/26\t09:00AM\t01:00\tQuarterly report\r\n"
                   "03/02/26\t11:00AM\t00:30\tquarterly planning\r\n"
                   "a note written by hand\r\n"
                   "03/03/26\t09:00AM\t02:00\tClient call\r\n"
                   "03/04/26\t09:00AM\t01:30\t\r\n"
                   "03/04/26\t11:00AM\t01:00\tQuarterly report\r\n");
    Script script;
    script.Advance(600)
        .Choose(IDM_LOGRESTART)
        .Then([] { EXPECT_TRUE(Offered().empty()) << "the field opens empty, with no list"; })
        .Type(IDC_COMMENT, "qu")
        // The report logged last is offered first, and once.
        .Then([] { EXPECT_EQ(Offered(), (std::vector<std::string>{"Quarterly report", "quarterly planning"})); })
        .Down()
        .Down()
        .Enter()
        .Then([] {
            EXPECT_TRUE(Offered().empty());
            EXPECT_EQ(CommentField().text, "quarterly planning");
        })
        .Enter()
        .Advance(300)
        .Choose(IDM_LOGCLOSE)
        // The comment logged a moment ago is among the earlier ones now.
        .Type(IDC_COMMENT, "Q")
        .Then([] { EXPECT_EQ(Offered(), (std::vector<std::string>{"quarterly planning", "Quarterly report"})); })
        .Escape()
        .Then([] { EXPECT_NE(platform::ActiveDialog(), nullptr) << "Escape closed the list alone"; })
        .Type(IDC_COMMENT, "Client call")
        .Then([] { EXPECT_TRUE(Offered().empty()) << "a comment typed whole offers nothing"; })
        .Escape();
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    const std::string log = desk.ReadFile("WORK.LOG");
    EXPECT_EQ(log.substr(log.find("03/05/26")),
              std::string(START) + "00:10\tquarterly planning\r\n" + "03/05/26\t02:17PM\t00:05\t\r\n");
}

TEST(RecentComments, OnlyTheLast1000LinesAreReadAndTenShown) {
    Desk desk;
    // 1500 lines of about 100 bytes, longer than one block of the tail's reading; the log's
    // last line has no line end.
    std::string log;
    const std::string padding(60, '.');
    for (int i = 0; i < 1500; ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "03/04/26\t09:00AM\t00:01\ttask %04d %s\r\n", i, padding.c_str());
        log += line;
    }
    log += "03/04/26\t10:00AM\t00:01\ttask at the end";
    desk.WriteFile("WORK.LOG", log);
    auto task = [&](int i) {
        char text[100];
        std::snprintf(text, sizeof text, "task %04d %s", i, padding.c_str());
        return std::string(text);
    };
    Script script;
    script.Advance(60)
        .Choose(IDM_LOGCLOSE)
        .Type(IDC_COMMENT, "task")
        .Then([&] {
            std::vector<std::string> newest{"task at the end"};
            for (int i = 1499; i > 1490; --i) newest.push_back(task(i));
            EXPECT_EQ(Offered(), newest);
        })
        // The last 1000 lines are the one without its end and 999 before it: task 0501 on.
        .Type(IDC_COMMENT, "task 0501")
        .Then([&] { EXPECT_EQ(Offered(), std::vector<std::string>{task(501)}); })
        .Type(IDC_COMMENT, "task 0500")
        .Then([] { EXPECT_TRUE(Offered().empty()) << "older than the last 1000 lines"; })
        .Type(IDC_COMMENT, "task 0501")
        .Down()
        .Enter()
        .Enter();
    RunHourvex(desk, "WORK.LOG", script);
    const std::string written = desk.ReadFile("WORK.LOG");
    EXPECT_EQ(written.substr(log.size()), "\r\n" + std::string(START) + "00:01\t" + task(501) + "\r\n");
}

}  // namespace
