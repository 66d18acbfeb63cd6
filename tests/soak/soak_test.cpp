// soak_test.cpp — the crash soak: Hourvex runs in a child process with a log in use and an
// autosave every 3 minutes on a clock that runs as fast as the machine allows, and is killed
// with SIGKILL at random moments, many of them inside an autosave; each next start merges what
// the killed one left; some kills come the moment a merged line reaches the log, between the
// append and the deletion of the incremental log file. After every kill the incremental log
// file is absent or one whole entry, the log has only grown by whole lines, no session is
// logged shorter than its last completed autosave, and none is offered to merge or logged a
// second time.
//
// HOURVEX_SOAK_SECONDS sets the time spent killing (110 by default); HOURVEX_SOAK_SEED
// repeats a run's random choices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using WallClock = std::chrono::steady_clock;

constexpr const char* LOG = "WORK.LOG";
constexpr const char* INCREMENTAL = "WORK.ILF";
constexpr const char* TEMPORARY = "WORK.ILF~";
constexpr const char* PROGRESS = "progress";
constexpr const char* MERGE_QUESTION = "An incremental log entry from a session starting on ";
// A fresh log every so many cycles keeps each check's reading short.
constexpr int CYCLES_PER_LOG = 300;
// Each cycle's session starts this much later than the one before, so that no two sessions of
// one log share a start text: a child rolls over to a new session every 100 hours, some 6000
// ticks, which takes it about a second, and no child runs that long but the last of a log.
constexpr std::int64_t CYCLE_SPACING_SECONDS = 11 * 24 * 3600 + 7 * 60;
constexpr std::int64_t FIRST_START = 1'700'000'000;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = text.find(separator, from);
        fields.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return fields;
        from = at + 1;
    }
}

// hh:mm, as many hour digits as there are, into seconds.
std::optional<std::int64_t> ElapsedSeconds(const std::string& text) {
    std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || text.size() - colon != 3) return std::nullopt;
    std::int64_t hours = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        hours = hours * 10 + (text[i] - '0');
    }
    if (!std::isdigit(static_cast<unsigned char>(text[colon + 1])) ||
        !std::isdigit(static_cast<unsigned char>(text[colon + 2])))
        return std::nullopt;
    return hours * 3600 + ((text[colon + 1] - '0') * 10 + (text[colon + 2] - '0')) * 60;
}

struct Entry {
    std::string session;   // date TAB time: which session it belongs to
    std::int64_t seconds = 0;
};

// The three fields of an incremental log file's line, or why it is not one.
std::optional<Entry> IncrementalEntry(const std::string& line, std::string* why) {
    const std::vector<std::string> fields = Split(line, '\t');
    if (fields.size() != 3) {
        *why = "it has " + std::to_string(fields.size()) + " fields";
        return std::nullopt;
    }
    for (const std::string& field : fields)
        if (field.empty() || field.find_first_of(" \r\n") != std::string::npos) {
            *why = "a field is empty or holds a blank or a line end";
            return std::nullopt;
        }
    std::optional<std::int64_t> seconds = ElapsedSeconds(fields[2]);
    if (!seconds) {
        *why = "its elapsed text is no hh:mm";
        return std::nullopt;
    }
    return Entry{fields[0] + "\t" + fields[1], *seconds};
}

// A temporary folder of the soak's own, removed with what it holds.
class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hourvex-soak-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data())) path_ = name.data();
    }
    ~Folder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& Path() const { return path_; }
    std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// What the parent watches of the folder: the opening, renaming and deleting of the autosave's
