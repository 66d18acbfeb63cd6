// comment_fuzz.cpp — the log comment dialog over arbitrary texts, through the real dialog and
// its template: its three fields show the first three blank-separated pieces of the parameter
// text (as far as the dialog's copy holds it), and Save stores the typed comment cut to 79
// whole characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "dialogs/dialogs.h"
#include "logfiles/logfiles.h"
#include "platform/presentation.h"
#include "platform/testing.h"
#include "platform/utf8.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "window/window.h"

#include "tests/fuzz/scratch.h"

namespace {

// The smallest presentation a dialog needs: it reads the fields as the dialog opens, types
// the comment and presses Enter, so the modal loop never has to wait.
class OneShotDesk final : public platform::Presentation {
public:
    std::string comment;
    std::vector<std::string> shown;

    std::int64_t NowMilliseconds() override { return 0; }
    void WaitForInput(std::int64_t) override { fuzz::Require(false, "the dialog ends without waiting"); }
    int ScreenWidth() override { return 640; }
    int ScreenHeight() override { return 480; }
    TEXTMETRIC FontMetrics() override { return TEXTMETRIC{16, 13, 3, 0, 0, 8, 16}; }
    void DrawText(HWND, platform::Framebuffer&, int, int, const std::string&, COLORREF, const RECT&) override {}

    void DialogOpened(HWND dialog) override {
        shown.clear();
        for (int id : {IDC_DATE, IDC_TIME, IDC_INTERVAL, IDC_COMMENT})
            for (const platform::ControlInfo& control : platform::GetDialogControls(dialog))
                if (control.id == id) shown.push_back(control.text);
        platform::TypeText(dialog, IDC_COMMENT, comment);
        platform::PressEnter(dialog);
    }
};

OneShotDesk desk;
char instance;

// The fields as the dialog must fill them: the pieces of its copy, in order, empty for those
// not there. A copy with two TABs is cut at TABs only, any other at blanks.
std::vector<std::string> ExpectedFields(const std::string& parameter) {
    char copy[COMMENT_PARAMETER_SIZE];
    platform::CopyUtf8(copy, sizeof copy, parameter.c_str());
    const char* firstTab = std::strchr(copy, '\t');
    const char separator = firstTab && std::strchr(firstTab + 1, '\t') ? '\t' : ' ';
    std::vector<std::string> fields;
    const char* p = copy;
    while (fields.size() < 3) {
        while (*p == separator) ++p;
        if (!*p) break;
        const char* end = std::strchr(p, separator);
        if (!end) end = p + std::strlen(p);
        fields.emplace_back(p, end);
        p = end;
    }
    fields.resize(3);
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::UsePresentation(&desk);
    platform::UseResources(ProgramResources);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string parameter = input.ConsumeRandomLengthString(COMMENT_PARAMETER_SIZE + 64).c_str();
    desk.comment = input.ConsumeRemainingBytesAsString().c_str();

    ResetProgramState();
    platform::EndProcess();
    Instance.handle = reinterpret_cast<HINSTANCE>(&instance);
    const int result = DialogBoxParam(Instance.handle, "LOGCMMNT", nullptr, LOGCOMMENT,
                                      reinterpret_cast<LPARAM>(parameter.c_str()));
    fuzz::Require(result == 1, "Save ends the dialog with 1");

    std::vector<std::string> expected = ExpectedFields(parameter);
    expected.push_back("");
    fuzz::Require(desk.shown == expected, "the fields show the first three pieces and an empty comment");
    // The field takes 79 characters; the comment keeps them, cut to whole characters where
    // they are longer than its bytes (only text that is no UTF-8 can be).
    const std::string typed = desk.comment.substr(
        0, platform::Utf8CharactersLength(desk.comment.data(), desk.comment.size(), COMMENT_CHARS));
    char comment[COMMENT_SIZE];
    platform::CopyUtf8(comment, sizeof comment, typed.c_str());
    fuzz::Require(std::strcmp(CommentDialog.comment, comment) == 0, "the comment is stored cut to 79 whole characters");
    return 0;
}
