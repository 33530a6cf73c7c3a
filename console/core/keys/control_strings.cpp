#include "console/core/keys/control_strings.h"

#include <array>
#include <utility>

#include "console/core/cursor_shape.h"

namespace yagi {

namespace {

constexpr std::uint8_t kEsc = 0x1B, kBel = 0x07, kCan = 0x18, kSub = 0x1A;
constexpr std::uint8_t kC1Lead = 0xC2;  // the lead byte of U+0080 to U+00BF in UTF-8
constexpr std::uint8_t kSt = 0x9C, kCsi = 0x9B;

std::uint8_t byteAt(std::string_view s, std::size_t i) {
    return static_cast<std::uint8_t>(s[i]);
}

// The 7-bit final of a C1 string introducer (DCS 0x90, SOS 0x98, OSC 0x9D, PM 0x9E, APC 0x9F).
char stringKindOfC1(std::uint8_t c1) {
    switch (c1) {
        case 0x90:
            return 'P';
        case 0x98:
            return 'X';
        case 0x9D:
            return ']';
        case 0x9E:
            return '^';
        case 0x9F:
            return '_';
        default:
            return 0;
    }
}

bool isStringKind(char c) {
    return c == 'P' || c == ']' || c == 'X' || c == '^' || c == '_';
}

// The terminal that names itself so in its XTVERSION answer.
TerminalFamily familyOfVersion(std::string_view name) {
    constexpr std::array<std::pair<std::string_view, TerminalFamily>, 6> kNames = {{
        {"XTerm(", TerminalFamily::XTerm},
        {"kitty(", TerminalFamily::Kitty},
        {"foot(", TerminalFamily::Foot},
        {"tmux ", TerminalFamily::Tmux},
        {"WezTerm ", TerminalFamily::WezTerm},
        {"Konsole ", TerminalFamily::Konsole},
    }};
    for (const auto& [prefix, family] : kNames) {
        if (name.substr(0, prefix.size()) == prefix) return family;
    }
    return TerminalFamily::Unknown;
}

}  // namespace

std::optional<StringStart> controlStringStart(std::string_view s) {
    if (s.empty()) return std::nullopt;
    const std::uint8_t b = byteAt(s, 0);
    if (b == kEsc && s.size() >= 2 && isStringKind(s[1])) {
        return StringStart{StringForm::SevenBit, 2, s[1]};
    }
    if (const char kind = stringKindOfC1(b)) return StringStart{StringForm::EightBit, 1, kind};
    if (b == kC1Lead && s.size() >= 2) {
        if (const char kind = stringKindOfC1(byteAt(s, 1))) {
            return StringStart{StringForm::Utf8, 2, kind};
        }
    }
    return std::nullopt;
}

std::size_t c1CsiLength(std::string_view s) {
    if (!s.empty() && byteAt(s, 0) == kCsi) return 1;
    if (s.size() >= 2 && byteAt(s, 0) == kC1Lead && byteAt(s, 1) == kCsi) return 2;
    return 0;
}

StringEnd findStringEnd(std::string_view s, std::size_t from, StringForm form) {
    for (std::size_t i = from; i < s.size(); ++i) {
        const std::uint8_t b = byteAt(s, i);
        if (b == kEsc) {
            if (i + 1 == s.size()) return {false, false, 0, 0, i, 0};
            // ESC \ is the terminator; ESC with anything else ends the string and begins anew.
            return byteAt(s, i + 1) == '\\' ? StringEnd{true, false, i, i + 2, 0, i + 2}
                                            : StringEnd{true, false, i, i, 0, i + 2};
        }
        if (b == kBel) return {true, false, i, i + 1, 0, i + 1};
        if (b == kCan || b == kSub) return {true, true, i, i + 1, 0, i + 1};
        if (form == StringForm::EightBit && b == kSt) return {true, false, i, i + 1, 0, i + 1};
        if (form == StringForm::Utf8 && b == kC1Lead) {
            if (i + 1 == s.size()) return {false, false, 0, 0, i, 0};
            if (byteAt(s, i + 1) == kSt) return {true, false, i, i + 2, 0, i + 2};
        }
    }
    return {false, false, 0, 0, s.size(), 0};
}

void interpretDcs(std::string_view text, std::vector<KeyEvent>& out) {
    if (text.substr(0, 2) == ">|") {
        const TerminalFamily family = familyOfVersion(text.substr(2));
        if (family != TerminalFamily::Unknown) {
            out.push_back({KeyEventKind::TerminalName, {static_cast<std::uint8_t>(family), 0}});
        }
        return;
    }
    if (text.size() < 3 || (text[0] != '0' && text[0] != '1') || text.substr(1, 2) != "$r") {
        return;
    }
    const std::optional<int> shape = cursorShapeOfReport(text.substr(3));
    out.push_back(
        {KeyEventKind::CursorShape, shape ? PcKey{static_cast<std::uint8_t>(*shape), 1} : PcKey{}});
}

}  // namespace yagi
