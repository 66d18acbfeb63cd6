// testing.h — seams of the core for tests: a fresh state between runs in one process, and
// failures that root (who runs the tests) could not otherwise meet.
#pragma once

#include "platform/win.h"

#include <string>

namespace platform {

// Destroys every window without sending it a message, empties the queue, forgets timers,
// menus, objects, dialogs, message boxes, classes, the quit flag, injected faults and the
// timer refusal: the state of a new process. The presentation and resources stay installed.
void ResetPlatformState();

// The state of a process that has ended, for the next "process" a test starts: every window,
// class, timer, queued message, menu, object, dialog and message box is gone, and whatever
// else a process holds is released; what belongs to the machine (injected file faults, the
// timer refusal) stays.
void EndProcess();

// Makes every following SetTimer refuse (return 0) until called with false.
void RefuseTimers(bool refuse);

// Rewrite: an open that could write anywhere in the file (OpenFile with OF_WRITE or
// OF_READWRITE, _lcreat), as an append-only file refuses it; OF_APPEND and OF_READ pass.
enum class FileOperation { Open, Create, Write, Flush, Rename, Delete, Truncate, Rewrite };

// Makes `operation` fail with `error` (an errno value such as ENOSPC or EACCES) for the file
// `name` (matched as given to the file call, or by its last path component), from the
// `afterCount`-th such call on (0: the next). For Rename the name is the target's. Until
// ClearFileFaults.
void InjectFileFault(const std::string& name, FileOperation operation, int error, int afterCount = 0);
void ClearFileFaults();

// The folders that the user's runtime folder is chosen in, in place of /run/user and /tmp, so
// that a test's locks never meet the machine's; empty texts give the machine's back. Kept
// across EndProcess and ResetPlatformState, as a machine's folders are.
void UseRuntimeFolderRoots(const std::string& userRuntimeRoot, const std::string& temporaryRoot);

}  // namespace platform
