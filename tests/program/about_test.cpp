// about_test.cpp — the About box in whole runs: what it shows, the three ways to close it, and
// the clock that goes on counting behind it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dialogs/dialogs.h"
#include "platform/presentation.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "tests/program/fixture.h"
#include "timing/timing.h"

namespace {

using scripted::Desk;
using scripted::Script;

// Plays a user's actions through whole runs of the program and looks at the About box from Then
// steps, which run while the script is under way. AboutOpen goes by the template name of the
// active dialog, so no dialog, or a different one, counts as not open. Each script closes the box
// before it chooses SC_CLOSE to end the run, and each run has a Desk of its own.
bool AboutOpen() {
    const DialogTemplate* shown = platform::GetDialogTemplate(platform::ActiveDialog());
    return shown != nullptr && std::string(shown->name) == "ABOUT";
}

TEST(AboutBox, ShowsTheProductTheCopyrightAndTheIconWhileTheClockWindowWaits) {
    Desk desk;
    Script script;
    script.Choose(IDM_ABOUT)
        .Then([] {
            ASSERT_TRUE(AboutOpen());
            const auto controls = platform::GetDialogControls(platform::ActiveDialog());
            // Guards the fixed indexes below, the highest of which is 11. ASSERT leaves only this
            // step, and the script goes on to close the box.
            ASSERT_EQ(controls.size(), 12u);
            EXPECT_EQ(controls[0].text, "Hourvex");
            EXPECT_EQ(controls[2].text, "Version 1.00");
            EXPECT_EQ(controls[3].text, COPYRIGHT_LINE);
            EXPECT_EQ(controls[10].text, "HOURVEX");
            // The low bits of the style tell the kind of static control and the others are flags.
            // For an icon the text is the name of the icon, not words to show.
            EXPECT_EQ(controls[10].style & 0xF, SS_ICON);
            EXPECT_EQ(controls[11].id, IDOK);
            const platform::WindowInfo box = platform::GetWindowInfo(platform::ActiveDialog());
            // An owner that is disabled is what makes the box modal; the step after Enter checks
            // that it is enabled again.
            EXPECT_EQ(box.owner, ClockWindow());
            EXPECT_FALSE(IsWindowEnabled(ClockWindow()));
            // The menu cannot be used while the box is open.
            EXPECT_FALSE(platform::ChooseMenuCommand(ClockWindow(), IDM_ABOUT));
        })
        .Enter()
        .Then([] {
            EXPECT_FALSE(AboutOpen());
            EXPECT_TRUE(IsWindowEnabled(ClockWindow()));
        })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

TEST(AboutBox, OkEnterAndEscapeEachCloseItAndTheTimeOpenIsCounted) {
    const std::function<void(Script&)> closers[] = {
        [](Script& s) { s.Click(IDOK); },
        [](Script& s) { s.Enter(); },
        [](Script& s) { s.Escape(); },
    };
    for (const auto& close : closers) {
        Desk desk;
        Script script;
        // The box opens at 30 s and is closed at 630 s. The last tick before that was at 600 s, so
        // elapsed is 600, not 630; had the ticks stopped at the opening, it would be 0.
        script.Advance(30).Choose(IDM_ABOUT).Advance(600);
        close(script);
        script.Then([] {
                  EXPECT_FALSE(AboutOpen());
                  EXPECT_EQ(platform::ActiveDialog(), nullptr);
                  // Ticks at 60 s kept counting behind the box.
                  EXPECT_EQ(Clock.elapsed, 600);
              })
            .Choose(SC_CLOSE);
        RunHourvex(desk, "", script);
        EXPECT_FALSE(desk.RunFailed());
    }
}

TEST(AboutBox, OtherCommandsKeepItOpen) {
    Desk desk;
    Script script;
    script.Choose(IDM_ABOUT)
        .Then([] {
            HWND box = platform::ActiveDialog();
            // Calls the dialog procedure directly. TRUE says the command was dealt with, though it
            // closes nothing; FALSE for WM_PAINT leaves the painting to the default handling.
            EXPECT_EQ(ABOUT(box, WM_COMMAND, 200, 0), TRUE);
            EXPECT_EQ(ABOUT(box, WM_PAINT, 0, 0), FALSE);
            EXPECT_TRUE(AboutOpen());
        })
        .Escape()
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

}  // namespace
