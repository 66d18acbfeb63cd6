// status.cpp — the running clock's status as --status prints it: one line for a status bar
// to show, or one JSON object for one that parses.
#include "app/app.h"

#include <cstdio>
#include <ctime>

#include "platform/utf8.h"

namespace {

std::string BaseNameOf(const std::string& log) {
    const std::size_t slash = log.rfind('/');
    return slash == std::string::npos ? log : log.substr(slash + 1);
}

// A JSON string: the quote, the backslash and the control characters escaped; the bytes of a
// name that is no UTF-8 become U+FFFD, so the object always parses.
std::string JsonString(const std::string& text) {
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            json += escape;
            ++i;
        } else if (c < 0x80) {
            json += static_cast<char>(c);
            ++i;
        } else {
            const std::size_t sequence = platform::Utf8SequenceLength(text[i]);
            bool whole = c >= 0xC2 && c <= 0xF4 && i + sequence <= text.size();
            for (std::size_t k = 1; whole && k < sequence; ++k) whole = platform::IsContinuationByte(text[i + k]);
            if (whole) {
                json.append(text, i, sequence);
                i += sequence;
            } else {
                json += "\xEF\xBF\xBD";
                ++i;
            }
        }
    }
    return json + "\"";
}

// Local time with its offset from UTC, "2026-12-26T09:00:00+01:00".
std::string IsoLocalTime(long long seconds) {
    const std::time_t moment = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&moment, &local)) return "";
    char text[40];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0) return "";
    std::string iso(text);
    // strftime's offset is +0100; ISO 8601's extended form, which JSON readers take, +01:00.
    if (iso.size() >= 5) iso.insert(iso.size() - 2, ":");
    return iso;
}

}  // namespace

std::string StatusText(const CLOCKSTATUS& status, const std::string& log) {
    std::string text = std::string(status.elapsedText) + (status.running ? " running" : " stopped") + " -- today " +
                       status.todayText;
    if (!log.empty()) text += " -- " + BaseNameOf(log);
    return text;
}

std::string StatusJson(const CLOCKSTATUS& status, const std::string& log) {
    char numbers[96];
    std::string json = "{\"text\":" + JsonString(StatusText(status, log));
    json += ",\"class\":";
    json += status.running ? "\"running\"" : "\"stopped\"";
    json += ",\"running\":";
    json += status.running ? "true" : "false";
    std::snprintf(numbers, sizeof numbers, ",\"elapsed\":%lld,\"today\":%lld", static_cast<long long>(status.elapsed),
                  static_cast<long long>(status.today));
    json += numbers;
    json += ",\"started\":" + JsonString(IsoLocalTime(status.started));
    json += ",\"log\":" + JsonString(log) + "}";
    return json;
}
