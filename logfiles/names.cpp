// names.cpp — the program's names: the log, the default log, the editor, the incremental log
// file and the comment.
#include "logfiles/logfiles.h"

SessionNames Names;
