// helptext.cpp — the help text, one string per line at identifiers 100 to 260. An identifier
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
    {132, "Keys left out follow the desktop's locale. For four-digit years,"},
    {133, "write sShortDate=yyyy-MM-dd (or dd.MM.yyyy) under [intl]."},

    {135, "INCREMENTAL LOG FILE"},
    {136, "To protect the running total against a crash, Hourvex saves the"},
    {137, "elapsed time periodically in a separate incremental log file. If"},
    {138, "Hourvex finds such a file when it starts, the last session ended"},
    {139, "abruptly: Hourvex shows the file's date, time and elapsed time and"},
    {140, "asks whether the main log is to be updated from it. The answer is"},
    {141, "usually Yes, which appends the session's line to the log; No"},
    {142, "leaves the log as it is. Both delete the file; Cancel keeps it for"},
    {143, "the next start and ends Hourvex."},

    {145, "Incremental log files are made and deleted automatically. Each one"},
    {146, "sits beside its log and has the log's name with its suffix"},
    {147, "replaced (WORK.LOG has WORK.ILF); a name without a suffix gets"},
    {148, "the suffix .ILF ."},

    {150, "SYSTEM MENU"},
    {151, "Hourvex adds these items to its menu, which a click on the clock"},
    {152, "opens (About Hourvex... and Help are there too):"},

    {154, "Start Clock! resumes the clock, turning its frame and numerals"},
    {155, "light green."},

    {157, "Stop Clock! suspends the clock, turning its frame and numerals red."},

    {159, "Options... opens the Hourvex Options dialog, described in the next"},
    {160, "section."},

    {162, "Edit/view Log File starts the editor or browser chosen in the"},
    {163, "options on the log file. You may edit the log while the clock"},
    {164, "runs, since Hourvex writes to it only at the beginning or end of"},
    {165, "a session; the session in progress is not in the log yet. The"},
    {166, "item is greyed when no log file is in use, and a program that"},
    {167, "cannot be started is reported."},

    {169, "Close without Logging Comment first saves the elapsed time in the"},
    {170, "log, if a log file is used, and then ends Hourvex."},

    {172, "Restart without Logging Comment first saves the elapsed time in"},
    {173, "the log, if a log file is used, and then starts a new session."},

    {175, "Log Comment and Close stops the clock and, if a log file is used,"},
    {176, "asks for a comment and appends the session's line with it to the"},
    {177, "log file; then Hourvex ends. Cancel in the comment dialog leaves"},
    {178, "the comment empty, but the line is appended all the same."},

    {180, "Log Comment and Restart does the same, but instead of ending"},
    {181, "Hourvex it starts a new session, with the clock at zero and"},
    {182, "running."},

    {184, "HOURVEX OPTIONS"},
    {185, "The options live in ~/.config/hourvex/win.ini, or $HOURVEX_WININI."},

    {187, "Clock Format sets how the clock shows, and the log records, the"},
    {188, "elapsed time: in hours and minutes (hh:mm), hours and tenths"},
    {189, "(hh.h) or hours and hundredths of an hour (hh.hh)."},

    {191, "Initial State sets whether the clock is on or off when Hourvex"},
    {192, "starts; a change takes effect at the next start."},

    {194, "Autosave Interval sets how often, while the clock runs, Hourvex"},
    {195, "saves the elapsed time in the incremental log file, so that a"},
    {196, "crash loses at most one interval. (See INCREMENTAL LOG FILE about"},
    {197, "this file.) If Never is selected, Hourvex saves"},
    {198, "the incremental value only when the user suspends the clock."},

    {200, "Prompt for Comment on Exit sets whether Hourvex asks for a comment"},
    {201, "when the desktop session ends, as when you log out, so that the"},
    {202, "last line in the log can carry one."},

    {204, "Default Log File names the log that Hourvex uses when its command"},
    {205, "line names none. It is not required: without it, and without a"},
    {206, "name on the command line, Hourvex runs without a log. The"},
    {207, "default file name should not be given the suffix .ILF."},

    {209, "Editor/browser names the program, with any arguments, that Hourvex"},
    {210, "should spawn to edit or view the log. Notepad is the default."},
    {211, "Where no notepad is installed, notepad.exe opens the desktop's"},
    {212, "text editor. The interval on display is not in the log yet."},

    {214, "The Save button writes the current Options menu settings"},
    {215, "to the WIN.INI file."},

    {217, "The Cancel button discards what was entered, except that after a"},
    {218, "refused Save the editor entry stays in use until Hourvex ends."},

    {220, "Sleep Time is not in this dialog: write SleepTime=Ask, Count or"},
    {221, "Drop in the [Hourvex] section of win.ini. When the computer sleeps"},
    {222, "(or its clock jumps ahead) while the clock runs, Ask, the default,"},
    {223, "asks whether to count that time in the session; Count counts it"},
    {224, "and Drop leaves it out, both without asking."},

    {226, "Idle Time is not in this dialog either. While the clock runs, no key"},
    {227, "or pointer input for IdleMinutes=15 minutes (the default) is time"},
    {228, "away, and so is a locked screen for any time; IdleMinutes=0 leaves"},
    {229, "the lock alone. When you come back, Ask, the default of IdleTime=Ask,"},
    {230, "Count or Drop, asks whether to count it; Count counts it and Drop"},
    {231, "leaves it out, both without asking. Time away is seen on an X desktop"},
    {232, "with the SYNC extension, and a lock through logind or a screen saver."},

    {234, "WINDOWS RELEASES SUPPORTED"},
    {235, "Hourvex runs under Windows 3.0 in real, standard,"},
    {236, "and 386 enhanced modes."},

    {238, "LIMITATIONS"},
    {239, "Hourvex restarts on rolling over at 100 hours."},

    {241, "LEGAL"},
    {242, "You use Hourvex at your own risk and take all responsibility."},

    {244, "TRADEMARKS"},
    {245, "Windows is a trademark of Microsoft Corporation."},
    {246, "386 is a trademark of Intel Corporation."},

    {248, "DISTRIBUTION"},
    {249, "Feel free to pass Hourvex on to anyone who would like to try it."},
    {250, "Its README tells where its source and its issue tracker are."},

    {252, "THE PITCH"},
    {253, "If you find Hourvex useful, please contribute: not money, but"},
    {254, "reports, ideas and code. You can reach the project through:"},

    {256, "    The Hourvex developers"},
    {257, "    at the project's source repository (see its README)"},
    {258, "    and its issue tracker"},

    {260, COPYRIGHT_LINE},
};

// Counts the entries that carry text, not the lines of the help: the 161 identifiers have 34 gaps,
// so this comes to 127, and HELP_TEXT_LINES stays the number to use for the lines. It has to be
// computed here, below the initializer, because resources.h declares HelpText without a bound and
// sizeof cannot be applied to it elsewhere. The value is a constant expression, so it is set
// before any initialization at run time, and the copy in ProgramResources is right whatever order
// the files are linked in. The extern declarations in resources.h give both constants external
// linkage; without that include they would be private to their file.
const int HelpTextCount = sizeof HelpText / sizeof HelpText[0];
