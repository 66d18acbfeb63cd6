// locale.cpp — what the user's locale says about dates, times and numbers: the facts the
// settings file's [intl] keys hold, given by the locale the environment names wherever a
// key is absent.
#include "platform/win.h"

#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <string>

#include "platform/utf8.h"

namespace {

// A locale of one category as the environment names it (LC_ALL, then the category's own
// variable, then LANG), or the C locale when the one named is not installed. Made at each
// call rather than kept, so a test that changes the environment sees the change; the
// program reads these facts only when it reads its international settings.
class CategoryLocale {
public:
    explicit CategoryLocale(int mask) {
        locale_ = newlocale(mask, "", static_cast<locale_t>(nullptr));
        if (locale_ == static_cast<locale_t>(nullptr)) locale_ = newlocale(mask, "C", static_cast<locale_t>(nullptr));
    }
    ~CategoryLocale() {
        if (locale_ != static_cast<locale_t>(nullptr)) freelocale(locale_);
    }
    CategoryLocale(const CategoryLocale&) = delete;
    CategoryLocale& operator=(const CategoryLocale&) = delete;

    std::string Item(nl_item item) const {
        if (locale_ == static_cast<locale_t>(nullptr)) return "";
        const char* text = nl_langinfo_l(item, locale_);
        return text ? text : "";
    }

private:
    locale_t locale_;
};

// A locale such as de_DE.ISO-8859-1 gives its texts in its own code set; the program's texts
// are UTF-8. A text that cannot be converted reads as empty, which the program takes as
// "the locale says nothing".
std::string ToUtf8(const std::string& text, const std::string& codeset) {
    if (text.empty() || codeset.empty() || codeset == "UTF-8" || codeset == "ANSI_X3.4-1968") return text;
    iconv_t converter = iconv_open("UTF-8", codeset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return "";
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    std::size_t done = iconv(converter, &in, &inLeft, &to, &outLeft);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1)) return "";
    out.resize(out.size() - outLeft);
    return out;
}

std::string TimeItem(nl_item item) {
    CategoryLocale time(LC_TIME_MASK);
    return ToUtf8(time.Item(item), time.Item(_NL_TIME_CODESET));
}

}  // namespace

int GetLocaleText(UINT item, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string text;
    switch (item) {
    case LOCALE_TIME_NAME: text = CategoryLocale(LC_TIME_MASK).Item(_NL_LOCALE_NAME(LC_TIME)); break;
    case LOCALE_DATE_PICTURE: text = TimeItem(D_FMT); break;
    case LOCALE_TIME_PICTURE: text = TimeItem(T_FMT); break;
    case LOCALE_12HOUR_PICTURE: text = TimeItem(T_FMT_AMPM); break;
    case LOCALE_AM: text = TimeItem(AM_STR); break;
    case LOCALE_PM: text = TimeItem(PM_STR); break;
    case LOCALE_DECIMAL: {
        CategoryLocale numeric(LC_NUMERIC_MASK);
        text = ToUtf8(numeric.Item(RADIXCHAR), numeric.Item(_NL_NUMERIC_CODESET));
        break;
    }
    default: break;
    }
    // POSIX is the C locale under another name; the program need not know both.
    if (item == LOCALE_TIME_NAME && text == "POSIX") text = "C";
    return static_cast<int>(platform::CopyUtf8(buffer, static_cast<std::size_t>(size), text.c_str(), text.size()));
}
