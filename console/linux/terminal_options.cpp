#include "console/linux/terminal_options.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace yagi {

namespace {

bool envIs(const char* name, std::string_view value) {
    const char* v = std::getenv(name);
    return v != nullptr && value == v;
}

// Whether the user's locale takes UTF-8, asked without changing the program's own locale.
bool localeIsUtf8() {
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return false;
    const char* codeset = nl_langinfo_l(CODESET, loc);
    const bool utf8 = codeset != nullptr &&
                      (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    freelocale(loc);
    return utf8;
}

}  // namespace

DisplayOptions displayOptionsFromEnvironment() {
    DisplayOptions o;
    o.trueColor = envIs("COLORTERM", "truecolor") || envIs("COLORTERM", "24bit");
    o.linuxConsole = envIs("TERM", "linux");
    o.utf8 = localeIsUtf8();
    return o;
}

}  // namespace yagi
