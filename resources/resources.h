// resources.h — the program's resources: the icon, the dialog templates and the help text.
#pragma once

#include "platform/win.h"

// ---- resources.cpp: the table the platform looks resources up in ----------------------------
extern const ResourceTable ProgramResources;

// ---- icon.cpp -------------------------------------------------------------------------------
inline constexpr const char* ICON_NAME = "HOURVEX";
extern const IconResource HourvexIcon;

// ---- templates.cpp --------------------------------------------------------------------------
// The one version: the About box shows VERSION_LINE, --version prints VERSION, and the build
// takes the project's (the package's) from this line.
#define HOURVEX_VERSION "1.00"
inline constexpr char VERSION[] = HOURVEX_VERSION;
inline constexpr char VERSION_LINE[] = "Version " HOURVEX_VERSION;
// The About box and the last line of the help text say the same.
inline constexpr const char* COPYRIGHT_LINE = "Copyright (c) 2026 The Hourvex developers";
extern const DialogTemplate OptionsTemplate;   // "OPTIONS"
extern const DialogTemplate CommentTemplate;   // "LOGCMMNT"
extern const DialogTemplate AboutTemplate;     // "ABOUT"

// ---- helptext.cpp ---------------------------------------------------------------------------
inline constexpr UINT HELP_FIRST_STRING = 100;
inline constexpr int HELP_TEXT_LINES = 161;    // identifiers 100 to 260
inline constexpr int HELP_LINE_SIZE = 80;      // the buffer a line is loaded into
extern const StringResource HelpText[];
extern const int HelpTextCount;                // strings with text (the others are empty lines)