// temporary, which tells whether a kill landed inside an autosave, and each write to the log.
class TemporaryWatch {
public:
    explicit TemporaryWatch(const std::string& folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_MOVED_FROM | IN_DELETE | IN_MODIFY);
    }
    ~TemporaryWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    TemporaryWatch(const TemporaryWatch&) = delete;
    TemporaryWatch& operator=(const TemporaryWatch&) = delete;
    bool Usable() const { return fd_ >= 0; }

    // Takes the events so far; returns how many autosaves began among them.
    int Drain() {
        int opened = 0;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return opened;
            for (char* at = buffer; at < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                if (event->len > 0 && std::string(event->name) == LOG && (event->mask & IN_MODIFY)) ++logWrites_;
                if (event->len > 0 && std::string(event->name) == TEMPORARY && !(event->mask & IN_MODIFY)) {
                    if (event->mask & IN_OPEN) {
                        inside_ = true;
                        ++opened;
                    } else {
                        inside_ = false;
                    }
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

    // Waits until `count` more autosaves have begun, or the time runs out.
    bool AwaitAutosaves(int count, std::chrono::milliseconds limit) {
        const auto end = WallClock::now() + limit;
        while (count > 0) {
            count -= Drain();
            if (count <= 0) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - WallClock::now()).count();
            if (left <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left));
        }
        return true;
    }

    // Waits until the log has been written to, or the time runs out.
    bool AwaitLogWrite(std::chrono::milliseconds limit) {
        const auto end = WallClock::now() + limit;
        for (;;) {
            Drain();
            if (logWrites_ > 0) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - WallClock::now()).count();
            if (left <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left));
        }
    }

    // The temporary was opened and neither renamed over nor deleted since.
    bool Inside() const { return inside_; }
    void Forget() {
        inside_ = false;
        logWrites_ = 0;
    }

private:
    int fd_ = -1;
    bool inside_ = false;
    int logWrites_ = 0;
};

struct Child {
    pid_t pid = -1;
};

Child StartChild(const Folder& folder, std::int64_t startSeconds) {
    std::vector<std::string> settings = {
        "HOURVEX_SOAK_START=" + std::to_string(startSeconds),
        std::string("HOURVEX_SOAK_PROGRESS=") + PROGRESS,
        "HOURVEX_WININI=" + folder.PathOf("win.ini"),
        // The session lock goes beside the log, not into the user's own runtime folder.
        "XDG_RUNTIME_DIR=" + folder.PathOf("run"),
        // And the reserved entry, which a killed child leaves behind.
        "XDG_STATE_HOME=" + folder.PathOf("state"),
        "TZ=UTC",
    };
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& s : settings) replaced = replaced || s.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = HOURVEX_SOAK_CHILD;
    std::string log = LOG;
    char* argv[] = {program.data(), log.data(), nullptr};

    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        if (chdir(folder.Path().c_str()) != 0) _exit(126);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    return child;
}

// The child's progress records, read after its death.
struct Progress {
    std::vector<std::string> boxes;
    std::vector<std::string> faults;           // stuck, badsave, records not understood
    std::map<std::string, std::int64_t> saved;   // per session: the longest completed autosave
    std::map<std::string, std::int64_t> ran;     // per session: how long it had run at the kill
};

Progress ReadProgress(const std::string& path) {
    Progress progress;
    std::string text = ReadFile(path);
    // A record is written whole; one cut short by the kill would have no line end.
    if (!text.empty() && text.back() != '\n') text.erase(text.rfind('\n') + 1);
    std::string session;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> f = Split(line, '\t');
        if (f[0] == "session" && f.size() == 3) {
            session = f[1] + "\t" + f[2];
        } else if (f[0] == "tick" && f.size() == 2) {
            progress.ran[session] = std::stoll(f[1]);
        } else if (f[0] == "save" && f.size() == 5) {
            std::string why;
            std::optional<Entry> entry = IncrementalEntry(f[2] + "\t" + f[3] + "\t" + f[4], &why);
            if (!entry || entry->session != session) {
                progress.faults.push_back("an autosave wrote \"" + line + "\"");
                continue;
            }
            std::int64_t& longest = progress.saved[session];
            longest = std::max(longest, entry->seconds);
        } else if (f[0] == "box" && f.size() == 3) {
            progress.boxes.push_back(f[2]);
        } else {
            progress.faults.push_back("the child reported \"" + line + "\"");
        }
    }
    return progress;
}

