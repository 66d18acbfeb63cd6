// edits_test.cpp — typing into a dialog's edit controls, on every presentation: what the
// procedure reads back, and a limit counted in characters.
#include "tests/harness/presentations.h"

namespace {

using namespace harness;

// Holds no state: each row resets Recorded and installs its own hook.
template <class Stage>
class EditContract : public On<Stage> {};
TYPED_TEST_SUITE(EditContract, Presentations, PresentationName);

// A limit counts characters, so a comment in any script keeps as many as one in English.
TYPED_TEST(EditContract, LimitedFieldKeepsItsFirstCharactersAndAScrollingFieldTakesAnyWidth) {
    const std::string wide = "gedit --new-window --standalone --class=hourvex-log-editor";
    struct Row {
        const char* what;
        // In characters; 0 means that EM_LIMITTEXT is not sent at all.
        int limit;
        // With limit 5 the first row keeps c, a, f, e-acute and the blank: five characters in six
        // bytes. In the second the emoji counts as one, though it takes four bytes, or two units
        // in UTF-16.
        std::string typed, kept;
    } rows[] = {
        {"two-byte characters count one each", 5, "caf\xC3\xA9 report", "caf\xC3\xA9 "},
        {"so does one beyond 16 bits", 3, "a\xF0\x9F\x98\x80" "bc", "a\xF0\x9F\x98\x80" "b"},
        {"Cyrillic up to the limit", 4, "\xD0\xB4\xD0\xB5\xD0\xBD\xD1\x8C", "\xD0\xB4\xD0\xB5\xD0\xBD\xD1\x8C"},
        {"no limit, wider than the field", 0, wide, wide},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Recorded = Recorder{};
        std::string kept;
        // Sets the limit in WM_INITDIALOG, before the queued typing reaches the field, and reads
        // the field on IDOK, before EndDialog closes the dialog.
        Recorded.dialog = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> std::optional<BOOL> {
            if (message == WM_INITDIALOG) {
                if (row.limit > 0) {
                    EXPECT_EQ(SendDlgItemMessage(dialog, 110, EM_LIMITTEXT, row.limit, 0), TRUE);
                }
                return TRUE;
            }
            if (message != WM_COMMAND || wParam != IDOK) return std::nullopt;
            // Larger than the longest row, so any shortening comes from the field's limit and not
            // from GetDlgItemText cutting to the buffer.
            char buffer[256];
            GetDlgItemText(dialog, 110, buffer, sizeof buffer);
            kept = buffer;
            EndDialog(dialog, IDOK);
            return TRUE;
        };
        this->Act("type", [&](Person& p) { return p.Type(110, row.typed); });
        this->Act("Enter", [](Person& p) { return p.Enter(); });
        this->Run([&] {
            HWND clock = MakeClock();
            DialogBox(nullptr, "TYPING", clock, RecordingDialogProcedure);
            DestroyWindow(clock);
            return MessageLoop();
        });
        EXPECT_EQ(kept, row.kept);
    }
}

}  // namespace
