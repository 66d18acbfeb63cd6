// soakchild.cpp — the whole program for the crash soak, on a clock that runs as fast as the
// machine allows: every wait for input jumps straight to the next timer, every message box is
// answered at once (Yes to a question, OK otherwise), and each step of what the program has
// saved is written to a progress file for the parent, which kills this process at random
// moments.
//
// Started as: hourvex_soak_child LOGNAME, in the folder of the log, with
//   HOURVEX_SOAK_START     the virtual clock's first moment, in seconds since 1970
//   HOURVEX_SOAK_PROGRESS  the progress file, appended to one whole record per write
//   HOURVEX_WININI         the settings file (the parent asks for an autosave interval)
//
// Progress records, one line each, fields separated by TAB:
//   session DATE TIME       the session now counting started then (texts as the log shows them)
//   tick SECONDS            the current session has run this long at the moment the clock
//                           moves to next (counted by the program at its coming tick)
//   save SECONDS LINE       an autosave completed: the incremental log file, read back, holds
//                           LINE (without its CR LF) while the session had counted SECONDS
//   badsave SECONDS BYTES   an autosave completed but its file does not hold one whole line
//   box CAPTION TEXT        a message box opened
//   stuck                   the program waits for input that will never come
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "logfiles/logfiles.h"
#include "platform/presentation.h"
#include "resources/resources.h"
#include "timing/timing.h"
#include "window/window.h"

namespace {

class SoakPresentation final : public platform::Presentation {
public:
    SoakPresentation(std::int64_t startSeconds, int progress) : now_(startSeconds * 1000), progress_(progress) {}

    std::int64_t NowMilliseconds() override { return now_; }

    void WaitForInput(std::int64_t due) override {
        Report();
        platform::MessageBoxInfo box;
        if (platform::GetOpenMessageBox(&box)) {
            const UINT type = box.style & MB_TYPEMASK;
            platform::AnswerMessageBox(type == MB_YESNOCANCEL || type == MB_YESNO ? IDYES : IDOK);
            return;
        }
        if (HWND dialog = platform::ActiveDialog()) {
            platform::PressEnter(dialog);
            return;
        }
        if (due < 0) {
            Record("stuck");
            _exit(3);
        }
        now_ = std::max(now_, due);
        ReportRunningTime();
    }

    int ScreenWidth() override { return 640; }
    int ScreenHeight() override { return 480; }
    TEXTMETRIC FontMetrics() override { return TEXTMETRIC{16, 13, 3, 0, 0, 8, 16}; }
    void DrawText(HWND, platform::Framebuffer&, int, int, const std::string&, COLORREF, const RECT&) override {}

    // The clock window paints its icon area once it is shown as the icon.
    void WindowChanged(HWND window) override {
        const platform::WindowInfo info = platform::GetWindowInfo(window);
        if (info.visible && info.minimized && !info.isDialog && window != sized_) {
            sized_ = window;
            platform::SetClientSize(window, IconSize(), IconSize());
        }
    }

    void MessageBoxOpened(const platform::MessageBoxInfo& info) override {
        Record("box\t" + info.caption + "\t" + info.text);
    }

private:
    // Called whenever the program has finished what it was doing, so every record describes
    // work that is complete.
    void Report() {
        if (!Clock.logInUse) return;
        char date[SESSION_TEXT_SIZE], time[SESSION_TEXT_SIZE];
        FormatStartStamp(date, time, &Clock.startStamp);
        const std::string session = std::string(date) + "\t" + time;
        if (session != session_) {
            session_ = session;
            Record("session\t" + session);
        }
        if (Clock.lastAutosave != lastAutosave_) {
            lastAutosave_ = Clock.lastAutosave;
            if (!Clock.incrementalBroken) ReportSave();
        }
    }

    // What a kill from now on takes from the person: the session's time up to the clock's
    // new moment, whether or not the program has counted it yet.
    void ReportRunningTime() {
        if (!Clock.logInUse || !Clock.running || session_.empty()) return;
        const std::int64_t ran = Clock.elapsed + (now_ / 1000 - Clock.lastTick);
        Record("tick\t" + std::to_string(ran));
    }

    void ReportSave() {
        const std::string bytes = ReadWhole(Names.incrementalName);
        const std::string seconds = std::to_string(Clock.elapsed);
        const bool oneLine = bytes.size() >= 2 && bytes.find_first_of("\r\n") == bytes.size() - 2 &&
                             bytes.compare(bytes.size() - 2, 2, "\r\n") == 0;
        if (oneLine)
            Record("save\t" + seconds + "\t" + bytes.substr(0, bytes.size() - 2));
        else
            Record("badsave\t" + seconds + "\t" + bytes);
    }

    static std::string ReadWhole(const char* name) {
        std::string bytes;
        int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return bytes;
        char buffer[256];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        return bytes;
    }

    // One write per record, so a kill never leaves half of one behind.
    void Record(std::string line) {
        std::replace(line.begin(), line.end(), '\n', ' ');
        line += '\n';
        if (::write(progress_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
    }

    std::int64_t now_;
    int progress_;
    HWND sized_ = nullptr;
    std::string session_;
    crt::time_t lastAutosave_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const char* start = std::getenv("HOURVEX_SOAK_START");
    const char* progressName = std::getenv("HOURVEX_SOAK_PROGRESS");
    if (!start || !progressName) return 2;
    const int progress = ::open(progressName, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (progress < 0) return 2;

    SoakPresentation presentation(std::strtoll(start, nullptr, 10), progress);
    platform::UsePresentation(&presentation);
    ResetProgramState();
    platform::UseResources(ProgramResources);
    // The soak names its log in one argument.
    return platform::RunWinMain(argc > 1 ? argv[1] : "");
}