struct Findings {
    long cycles = 0;
    long killsInsideAutosave = 0;
    long merges = 0;
    long killsBetweenAppendAndDelete = 0;   // the log had grown and the incremental log file stayed
    long doubleOffers = 0;                  // merge questions for a session already in the log
    long sessionsLoggedTwice = 0;
    std::int64_t worstLoss = 0;   // seconds a session had run beyond what its line shows
};

// One log's history across many children: what has been saved and not yet logged.
class Ledger {
public:
    explicit Ledger(const Folder& folder) : folder_(folder) {}

    // Checks the files after a child's death and settles what its records and the new log lines
    // say. Returns an empty text, or what is wrong.
    std::string AfterDeath(const Progress& progress, Findings& findings) {
        for (const std::string& box : progress.boxes)
            if (box.rfind(MERGE_QUESTION, 0) != 0) return "a message box showed: \"" + box + "\"";
        if (!progress.faults.empty()) return progress.faults.front();
        for (const auto& [session, seconds] : progress.saved) {
            std::int64_t& owed = owed_[session];
            owed = std::max(owed, seconds);
        }
        for (const auto& [session, seconds] : progress.ran) ran_[session] = seconds;

        // Asked before this child's lines are settled: a question for a session logged by an
        // earlier child offers it twice.
        for (const std::string& box : progress.boxes)
            if (logged_.count(QuestionSession(box))) ++findings.doubleOffers;

        std::optional<Entry> leftover;
        if (std::string why = CheckIncremental(&leftover); !why.empty()) return why;
        std::vector<Entry> added;
        if (std::string why = CheckLog(&added); !why.empty()) return why;

        for (const Entry& line : added) {
            if (!logged_.insert(line.session).second) ++findings.sessionsLoggedTwice;
            auto owed = owed_.find(line.session);
            if (owed == owed_.end()) continue;
            if (line.seconds < owed->second)
                return "the session of " + Printable(line.session) + " was logged with " +
                       std::to_string(line.seconds) + " s, shorter than its last completed autosave of " +
                       std::to_string(owed->second) + " s";
            ++findings.merges;
            findings.worstLoss = std::max(findings.worstLoss, ran_[line.session] - line.seconds);
            owed_.erase(owed);
        }
        for (const auto& [session, seconds] : owed_) {
            if (leftover && leftover->session == session && leftover->seconds >= seconds) continue;
            return "the session of " + Printable(session) + " saved " + std::to_string(seconds) +
                   " s and is neither in the log nor in the incremental log file";
        }
        return {};
    }

    // Sessions still waiting in the incremental log file, other than `current`.
    std::vector<std::string> OwedBesides(const std::set<std::string>& current) const {
        std::vector<std::string> waiting;
        for (const auto& [session, seconds] : owed_)
            if (!current.count(session)) waiting.push_back(Printable(session));
        return waiting;
    }

private:
    // The date TAB time that a merge question names.
    static std::string QuestionSession(const std::string& question) {
        const std::size_t date = std::strlen(MERGE_QUESTION);
        const std::size_t at = question.find(" at ", date);
        const std::size_t found = question.find(" was found.", at);
        if (at == std::string::npos || found == std::string::npos) return {};
        return question.substr(date, at - date) + "\t" + question.substr(at + 4, found - at - 4);
    }

    static std::string Printable(std::string session) {
        std::replace(session.begin(), session.end(), '\t', ' ');
        return session;
    }

