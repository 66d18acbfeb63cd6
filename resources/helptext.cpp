// helptext.cpp — the help text, one string per line at identifiers 100 to 250. An identifier
// without a string is an empty line, so the empty lines have no entry here. Every line stays
// within 69 characters, which the help window shows whole. The lines that speak of Windows
// are the program's own words from its first release and are kept as they were, except the
// ones that tell a person what to change on this desktop.
#include "resources/resources.h"

const StringResource HelpText[] = {
    {100, "              HOURVEX"},

    {102, "INTRODUCTION"},
    {103, "Hourvex helps you monitor, and optionally record, the time you"},
    {104, "spend on your projects. It runs unobtrusively as a small digital"},
    {105, "clock that shows the time elapsed since the session started, not"},
    {106, "the time of day: a tray icon, or a small window that stays on top"},
    {107, "where the desktop has no tray. You stop and start it from its"},
    {108, "menu, and it can keep a project log, with a comment per session."},

    {110, "USING HOURVEX"},
    {111, "You can start Hourvex like any other program: by clicking it; by"},
    {112, "associating it with log files and clicking a log file; by adding"},
    {113, "it to the session's autostart, so that it starts when you log in;"},
    {114, "or from a desktop launcher, this desktop's counterpart of a Program"},
    {115, "Manager group. Hourvex only runs as an icon."},

    {117, "USING HOURVEX WITH A LOG FILE"},
    {118, "Give a file name on the command line, as in \"hourvex work.log\","},
    {119, "and Hourvex uses that file as its log; with none, it uses the"},
    {120, "Default Log File of its options. Each time you exit Hourvex or"},
    {121, "restart its clock, it appends one line to the log, in four fields:"},
    {122, "   1) the date the session started,"},
    {123, "   2) the time the session started,"},
    {124, "   3) the elapsed time,"},
    {125, "   4) an optional comment entered by the user."},

    {127, "The log is a plain text file that any text editor can change. Its"},
    {128, "fields are separated by tab characters, so that a spreadsheet can"},
    {129, "import it. The date and time formats are set by the [intl] keys"},
    {130, "of the settings file, ~/.config/hourvex/win.ini unless HOURVEX_WININI"},
    {131, "names another; the README tells the keys and what they do."},

    {133, "INCREMENTAL LOG FILE"},
    {134, "To protect the running total against a crash, Hourvex saves the"},
    {135, "elapsed time periodically in a separate incremental log file. If"},
    {136, "Hourvex finds such a file when it starts, the last session ended"},
    {137, "abruptly: Hourvex shows the file's date, time and elapsed time and"},
    {138, "asks whether the main log is to be updated from it. The answer is"},
    {139, "usually Yes, which appends the session's line to the log; No"},
    {140, "leaves the log as it is. Both delete the file; Cancel keeps it for"},
    {141, "the next start and ends Hourvex."},

    {143, "Incremental log files are made and deleted automatically. Each one"},
    {144, "sits beside its log and has the log's name with its suffix"},
    {145, "replaced (WORK.LOG has WORK.ILF); a name without a suffix gets"},
    {146, "the suffix .ILF ."},

    {148, "SYSTEM MENU"},
    {149, "Hourvex adds these items to its menu, which a click on the clock"},
    {150, "opens (About Hourvex... and Help are there too):"},

    {152, "Start Clock! resumes the clock, turning its frame and numerals"},
    {153, "light green."},

    {155, "Stop Clock! suspends the clock, turning its frame and numerals red."},

    {157, "Options... opens the Hourvex Options dialog, described in the next"},
    {158, "section."},

    {160, "Edit/view Log File starts the editor or browser chosen in the"},
    {161, "options on the log file. You may edit the log while the clock"},
    {162, "runs, since Hourvex writes to it only at the beginning or end of"},
    {163, "a session; the session in progress is not in the log yet. The"},
    {164, "item is greyed when no log file is in use, and a program that"},
    {165, "cannot be started is reported."},

    {167, "Close without Logging Comment first saves the elapsed time in the"},
    {168, "log, if a log file is used, and then ends Hourvex."},

    {170, "Restart without Logging Comment first saves the elapsed time in"},
    {171, "the log, if a log file is used, and then starts a new session."},

    {173, "Log Comment and Close stops the clock and, if a log file is used,"},
    {174, "asks for a comment and appends the session's line with it to the"},
    {175, "log file; then Hourvex ends. Cancel in the comment dialog leaves"},
    {176, "the comment empty, but the line is appended all the same."},

    {178, "Log Comment and Restart does the same, but instead of ending"},
    {179, "Hourvex it starts a new session, with the clock at zero and"},
    {180, "running."},

    {182, "HOURVEX OPTIONS"},
    {183, "The options live in ~/.config/hourvex/win.ini, or $HOURVEX_WININI."},

    {185, "Clock Format sets how the clock shows, and the log records, the"},
    {186, "elapsed time: in hours and minutes (hh:mm), hours and tenths"},
    {187, "(hh.h) or hours and hundredths of an hour (hh.hh)."},

    {189, "Initial State sets whether the clock is on or off when Hourvex"},
    {190, "starts; a change takes effect at the next start."},

    {192, "Autosave Interval sets how often, while the clock runs, Hourvex"},
    {193, "saves the elapsed time in the incremental log file, so that a"},
    {194, "crash loses at most one interval. (See INCREMENTAL LOG FILE about"},
    {195, "this file.) If Never is selected, Hourvex saves"},
    {196, "the incremental value only when the user suspends the clock."},

    {198, "Prompt for Comment on Exit sets whether Hourvex asks for a comment"},
    {199, "when the desktop session ends, as when you log out, so that the"},
    {200, "last line in the log can carry one."},

    {202, "Default Log File names the log that Hourvex uses when its command"},
    {203, "line names none. It is not required: without it, and without a"},
    {204, "name on the command line, Hourvex runs without a log. The"},
    {205, "default file name should not be given the suffix .ILF."},

    {207, "Editor/browser names the program, with any arguments, that Hourvex"},
    {208, "should spawn to edit or view the log. Notepad is the default."},
    {209, "Where no notepad is installed, notepad.exe opens the desktop's"},
    {210, "text editor. The interval on display is not in the log yet."},

    {212, "The Save button writes the current Options menu settings"},
    {213, "to the WIN.INI file."},

    {215, "The Cancel button discards what was entered, except that after a"},
    {216, "refused Save the editor entry stays in use until Hourvex ends."},

    {218, "Sleep Time is not in this dialog: write SleepTime=Ask, Count or"},
    {219, "Drop in the [Hourvex] section of win.ini. When the computer sleeps"},
    {220, "(or its clock jumps ahead) while the clock runs, Ask, the default,"},
    {221, "asks whether to count that time in the session; Count counts it"},
    {222, "and Drop leaves it out, both without asking."},

    {224, "WINDOWS RELEASES SUPPORTED"},
    {225, "Hourvex runs under Windows 3.0 in real, standard,"},
    {226, "and 386 enhanced modes."},

    {228, "LIMITATIONS"},
    {229, "Hourvex restarts on rolling over at 100 hours."},

    {231, "LEGAL"},
    {232, "You use Hourvex at your own risk and take all responsibility."},

    {234, "TRADEMARKS"},
    {235, "Windows is a trademark of Microsoft Corporation."},
    {236, "386 is a trademark of Intel Corporation."},

    {238, "DISTRIBUTION"},
    {239, "Feel free to pass Hourvex on to anyone who would like to try it."},
    {240, "Its README tells where its source and its issue tracker are."},

    {242, "THE PITCH"},
    {243, "If you find Hourvex useful, please contribute: not money, but"},
    {244, "reports, ideas and code. You can reach the project through:"},

    {246, "    The Hourvex developers"},
    {247, "    at the project's source repository (see its README)"},
    {248, "    and its issue tracker"},

    {250, COPYRIGHT_LINE},
};

const int HelpTextCount = sizeof HelpText / sizeof HelpText[0];
