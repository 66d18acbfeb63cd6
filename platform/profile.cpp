// profile.cpp — the profile calls over a real INI file, rewritten atomically so that a crash
// or a full disk never leaves half a settings file.
#include "platform/core.h"
#include "platform/presentation.h"
#include "platform/utf8.h"
#include "platform/win.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A settings file larger than this is not a settings file; it is left alone rather than
// read whole into memory.
constexpr std::size_t MaximumProfileBytes = 64u << 20;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

struct ProfileLine {
    std::string text;     // without its line ending
    // "\n", "\r\n", or for a last line "" (none) or "\r" (a CR LF cut short, as a file
    // edited elsewhere can end); the CR is no part of the line's value either way.
    std::string ending;
};

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;     // the section's or the key's
    std::string_view value;    // the key's, unquoted
    std::size_t valueStart = 0;   // where the value's text starts in the line
};

// Where a key is, or where it would go.
struct KeyPlace {
    long keyLine = -1;
    long sectionLine = -1;   // the first section of the name
    long insertAfter = -1;   // that section's last key line, or its header
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A name read from the file may hold a NUL, which no name asked for does: it then differs in
// length and never matches.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strcmpi(std::string(a).c_str(), std::string(b).c_str()) == 0;
}

ParsedLine ParseLine(std::string_view text, bool firstLine) {
    ParsedLine parsed;
    std::size_t start = 0;
    if (firstLine && text.substr(0, ByteOrderMark.size()) == ByteOrderMark) start = ByteOrderMark.size();
    while (start < text.size() && IsBlank(text[start])) ++start;
    if (start == text.size() || text[start] == ';' || text[start] == '#') return parsed;
    if (text[start] == '[') {
        std::size_t close = text.find(']', start + 1);
        if (close == std::string_view::npos) return parsed;
        parsed.kind = LineKind::Section;
        parsed.name = TrimBlanks(text.substr(start + 1, close - start - 1));
        return parsed;
    }
    std::size_t equals = text.find('=', start);
    if (equals == std::string_view::npos) return parsed;
    parsed.kind = LineKind::Key;
    parsed.name = TrimBlanks(text.substr(start, equals - start));
    std::size_t valueStart = equals + 1;
    while (valueStart < text.size() && IsBlank(text[valueStart])) ++valueStart;
    parsed.valueStart = valueStart;
    std::string_view value = TrimBlanks(text.substr(valueStart));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // A C text ends at its first NUL, whatever the file holds after it.
    std::size_t nul = value.find('\0');
    if (nul != std::string_view::npos) value = value.substr(0, nul);
    parsed.value = value;
    return parsed;
}

// A line ends at LF, CR LF or a lone CR (the line end of old Macintosh files).
std::vector<ProfileLine> SplitLines(std::string_view bytes) {
    std::vector<ProfileLine> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(ProfileLine{std::string(bytes.substr(start)), ""});
            break;
        }
        const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        const std::string ending = crlf ? "\r\n" : bytes[end] == '\r' ? "\r" : "\n";
        lines.push_back(ProfileLine{std::string(bytes.substr(start, end - start)), ending});
        start = end + ending.size();
    }
    return lines;
}

// The line ending new lines get: the file's own, LF for a new file.
std::string LineEndingOf(const std::vector<ProfileLine>& lines) {
    for (const ProfileLine& line : lines)
        if (!line.ending.empty()) return line.ending;
    return "\n";
}

// A line that gets another after it needs a line ending first.
void CompleteLine(ProfileLine& line, const std::string& ending) {
    if (line.ending.empty()) line.ending = ending;
}

// A file that is not text these calls read: UTF-16, by its byte-order marks or, without one,
// by the NUL beside the first character (a settings file begins with a character of ASCII),
// and any NUL before the first section. Its keys would be found wrong or not at all.
bool IsForeignText(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") return true;
    if (bytes.size() >= 2 && (bytes[0] == '\0') != (bytes[1] == '\0')) return true;
    std::size_t start = 0;
    for (bool first = true; start < bytes.size(); first = false) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        if (ParseLine(line, first).kind == LineKind::Section) return false;
        if (line.find('\0') != std::string_view::npos) return true;
        start = end + 1;
    }
    return false;
}