    std::string CheckIncremental(std::optional<Entry>* leftover) const {
        const std::string path = folder_.PathOf(INCREMENTAL);
        if (!Exists(path)) return {};
        const std::string bytes = ReadFile(path);
        std::string why;
        if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0) {
            why = "it does not end in CR LF";
        } else if (bytes.find_first_of("\r\n") != bytes.size() - 2) {
            why = "it holds more than one line";
        } else {
            *leftover = IncrementalEntry(bytes.substr(0, bytes.size() - 2), &why);
        }
        if (*leftover) return {};
        return "the incremental log file holds \"" + bytes + "\": " + why;
    }

    std::string CheckLog(std::vector<Entry>* added) {
        const std::string bytes = ReadFile(folder_.PathOf(LOG));
        if (bytes.compare(0, log_.size(), log_) != 0 || bytes.size() < log_.size())
            return "the log changed where it had been written before";
        const std::string grown = bytes.substr(log_.size());
        if (!grown.empty() && (grown.size() < 2 || grown.compare(grown.size() - 2, 2, "\r\n") != 0))
            return "the log grew by \"" + grown + "\", not by whole lines";
        std::size_t from = 0;
        while (from < grown.size()) {
            const std::size_t end = grown.find("\r\n", from);
            const std::string line = grown.substr(from, end - from);
            from = end + 2;
            const std::vector<std::string> f = Split(line, '\t');
            std::optional<std::int64_t> seconds = f.size() == 4 ? ElapsedSeconds(f[2]) : std::nullopt;
            if (!seconds || f[0].empty() || f[1].empty() || line.find('\n') != std::string::npos)
                return "the log grew by the line \"" + line + "\"";
            added->push_back(Entry{f[0] + "\t" + f[1], *seconds});
        }
        log_ = bytes;
        return {};
    }

    const Folder& folder_;
    std::string log_;
    std::map<std::string, std::int64_t> owed_;
    std::map<std::string, std::int64_t> ran_;
    std::set<std::string> logged_;
};

std::int64_t SoakSeconds() {
    const char* setting = std::getenv("HOURVEX_SOAK_SECONDS");
    if (setting && *setting) return std::max<std::int64_t>(1, std::atoll(setting));
    return 110;
}

std::uint64_t Seed() {
    const char* setting = std::getenv("HOURVEX_SOAK_SEED");
    if (setting && *setting) return std::strtoull(setting, nullptr, 10);
    return std::random_device{}();
}

void SpinMicroseconds(std::int64_t microseconds) {
    const auto end = WallClock::now() + std::chrono::microseconds(microseconds);
    while (WallClock::now() < end) {
    }
}

// Kills the child and waits for it; false (with the reason) when it had ended on its own.
bool Kill(const Child& child, std::string* why) {
    ::kill(child.pid, SIGKILL);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    std::ostringstream m;
    if (WIFEXITED(status))
        m << "the child ended on its own with exit code " << WEXITSTATUS(status);
    else
        m << "the child ended by signal " << WTERMSIG(status);
    *why = m.str();
    return false;
}

// Waits until the child has come past its start-up (a leftover entry merged) and begun to count.
bool AwaitFirstTick(const Folder& folder, std::chrono::milliseconds limit) {
    const auto end = WallClock::now() + limit;
    while (WallClock::now() < end) {
        const std::string text = ReadFile(folder.PathOf(PROGRESS));
        if (text.rfind("tick\t", 0) == 0 || text.find("\ntick\t") != std::string::npos) return true;
        SpinMicroseconds(200);
    }
    return false;
}

