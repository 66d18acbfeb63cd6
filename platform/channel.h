// channel.h — the clock channel: how a command of the user's (hourvex --start, --stop,
// --toggle, --status) reaches the clock running on a log, from both ends. The clock's end is
// OpenClockChannel in win.h; this header is for the command line, which loads no display, and
// for the core. Nothing here includes Qt.
//
// The channel is a Unix stream socket in the user's runtime folder (the one the session locks
// are in, chosen from the uid alone, 0700), the socket itself 0600. A connection carries one
// request line and one answer line, then closes:
//
//   request:  "start\n", "stop\n", "toggle\n" or "status\n", at most CHANNEL_REQUEST_MOST bytes
//   answer:   "ok\n"                     the command was taken, as the menu takes it
//             "busy\n"                   a question or dialog is open in the clock
//             "status\t" running "\t" elapsed seconds "\t" elapsed text "\t" today's seconds
//                 "\t" today's text "\t" started (seconds since 1970) "\t" log "\n"
//             "error\t" what "\n"        a request that is none of the above
//
// A peer of another uid gets nothing: the connection is closed unanswered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win.h"

namespace platform {

// A request line holds at most this many bytes, its LF included; a longer one is refused.
inline constexpr std::size_t CHANNEL_REQUEST_MOST = 32;

enum class RequestRead {
    Request,    // a whole line that names a request: *request is set
    Unknown,    // a whole line that names none
    TooLong,    // no LF within CHANNEL_REQUEST_MOST bytes
    Partial,    // no LF yet, and room for more
};
// Reads what a peer sent so far (any bytes). A request is the line before the first LF; a CR
// before the LF is allowed, nothing else around the word is.
RequestRead ReadClockRequest(std::string_view received, UINT* request);

// The names the clock's socket goes by in the runtime folder, for a log (the same file under
// any name, as the session locks know it): first by the log's folder and name within it,
// then, when the file exists, by the file's own identity. A clock that runs without a log
// has one name of its own.
std::vector<std::string> ClockChannelNames(const std::string& logName);

// The status answer, both ways. The texts hold no TAB or line end (the log's are replaced by
// blanks); ReadStatusAnswer is false for a line that is no such answer.
std::string StatusAnswerLine(const CLOCKSTATUS& status, const std::string& log);
bool ReadStatusAnswer(std::string_view line, CLOCKSTATUS* status, std::string* log);

// Asks the clock running on the log: sends the request line (without its LF) and sets
// *answer to the answer line without its LF. 1 answered; 0 no clock listens on that log;
// -1 a clock was reached but gave no answer within timeoutMilliseconds.
int AskRunningClock(const std::string& logName, const char* request, std::string* answer,
                    int timeoutMilliseconds = 5000);

// The clock side, for the presentation: serves every connection that waits on the listening
// socket (the descriptor Presentation::WatchChannel was given). Never waits on a peer longer
// than a moment, and answers while a dialog or message box is open.
void ServeClockChannel();

}  // namespace platform
