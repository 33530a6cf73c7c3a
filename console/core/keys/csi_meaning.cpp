#include "console/core/keys/csi_meaning.h"

#include "console/core/keys/key_event.h"

namespace yagi {

using namespace pc_keys;

namespace {

// ---- Parameters of a control sequence ----------------------------------------------------

constexpr int kAbsent = kAbsentParameter;
constexpr int kMaxParameterValue = 10'000'000;  // larger numbers saturate

}  // namespace

Parameters parseParameters(std::string_view text) {
    Parameters p;
    if (text.empty()) return p;
    for (auto& field : p.values) field.fill(kAbsent);
    p.count = 1;
    p.subCounts[0] = 1;
    for (char c : text) {
        const std::size_t f = p.count - 1;
        if (c >= '0' && c <= '9') {
            int& v = p.values[f][p.subCounts[f] - 1];
            v = (v == kAbsent ? 0 : v) * 10 + (c - '0');
            if (v > kMaxParameterValue) v = kMaxParameterValue;
        } else if (c == ';' && p.count < Parameters::kFields) {
            ++p.count;
            p.subCounts[p.count - 1] = 1;
        } else if (c == ':' && p.subCounts[f] < Parameters::kSubFields) {
            ++p.subCounts[f];
        } else {
            p.valid = false;
            return p;
        }
    }
    return p;
}

bool isPlainNumber(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

namespace {

// ---- Keys reported by code (kitty's CSI u, xterm's modifyOtherKeys) -----------------------

// CSI code[:shifted[:base]] ; modifiers[:event] ; text u
void addKittyKey(Events& out, const Parameters& p) {
    constexpr int kReleaseEvent = 3;
    if (p.at(1, 1, 1) == kReleaseEvent) return;
    const int bits = modifierBits(p.at(1, 0, 1));
    if (p.count >= 3 && p.at(2, 0, kAbsent) > 0 && !(bits & (kAlt | kCtrl | kNoPcModifier))) {
        // The terminal tells the text the key produced.
        for (std::size_t i = 0; i < p.subCounts[2]; ++i) {
            const int c = p.at(2, i, kAbsent);
            if (c > 0) addCharacter(out, static_cast<char32_t>(c));
        }
        return;
    }
    const int code = p.at(0, 0, kAbsent);
    if (code < 0) return;
    addCodedKey(out, code, p.at(0, 1, kAbsent), bits, true);
}

// ---- CSI and SS3 sequences ---------------------------------------------------------------

// CSI n ~ (and rxvt's CSI n $, n ^, n @): the VT220 numbering of the editing and function keys.
void addNumberedKey(Events& out, int n, int bits) {
    switch (n) {
        case 1:
        case 7:
            addFunctionKey(out, Fn::Home, bits);
            return;
        case 2:
            addFunctionKey(out, Fn::Insert, bits);
            return;
        case 3:
            addFunctionKey(out, Fn::Delete, bits);
            return;
        case 4:
        case 8:
            addFunctionKey(out, Fn::End, bits);
            return;
        case 5:
            addFunctionKey(out, Fn::PageUp, bits);
            return;
        case 6:
            addFunctionKey(out, Fn::PageDown, bits);
            return;
        case 23:
            addFunctionKey(out, Fn::F11, bits);
            return;
        case 24:
            addFunctionKey(out, Fn::F12, bits);
            return;
        default:
            break;
    }
    if (n >= 11 && n <= 15) {
        addFunctionKey(out, functionKey(n - 10), bits);
    } else if (n >= 17 && n <= 21) {
        addFunctionKey(out, functionKey(n - 11), bits);
    } else {
        // rxvt and the Linux console send Shift+F3 to Shift+F10 as 25, 26, 28, 29, 31-34.
        constexpr std::array<int, 8> kShiftedF3ToF10 = {25, 26, 28, 29, 31, 32, 33, 34};
        for (std::size_t i = 0; i < kShiftedF3ToF10.size(); ++i) {
            if (n == kShiftedF3ToF10[i]) {
                addFunctionKey(out, functionKey(3 + static_cast<int>(i)), bits | kShift);
            }
        }
    }
    // Others, the bracketed paste markers 200 and 201 among them, are dropped.
}

}  // namespace

// The final byte of CSI 1;mod X or SS3 X that names a key without a character.
std::optional<Fn> letterKey(char final) {
    switch (final) {
        case 'A':
            return Fn::Up;
        case 'B':
            return Fn::Down;
        case 'C':
            return Fn::Right;
        case 'D':
            return Fn::Left;
        case 'H':
            return Fn::Home;
        case 'F':
            return Fn::End;
        case 'P':
            return Fn::F1;
        case 'Q':
            return Fn::F2;
        case 'R':
            return Fn::F3;
        case 'S':
            return Fn::F4;
        default:
            return std::nullopt;
    }
}

// rxvt's Shift+arrows (CSI a-d) and Ctrl+arrows (SS3 a-d).
std::optional<Fn> rxvtArrow(char final) {
    switch (final) {
        case 'a':
            return Fn::Up;
        case 'b':
            return Fn::Down;
        case 'c':
            return Fn::Right;
        case 'd':
            return Fn::Left;
        default:
            return std::nullopt;
    }
}

namespace {

void addTerminalName(Events& out, TerminalFamily family) {
    if (family == TerminalFamily::Unknown) return;
    out.push_back({KeyEventKind::TerminalName, {static_cast<std::uint8_t>(family), 0}});
}

// The secondary device attributes, CSI > Pp ; Pv ; Pc c: the terminal type Pp names xterm (41)
// and VTE (65); the other numbers are shared by many terminals (1 by most, mosh among them), but
// konsole's type 1 with its fixed version 115 is its own (it gives no version number there).
void addSecondaryAttributes(Events& out, const Parameters& p) {
    const int type = p.at(0, 0, kAbsent);
    const int version = p.at(1, 0, kAbsent);
    addTerminalName(out, type == 41                    ? TerminalFamily::XTerm
                         : type == 65                  ? TerminalFamily::Vte
                         : type == 1 && version == 115 ? TerminalFamily::Konsole
                                                       : TerminalFamily::Unknown);
}

}  // namespace

void interpretCsi(Events& out, std::string_view parameters, bool intermediates, char final) {
    if (!parameters.empty() && parameters[0] >= '<' && parameters[0] <= '?') {
        // Private parameters: answers of the terminal and mouse reports.
        if (parameters[0] == '>' && final == 'c' && !intermediates) {
            const Parameters p = parseParameters(parameters.substr(1));
            if (p.valid) addSecondaryAttributes(out, p);
            return;
        }
        if (parameters[0] != '?' || intermediates) return;
        const Parameters p = parseParameters(parameters.substr(1));
        if (!p.valid) return;
        if (final == 'u') {
            out.push_back(
                {KeyEventKind::KittyFlags, {static_cast<std::uint8_t>(p.at(0, 0, 0) & 0xFF), 0}});
        } else if (final == 'c') {
            out.push_back({KeyEventKind::DeviceAttributes, {}});
        }
        return;
    }
    if (intermediates) return;
    const Parameters p = parseParameters(parameters);
    if (!p.valid) return;
    constexpr int kReleaseEvent = 3;
    const int bits = modifierBits(p.at(1, 0, 1));
    const bool released = p.at(1, 1, 1) == kReleaseEvent;
    switch (final) {
        case 'u':
            addKittyKey(out, p);
            return;
        case '~':
            if (released) return;
            if (p.at(0, 0, kAbsent) == 27 && p.count >= 3) {  // xterm's modifyOtherKeys
                addCodedKey(out, p.at(2, 0, kAbsent), kAbsent, bits, false);
            } else {
                addNumberedKey(out, p.at(0, 0, kAbsent), bits);
            }
            return;
        case '$':
            addNumberedKey(out, p.at(0, 0, kAbsent), kShift);
            return;
        case '^':
        case '@':
            if (p.count == 1) addNumberedKey(out, p.at(0, 0, kAbsent), kCtrl);
            return;
        case 'Z':
            if (p.count == 0) addKey(out, pc::kShiftTab);
            return;
        case 'R':
            // With parameters, a cursor position report.
            if (p.count == 0) addFunctionKey(out, Fn::F3, 0);
            return;
        default:
            break;
    }
    if (const auto fn = letterKey(final)) {
        if (p.count <= 2 && p.at(0, 0, 1) == 1 && !released) addFunctionKey(out, *fn, bits);
    } else if (const auto arrow = rxvtArrow(final)) {
        if (p.count == 0) addFunctionKey(out, *arrow, kShift);
    }
    // Everything else, focus reports (CSI I, CSI O) among them, is dropped.
}

}  // namespace yagi