KeyPlace FindKey(const std::vector<ProfileLine>& lines, std::string_view section, std::string_view key) {
    KeyPlace place;
    bool inSection = false;
    bool inFirstSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ParsedLine parsed = ParseLine(lines[i].text, i == 0);
        if (parsed.kind == LineKind::Section) {
            inSection = SameName(parsed.name, section);
            inFirstSection = inSection && place.sectionLine < 0;
            if (inFirstSection) place.sectionLine = place.insertAfter = static_cast<long>(i);
        } else if (parsed.kind == LineKind::Key && inSection) {
            if (SameName(parsed.name, key)) {
                place.keyLine = static_cast<long>(i);
                return place;
            }
            if (inFirstSection) place.insertAfter = static_cast<long>(i);
        }
    }
    return place;
}

enum class ReadOutcome { Read, Missing, Failed };

ReadOutcome ReadProfileFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    // Non-blocking, so that a settings path naming a FIFO never hangs the program.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Failed;
    struct ::stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::size_t>(status.st_size) > MaximumProfileBytes) {
        ::close(fd);
        return ReadOutcome::Failed;
    }
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > MaximumProfileBytes) {
            ::close(fd);
            return ReadOutcome::Failed;
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadOutcome::Read;
}

// The value as a line of the file holds it, so that it reads back exactly: blanks at its
// ends, or a double quote at its start, would otherwise be taken as the file's layout.
std::string EncodeValue(std::string_view value) {
    bool quote = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || value.front() == '"');
    return quote ? "\"" + std::string(value) + "\"" : std::string(value);
}

bool HoldsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The target holds either all of the old bytes or all of the new ones, and keeps its mode.
bool ReplaceFile(const std::string& path, const std::string& bytes, const struct ::stat* previous) {
    std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    if (bytes.size() > UINT_MAX) {
        errno = EFBIG;
        return false;
    }
    const int mode = previous ? static_cast<int>(previous->st_mode & 07777) : KEEP_UMASK_MODE;
    return ReplaceFileAtomically(path.c_str(), temporary.c_str(), bytes.data(), static_cast<UINT>(bytes.size()), mode) == 0;
}

// The file a write replaces: the target of a symbolic link, so the link survives.
std::string WriteTarget(const std::string& path) {
    struct ::stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string target = resolved;
    std::free(resolved);
    return target;
}

bool ValidNames(std::string_view section, std::string_view key) {
    if (section.empty() || key.empty()) return false;
    if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos) return false;
    return key.front() != '[' && key.front() != ';' && key.front() != '#';
}

}  // namespace

namespace platform {

std::string ProfilePath() {
    if (!core::State().profileFile.empty()) return core::State().profileFile;
    const char* explicitPath = std::getenv("HOURVEX_WININI");
    if (explicitPath && *explicitPath) return explicitPath;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
    std::string base = config && config[0] == '/' ? std::string(config) : core::HomeFolder() + "/.config";
    return base + "/hourvex/win.ini";
}

}  // namespace platform

namespace platform::core {

int ProfileStringIn(std::string_view text, LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string_view result = defaultValue ? defaultValue : "";
    std::vector<ProfileLine> lines;
    if (section && key) {
        lines = SplitLines(text);
        KeyPlace place = FindKey(lines, TrimBlanks(section), TrimBlanks(key));
        if (place.keyLine >= 0)
            result = ParseLine(lines[static_cast<std::size_t>(place.keyLine)].text, place.keyLine == 0).value;
    }
    return static_cast<int>(platform::CopyUtf8(buffer, static_cast<std::size_t>(size), result.data(), result.size()));
}

int ProfileIntIn(std::string_view text, LPCSTR section, LPCSTR key, int defaultValue) {
    if (!section || !key) return defaultValue;
    std::vector<ProfileLine> lines = SplitLines(text);
    KeyPlace place = FindKey(lines, TrimBlanks(section), TrimBlanks(key));
    if (place.keyLine < 0) return defaultValue;
    std::string_view value = ParseLine(lines[static_cast<std::size_t>(place.keyLine)].text, place.keyLine == 0).value;
    bool negative = !value.empty() && value.front() == '-';
    if (negative) value.remove_prefix(1);
    if (value.empty() || value.front() < '0' || value.front() > '9') return defaultValue;
    long long number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') break;
        // Saturate, with room for the one extra unit of INT_MIN.
        if (number <= static_cast<long long>(INT_MAX) + 1) number = number * 10 + (c - '0');
    }
    if (negative) return number > static_cast<long long>(INT_MAX) ? INT_MIN : static_cast<int>(-number);
    return number > INT_MAX ? INT_MAX : static_cast<int>(number);
}

