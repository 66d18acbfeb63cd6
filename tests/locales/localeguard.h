// localeguard.h — runs a test under one locale: one compiled for the tests into the build
// folder (generate.sh), or C, POSIX and C.UTF-8, which every machine has. The locale comes
// back as it was afterwards.
//
//   LocaleGuard locale("de_DE.UTF-8");
//   if (!locale.Available()) GTEST_SKIP() << locale.Missing();
#pragma once

#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string>

class LocaleGuard {
public:
    explicit LocaleGuard(std::string name) : name_(std::move(name)) {
        Keep("LC_ALL", oldAll_);
        Keep("LOCPATH", oldPath_);
        ::setenv("LC_ALL", name_.c_str(), 1);
#ifdef HOURVEX_TEST_LOCALES
        ::setenv("LOCPATH", HOURVEX_TEST_LOCALES, 1);
#endif
    }
    ~LocaleGuard() {
        Restore("LC_ALL", oldAll_);
        Restore("LOCPATH", oldPath_);
    }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

    bool Available() const {
        locale_t locale = ::newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, name_.c_str(), static_cast<locale_t>(nullptr));
        if (locale == static_cast<locale_t>(nullptr)) return false;
        ::freelocale(locale);
        return true;
    }
    std::string Missing() const {
        return "the locale " + name_ + " could not be made for the tests (needs localedef, package locales)";
    }

private:
    static void Keep(const char* name, std::optional<std::string>& old) {
        if (const char* value = std::getenv(name)) old = value;
    }
    static void Restore(const char* name, const std::optional<std::string>& old) {
        if (old) ::setenv(name, old->c_str(), 1);
        else ::unsetenv(name);
    }
    std::string name_;
    std::optional<std::string> oldAll_;
    std::optional<std::string> oldPath_;
};
