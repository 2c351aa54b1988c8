#include "platform/os/locale_info.h"

#include <langinfo.h>
#include <locale.h>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

std::optional<std::string>& overrideName() {
    static std::optional<std::string> name;
    return name;
}

// A locale object owned for the duration of one question.
class LocaleHandle {
public:
    explicit LocaleHandle(const char* name) : loc_(::newlocale(LC_ALL_MASK, name, nullptr)) {}
    ~LocaleHandle() {
        if (loc_) ::freelocale(loc_);
    }
    LocaleHandle(const LocaleHandle&) = delete;
    LocaleHandle& operator=(const LocaleHandle&) = delete;
    locale_t get() const { return loc_; }

private:
    locale_t loc_;
};

// The glibc item for a Windows item number; -1 when glibc has none.
long glibcItem(uint32_t lctype) {
    if (lctype >= 0x38 && lctype <= 0x43) return MON_1 + static_cast<long>(lctype - 0x38);
    if (lctype >= 0x44 && lctype <= 0x4F) return ABMON_1 + static_cast<long>(lctype - 0x44);
    switch (lctype) {
        case 0x14:
            return CRNCYSTR;
        case 0x15:
            return INT_CURR_SYMBOL;
        case 0x1001:
            return _NL_IDENTIFICATION_LANGUAGE;
        case 0x1002:
            return _NL_IDENTIFICATION_TERRITORY;
        case 0x7:
            return _NL_ADDRESS_COUNTRY_AB3;
        default:
            return -1;
    }
}

}  // namespace

void setLocaleOverride(std::optional<std::string> name) {
    overrideName() = std::move(name);
}

std::string localeItem(uint32_t lctype) {
    const long item = glibcItem(lctype);
    if (item < 0) return {};
    // An empty name means the user's locale from LC_ALL, LC_* and LANG.
    const LocaleHandle loc(overrideName() ? overrideName()->c_str() : "");
    if (!loc.get()) return {};
    std::string text = ::nl_langinfo_l(static_cast<nl_item>(item), loc.get());
    // The currency symbol comes with a mark for its place ("-" before, "+" after, "." for the
    // decimal point).
    if (lctype == 0x14 && !text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == '.'))
        text.erase(0, 1);
    const std::string codeset = ::nl_langinfo_l(CODESET, loc.get());
    return AllTrim(codeset == "UTF-8" ? utf8ToAnsi(text) : text);
}

}  // namespace zorv