bool ProfileEntryAcceptable(LPCSTR section, LPCSTR key, LPCSTR value) {
    if (!section || !key || !value) return false;
    // A line break would end the line early and turn the rest into a line of its own.
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) return false;
    return ValidNames(TrimBlanks(section), TrimBlanks(key));
}

std::string WithProfileValue(std::string_view text, LPCSTR section, LPCSTR key, LPCSTR value) {
    std::string_view sectionName = TrimBlanks(section);
    std::string_view keyName = TrimBlanks(key);
    std::vector<ProfileLine> lines = SplitLines(text);
    std::string ending = LineEndingOf(lines);
    std::string keyLine = std::string(keyName) + "=" + EncodeValue(value);
    KeyPlace place = FindKey(lines, sectionName, keyName);
    if (place.keyLine >= 0) {
        ProfileLine& line = lines[static_cast<std::size_t>(place.keyLine)];
        // Keep the line's own spelling of the key and its layout up to the value.
        line.text = line.text.substr(0, ParseLine(line.text, place.keyLine == 0).valueStart) + EncodeValue(value);
    } else if (place.sectionLine >= 0) {
        ProfileLine& after = lines[static_cast<std::size_t>(place.insertAfter)];
        CompleteLine(after, ending);
        lines.insert(lines.begin() + place.insertAfter + 1, ProfileLine{keyLine, ending});
    } else {
        if (!lines.empty()) {
            CompleteLine(lines.back(), ending);
            if (!TrimBlanks(lines.back().text).empty()) lines.push_back(ProfileLine{"", ending});
        }
        lines.push_back(ProfileLine{"[" + std::string(sectionName) + "]", ending});
        lines.push_back(ProfileLine{keyLine, ending});
    }

    std::string replaced;
    replaced.reserve(text.size() + keyLine.size() + sectionName.size() + 8);
    for (const ProfileLine& line : lines) replaced += line.text + line.ending;
    return replaced;
}

}  // namespace platform::core

namespace {

// A file that cannot be read, or is no text these calls read, reads as one with no keys:
// every call gives its default.
std::string ProfileText() {
    std::string bytes;
    if (ReadProfileFile(platform::ProfilePath(), bytes) != ReadOutcome::Read || IsForeignText(bytes)) bytes.clear();
    return bytes;
}

}  // namespace

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const std::string text = section && key ? ProfileText() : std::string();
    return platform::core::ProfileStringIn(text, section, key, defaultValue, buffer, size);
}

int GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
    if (!section || !key) return defaultValue;
    return platform::core::ProfileIntIn(ProfileText(), section, key, defaultValue);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    if (!platform::core::ProfileEntryAcceptable(section, key, value)) return FALSE;
    std::string path = WriteTarget(platform::ProfilePath());
    std::string bytes;
    ReadOutcome outcome = ReadProfileFile(path, bytes);
    if (outcome == ReadOutcome::Failed) return FALSE;
    struct ::stat previous {};
    bool existed = outcome == ReadOutcome::Read && ::stat(path.c_str(), &previous) == 0;
    if (!existed && !platform::core::MakeFolders(platform::core::FolderOf(path))) return FALSE;
    // Lines kept from a file of another encoding would make a file of two; a write, which
    // only the person's own Save asks for, replaces it by a text file.
    if (IsForeignText(bytes)) bytes.clear();
    const std::string replaced = platform::core::WithProfileValue(bytes, section, key, value);
    return ReplaceFile(path, replaced, existed ? &previous : nullptr) ? TRUE : FALSE;
}

void UseProfileFile(LPCSTR name) { platform::core::State().profileFile = name ? name : ""; }

BOOL ProfileFileReadable() {
    std::string bytes;
    return ReadProfileFile(platform::ProfilePath(), bytes) != ReadOutcome::Read || !IsForeignText(bytes) ? TRUE : FALSE;
}

int GetProfileFileName(LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const std::string path = platform::ProfilePath();
    return static_cast<int>(platform::CopyUtf8(buffer, static_cast<std::size_t>(size), path.data(), path.size()));
}