TEST(CrashSoak, KillsAtRandomMomentsLoseNoCompletedAutosave) {
    const std::int64_t budget = SoakSeconds();
    const std::uint64_t seed = Seed();
    std::mt19937_64 random(seed);
    std::printf("soak: killing for %lld s, seed %llu (HOURVEX_SOAK_SEED repeats it)\n",
                static_cast<long long>(budget), static_cast<unsigned long long>(seed));
    Findings findings;
    const auto end = WallClock::now() + std::chrono::seconds(budget);
    std::int64_t start = FIRST_START;

    while (WallClock::now() < end && !HasFailure()) {
        Folder folder;
        ASSERT_FALSE(folder.Path().empty()) << "no temporary folder";
        std::ofstream(folder.PathOf("win.ini")) << "[Hourvex]\nAutoSave=3min\n";
        std::ofstream(folder.PathOf(LOG)).flush();
        std::filesystem::create_directory(folder.PathOf("run"));
        std::filesystem::permissions(folder.PathOf("run"), std::filesystem::perms::owner_all);
        TemporaryWatch watch(folder.Path());
        ASSERT_TRUE(watch.Usable()) << "inotify: errno " << errno;
        Ledger ledger(folder);

        for (int cycle = 0; cycle <= CYCLES_PER_LOG && !HasFailure(); ++cycle) {
            const bool last = cycle == CYCLES_PER_LOG || WallClock::now() >= end;
            std::filesystem::remove(folder.PathOf(PROGRESS));
            watch.Drain();
            watch.Forget();
            const bool merging = Exists(folder.PathOf(INCREMENTAL));
            const std::size_t logBefore = ReadFile(folder.PathOf(LOG)).size();
            const Child child = StartChild(folder, start);
            start += CYCLE_SPACING_SECONDS;
            ASSERT_GT(child.pid, 0) << "fork: errno " << errno;

            if (last) {
                // The last child of a log must merge what the one before left.
                if (!AwaitFirstTick(folder, std::chrono::seconds(20)))
                    ADD_FAILURE() << "the child never began to count";
            } else if (merging && random() % 3 == 0) {
                // At once when the merged line is written: the kill falls between the append
                // and the deletion of the incremental log file, or just after it.
                watch.AwaitLogWrite(std::chrono::seconds(1));
            } else if (random() % 2 == 0) {
                // A kill some microseconds after an autosave began, so it lands inside one.
                watch.AwaitAutosaves(1 + static_cast<int>(random() % 4), std::chrono::seconds(1));
                SpinMicroseconds(static_cast<std::int64_t>(random() % 300));
            } else {
                // Anywhere: from before the program is up to after many autosaves.
                std::uniform_real_distribution<double> exponent(1.0, 4.5);
                SpinMicroseconds(static_cast<std::int64_t>(std::pow(10.0, exponent(random))));
            }
            std::string why;
            if (!Kill(child, &why)) {
                const std::string progress = ReadFile(folder.PathOf(PROGRESS));
                FAIL() << why << "; its last records:\n" << progress.substr(progress.size() > 600 ? progress.size() - 600 : 0);
            }
            watch.Drain();
            ++findings.cycles;
            if (ReadFile(folder.PathOf(LOG)).size() > logBefore && Exists(folder.PathOf(INCREMENTAL)) && merging)
                ++findings.killsBetweenAppendAndDelete;
            if (watch.Inside()) ++findings.killsInsideAutosave;

            const Progress progress = ReadProgress(folder.PathOf(PROGRESS));
            if (std::string fault = ledger.AfterDeath(progress, findings); !fault.empty()) {
                ADD_FAILURE() << "after kill " << findings.cycles << ": " << fault << "\nthe log:\n"
                              << ReadFile(folder.PathOf(LOG));
                break;
            }
            if (last) {
                std::set<std::string> current;
                for (const auto& [session, seconds] : progress.ran) current.insert(session);
                const std::vector<std::string> waiting = ledger.OwedBesides(current);
                EXPECT_TRUE(waiting.empty()) << "a start did not merge the session of " << waiting.front();
                break;
            }
        }
    }

    std::printf("soak: %ld cycles, %ld kills inside an autosave (estimated), worst loss %lld seconds\n",
                findings.cycles, findings.killsInsideAutosave, static_cast<long long>(findings.worstLoss));
    std::printf("soak: %ld sessions merged after a kill; %ld kills between a merged line and the deletion of "
                "its incremental log file; %ld sessions offered again, %ld logged twice\n",
                findings.merges, findings.killsBetweenAppendAndDelete, findings.doubleOffers,
                findings.sessionsLoggedTwice);
    EXPECT_GT(findings.killsInsideAutosave, 0) << "no kill landed inside an autosave: the soak proved little";
    EXPECT_GT(findings.killsBetweenAppendAndDelete, 0) << "no kill landed between a merge's append and its delete";
    EXPECT_EQ(findings.doubleOffers, 0) << "a session in the log was offered to merge again";
    EXPECT_EQ(findings.sessionsLoggedTwice, 0);
}

}  // namespace
