#include "console/linux/terminal_caps.h"

#include <curses.h>
#include <term.h>

#include <string_view>

#include "console/core/shown_text.h"

namespace yagi {

namespace {

bool hasString(const char* name) {
    const char* s = tigetstr(name);
    // tigetstr gives null for an absent capability and (char*)-1 for a name that is no string
    // capability, which must not be dereferenced.
    return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0';
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The string capability without its padding ($<...>), "" when not given.
std::string stringCap(const char* name) {
    if (!hasString(name)) return "";
    std::string out;
    for (const char* p = tigetstr(name); *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            while (*p != '\0' && *p != '>') ++p;
            if (*p == '\0') break;
            continue;
        }
        out += *p;
    }
    return out;
}

// Copies a plain string (no parameters) that fits into the fixed array; false otherwise.
template <std::size_t N>
bool copyPlain(const std::string& text, char (&to)[N]) {
    if (text.empty() || text.size() >= N || text.find('%') != std::string::npos) return false;
    text.copy(to, text.size());
    to[text.size()] = '\0';
    return true;
}

// tmux, too, names its terminals screen... by default in older versions.
bool insideGnuScreen(const TerminalEnvironment& env) {
    return startsWith(env.term, "screen") && !env.inTmux;
}

}  // namespace

TerminalCaps readTerminalCaps(const std::string& term) {
    TerminalCaps caps;
    if (term.empty()) return caps;
    int status = 0;
    // The descriptor only serves to look up the size, which is asked for elsewhere.
    if (setupterm(term.c_str(), -1, &status) != OK) {
        // 1: found, but a hardcopy terminal, which cannot place the cursor at all; 0 and -1:
        // no entry or no database.
        if (status == 1) caps = TerminalCaps{true, false, false, false, -1, false, false, "", ""};
        return caps;
    }
    caps.found = true;
    caps.cursorAddressing = hasString("cup");
    caps.backgroundErase = tigetflag("bce") > 0;
    caps.alternateScreen = hasString("smcup");
    caps.colours = tigetnum("colors");
    if (caps.colours < 0) caps.colours = -1;
    caps.directColour = tigetflag("RGB") > 0 || tigetflag("Tc") > 0;
    caps.repeat = hasString("rep");
    caps.enterAlternate = stringCap("smcup");
    caps.leaveAlternate = stringCap("rmcup");
    del_curterm(cur_term);
    return caps;
}

DisplayChoice chooseDisplay(const TerminalEnvironment& env, const TerminalCaps& caps) {
    DisplayChoice choice;
    if (env.term.empty() || env.term == "dumb" || (caps.found && !caps.cursorAddressing)) {
        choice.unusable = "yagi: the terminal" +
                          (env.term.empty() ? std::string(" (TERM is not set)")
                                            : " (TERM=" + shownText(env.term) + ")") +
                          " cannot place the cursor; a full-screen terminal is needed";
        return choice;
    }
    DisplayOptions& o = choice.options;
    const bool colorTermSays24Bit = env.colorTerm == "truecolor" || env.colorTerm == "24bit";
    o.monochrome = caps.found && caps.colours < 8;
    o.boldBrights = caps.found && !o.monochrome && caps.colours < 16;
    o.trueColor =
        !o.monochrome && (caps.directColour || (colorTermSays24Bit && !insideGnuScreen(env)));
    // Eterm shows no UTF-8 at all, whatever the locale: ASCII stand-ins there.
    o.utf8 = env.utf8 && !startsWith(env.term, "Eterm");
    o.linuxConsole = env.term == "linux";
    const bool named256 = env.term.size() >= 9 && env.term.ends_with("-256color");
    o.palette256 =
        !o.trueColor && !o.linuxConsole && !o.monochrome && (caps.colours >= 256 || named256);
    o.backgroundErase = caps.backgroundErase;
    o.alternateScreen = caps.alternateScreen && !o.linuxConsole;
    // The entry's own strings where both are plain and fit; else the xterm ones stay.
    DisplayOptions entry = o;
    if (copyPlain(caps.enterAlternate, entry.alternateScreenOn) &&
        copyPlain(caps.leaveAlternate, entry.alternateScreenOff)) {
        o = entry;
    }
    o.repeatGlyph = caps.found && caps.repeat;
    return choice;
}

bool isKnownTerminal(TerminalFamily family) {
    switch (family) {
        case TerminalFamily::XTerm:
        case TerminalFamily::Vte:
        case TerminalFamily::Kitty:
        case TerminalFamily::Foot:
        case TerminalFamily::Tmux:
        case TerminalFamily::WezTerm:
            return true;
        case TerminalFamily::Konsole:
        case TerminalFamily::Unknown:
            break;
    }
    return false;
}

}  // namespace yagi
