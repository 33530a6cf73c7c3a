#include "console/linux/terminal.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/platform.h"
#include "console/linux/terminal_caps.h"
#include "console/linux/terminal_display.h"
#include "console/linux/terminal_keys.h"
#include "console/linux/terminal_session.h"
#include "console/linux/terminal_signals.h"

namespace {

// How long the end of the program waits for answers to the start-up queries still on their way.
constexpr int kAnswerWaitMs = 200;

std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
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

bool openTerminal() {
    // One session for the whole run: the signal handlers refer to it until the process ends.
    static TerminalSession session;
    static TerminalDisplay display(session);
    static TerminalKeys keys(session);
    const TerminalEnvironment env{envText("TERM"), envText("COLORTERM"), localeIsUtf8(),
                                  std::getenv("TMUX") != nullptr};
    const DisplayChoice choice = chooseDisplay(env, readTerminalCaps(env.term));
    if (choice.unusable) {
        std::fprintf(stderr, "%s\n", choice.unusable->c_str());
        return false;
    }
    session.options = choice.options;
    if (!beginSession(session, STDIN_FILENO, STDOUT_FILENO)) {
        std::fprintf(stderr, "yagi: cannot use the terminal: %s\n", std::strerror(errno));
        return false;
    }
    // Keys typed ahead of the start are delivered like any other, Enter included.
    keys.noteTypedAhead();
    session.beforeRestore = [] { keys.awaitAnswers(kAnswerWaitMs); };
    installTerminalSignals(session);
    // The Linux console knows neither query; its answers would only arrive as stray keys.
    if (!session.options.linuxConsole) session.afterFirstEnter = [] { keys.sendQueries(); };
    platform().display = &display;
    platform().keys = &keys;
    return true;
}
