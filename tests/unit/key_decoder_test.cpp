#include "console/core/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace yagi {

namespace {

// Events as text: "character/keyCode" for a key, "Break", "Suspend", "Kitty(flags)", "DA",
// "Shape(shape)", "Name(family)".
std::string describe(const std::vector<KeyEvent>& events) {
    std::string text;
    for (const KeyEvent& e : events) {
        if (!text.empty()) text += ' ';
        switch (e.kind) {
            case KeyEventKind::Key:
                text += std::to_string(e.key.character) + "/" + std::to_string(e.key.keyCode);
                break;
            case KeyEventKind::Break:
                text += "Break";
                break;
            case KeyEventKind::Suspend:
                text += "Suspend";
                break;
            case KeyEventKind::KittyFlags:
                text += "Kitty(" + std::to_string(e.key.character) + ")";
                break;
            case KeyEventKind::DeviceAttributes:
                text += "DA";
                break;
            case KeyEventKind::CursorShape:
                text += "Shape(" +
                        (e.key.keyCode == 1 ? std::to_string(e.key.character) : std::string("?")) +
                        ")";
                break;
            case KeyEventKind::TerminalName:
                text += "Name(" + std::to_string(e.key.character) + ")";
                break;
        }
    }
    return text;
}

struct Case {
    // Where a hex escape is followed by a letter or digit that could belong to it, the literal is
    // split in two; joined, "\xFF" and "a" would be read as one escape.
    const char* bytes;
    // In xterm sequences the second parameter is 1 plus the modifier bits: Shift 1, Alt 2, Ctrl 4.
    // So "\x1B[1;5A" is Ctrl with cursor up, 0/141. With 6, Ctrl and Shift, the result is the
    // same; with 7, Ctrl and Alt, the Alt code 0/152 wins; 9 sets a bit outside these three and
    // gives no event.
    const char* events;  // everything, after the pause has passed
    // True where the bytes could still grow into something longer. A lone escape then turns into a
    // key when the pause passes, while "\x1B[1;5" waits as well but ends with no event.
    bool waits = false;  // something is still pending right after the bytes
};

// clang-format off
const Case kCases[] = {
    // Printable ASCII, with the US layout's key codes.
    {"a", "97/30"}, {"A", "65/30"}, {"z", "122/44"}, {"1", "49/2"}, {"0", "48/11"},
    {" ", "32/57"}, {"~", "126/41"}, {".", "46/52"}, {"&", "38/8"}, {",", "44/51"},
    {"145", "49/2 52/5 53/6"},
    // UTF-8 characters as code page 437 codes.
    {"\xC3\xA4", "132/0"}, {"\xC3\x9F", "225/0"}, {"\xC3\x9C", "154/0"},
    {"\xC3\xBC", "129/0"}, {"\xC3\xA9", "130/0"}, {"\xE2\x94\x80", "196/0"},
    {"\xE2\x96\x88", "219/0"}, {"\xE2\x95\xAC", "206/0"}, {"\xC2\xB1", "241/0"},
    {"\xC2\xA0", "255/0"}, {"\xCE\xB1", "224/0"}, {"\xE2\x8C\x82", "127/0"},
    // No code: the glyphs of the control codes, C1 characters, characters outside the page.
    {"\xE2\x98\xBA", ""}, {"\xE2\x86\x90", ""}, {"\xC2\x85", ""},
    {"\xE2\x82\xAC", ""}, {"\xF0\x9F\x98\x80x", "120/45"},
    // Invalid UTF-8 is dropped, what follows is kept.
    {"\xFF" "a", "97/30"}, {"\xC3" "a", "97/30"}, {"\x80\x80\xC3\xA4", "132/0"},
    {"\xC0\xAFz", "122/44"}, {"\xED\xA0\x80z", "122/44"}, {"\xF4\x90\x80\x80z", "122/44"},
    {"\xE2\x94z", "122/44"}, {"\xE0\x80\xAFz", "122/44"}, {"\xF0\x80\x80\xAFz", "122/44"}, {"\xC3", "", true},
    // Control bytes.
    {"\r", "13/28"}, {"\n", "10/36"}, {"\t", "9/15"}, {"\x7F", "8/14"}, {"\x08", "8/14"},
    {"\x03", "3/46"}, {"\x01", "1/30"}, {"\x1A", "26/44"}, {"\x1C", "Break"},
    {"\0", "0/3"}, {"\x1D", "29/27"}, {"\x1F", "31/12"},
    {"a\x1C" "b", "97/30 Break 98/48"},
    // Escape and Alt.
    {"\x1B", "27/1", true}, {"\x1B" "a", "0/30"}, {"\x1B" "A", "0/30"}, {"\x1BQ", "0/16"},
    {"\x1Bm", "0/50"}, {"\x1B" "1", "0/120"}, {"\x1B" "9", "0/128"}, {"\x1B" "0", "0/129"},
    {"\x1B-", "0/130"}, {"\x1B=", "0/131"}, {"\x1B/", "0/53"}, {"\x1B!", ""},
    {"\x1B\xC3\xA4", ""}, {"\x1B\r", "0/28"}, {"\x1B\x7F", "0/14"}, {"\x1B\t", "0/165"},
    {"\x1B\x03", "27/1 3/46"}, {"\x1B\x1C", "27/1 Break"},
    {"\x1B\x1B", "27/1 27/1", true}, {"\x1B\x1B[A", "27/1 0/72"},
    {"\x1B[", "0/26", true}, {"\x1BO", "0/24", true}, {"\x1B[\r", "0/26 13/28"},
    {"\x1BO\r", "0/24 13/28"},
    // xterm cursor and editing keys, with modifiers.
    {"\x1B[A", "0/72"}, {"\x1B[B", "0/80"}, {"\x1B[C", "0/77"}, {"\x1B[D", "0/75"},
    {"\x1B[H", "0/71"}, {"\x1B[F", "0/79"}, {"\x1B[1;2A", "0/72"}, {"\x1B[1;5A", "0/141"},
    {"\x1B[1;5B", "0/145"}, {"\x1B[1;5C", "0/116"}, {"\x1B[1;5D", "0/115"},
    {"\x1B[1;3A", "0/152"}, {"\x1B[1;3B", "0/160"}, {"\x1B[1;3C", "0/157"},
    {"\x1B[1;3D", "0/155"}, {"\x1B[1;5H", "0/119"}, {"\x1B[1;5F", "0/117"},
    {"\x1B[1;3H", "0/151"}, {"\x1B[1;3F", "0/159"}, {"\x1B[1;6A", "0/141"},
    {"\x1B[1;7A", "0/152"}, {"\x1B[1;9A", ""},
    {"\x1BOA", "0/72"}, {"\x1BOB", "0/80"}, {"\x1BOC", "0/77"}, {"\x1BOD", "0/75"},
    {"\x1BOH", "0/71"}, {"\x1BOF", "0/79"}, {"\x1BO5A", "0/141"},
    {"\x1B[2~", "0/82"}, {"\x1B[3~", "0/83"}, {"\x1B[5~", "0/73"}, {"\x1B[6~", "0/81"},
    {"\x1B[2;5~", "0/146"}, {"\x1B[3;5~", "0/147"}, {"\x1B[5;5~", "0/132"},
    {"\x1B[6;5~", "0/118"}, {"\x1B[2;3~", "0/162"}, {"\x1B[3;3~", "0/163"},
    {"\x1B[5;3~", "0/153"}, {"\x1B[6;3~", "0/161"}, {"\x1B[3;2~", "0/83"},
    // xterm function keys.
    {"\x1BOP", "0/59"}, {"\x1BOQ", "0/60"}, {"\x1BOR", "0/61"}, {"\x1BOS", "0/62"},
    {"\x1B[15~", "0/63"}, {"\x1B[17~", "0/64"}, {"\x1B[18~", "0/65"}, {"\x1B[19~", "0/66"},
    {"\x1B[20~", "0/67"}, {"\x1B[21~", "0/68"}, {"\x1B[23~", "0/133"}, {"\x1B[24~", "0/134"},
    {"\x1B[1;2P", "0/84"}, {"\x1B[1;5P", "0/94"}, {"\x1B[1;3P", "0/104"},
    {"\x1B[1;3S", "0/107"}, {"\x1B[P", "0/59"}, {"\x1B[15;2~", "0/88"},
    {"\x1B[21;2~", "0/93"}, {"\x1B[21;5~", "0/103"}, {"\x1B[21;3~", "0/113"},
    {"\x1B[23;2~", "0/135"}, {"\x1B[24;2~", "0/136"}, {"\x1B[23;5~", "0/137"},
    {"\x1B[24;5~", "0/138"}, {"\x1B[23;3~", "0/139"}, {"\x1B[24;3~", "0/140"},
    // xterm modifyOtherKeys.
    {"\x1B[27;5;97~", "1/30"}, {"\x1B[27;2;65~", "65/30"}, {"\x1B[27;5;13~", "10/28"},
    {"\x1B[27;3;97~", "0/30"}, {"\x1B[27;5;92~", "Break"}, {"\x1B[27;2;33~", "33/2"},
    // VT220 and rxvt.
    {"\x1B[1~", "0/71"}, {"\x1B[4~", "0/79"}, {"\x1B[7~", "0/71"}, {"\x1B[8~", "0/79"},
    {"\x1B[11~", "0/59"}, {"\x1B[12~", "0/60"}, {"\x1B[13~", "0/61"}, {"\x1B[14~", "0/62"},
    {"\x1B[2$", "0/82"}, {"\x1B[23$", "0/135"}, {"\x1B[11^", "0/94"}, {"\x1B[3^", "0/147"},
    {"\x1B[5^", "0/132"}, {"\x1B[11@", "0/94"}, {"\x1B[25~", "0/86"}, {"\x1B[34~", "0/93"},
    {"\x1BOa", "0/141"}, {"\x1BOb", "0/145"}, {"\x1BOc", "0/116"}, {"\x1BOd", "0/115"},
    {"\x1B[a", "0/72"}, {"\x1B[d", "0/75"}, {"\x1B[Z", "0/15"},
    {"\x1BOM", "13/28"}, {"\x1BOp", "48/82"}, {"\x1BOx", "56/72"}, {"\x1BOn", "46/83"},
    // The Linux console's F1-F5.
    {"\x1B[[A", "0/59"}, {"\x1B[[B", "0/60"}, {"\x1B[[C", "0/61"}, {"\x1B[[D", "0/62"},
    {"\x1B[[E", "0/63"}, {"\x1B[[Z", ""}, {"\x1B[[\r", "13/28"},
    // The kitty keyboard protocol.
    {"\x1B[27u", "27/1"}, {"\x1B[13u", "13/28"}, {"\x1B[9u", "9/15"}, {"\x1B[127u", "8/14"},
    {"\x1B[97u", "97/30"}, {"\x1B[97;5u", "1/30"}, {"\x1B[99;5u", "3/46"},
    {"\x1B[104;5u", "8/35"}, {"\x1B[97;6u", "1/30"}, {"\x1B[97;3u", "0/30"},
    {"\x1B[49;3u", "0/120"}, {"\x1B[48;3u", "0/129"}, {"\x1B[97;2u", "65/30"},
    {"\x1B[49;2u", "33/2"}, {"\x1B[228:196;2u", "142/0"}, {"\x1B[228u", "132/0"},
    {"\x1B[97;65u", "65/30"}, {"\x1B[97;2;65u", "65/30"}, {"\x1B[97;;229u", "134/0"},
    {"\x1B[97;1:2u", "97/30"}, {"\x1B[97;1:3u", ""}, {"\x1B[97;5:3u", ""},
    {"\x1B[97;9u", ""}, {"\x1B[92;5u", "Break"}, {"\x1B[92;6u", ""},
    {"\x1B[122;5u", "Suspend"}, {"\x1B[122;6u", "Suspend"}, {"\x1B[122;5:3u", ""},
    {"\x1B[122;7u", "0/44"}, {"\x1B[27;5;122~", "Suspend"}, {"\x1B[26u", ""},
    {"\x1B[57362;5u", "Break"}, {"\x1B[57362u", ""}, {"\x1B[57362;5:3u", ""},
    {"\x1B[127;5u", "127/14"}, {"\x1B[127;3u", "0/14"}, {"\x1B[9;2u", "0/15"},
    {"\x1B[9;5u", "0/148"}, {"\x1B[13;3u", "0/28"}, {"\x1B[13;5u", "10/28"},
    {"\x1B[27;3u", "0/1"}, {"\x1B[57399u", "48/82"}, {"\x1B[57414u", "13/28"},
    {"\x1B[57417u", "0/75"}, {"\x1B[57419;5u", "0/141"}, {"\x1B[57441;2u", ""},
    {"\x1B[57376u", ""}, {"\x1B[1;5:3A", ""}, {"\x1B[1;1:1A", "0/72"},
    {"\x1B[27u\x1B[27u", "27/1 27/1"},
    // Answers of the terminal, reports and paste markers.
    {"\x1B[?1u", "Kitty(1)"}, {"\x1B[?0u", "Kitty(0)"}, {"\x1B[?31u", "Kitty(31)"},
    {"\x1BP1$r2 q\x1B\\", "Shape(2)"}, {"\x1BP1$r0 q\x1B\\a", "Shape(0) 97/30"},
    {"\x1BP0$r\x1B\\", "Shape(?)"}, {"\x1BP1$r7 q\x1B\\", "Shape(?)"},
    {"\x1BP1$r0m\x1B\\", "Shape(?)"}, {"\x1BP1$r6 q", "", true}, {"\x1BP", "0/25", true},
    // ESC P followed by anything opens a control string: never typed, however it ends.
    {"\x1BPx", "", true}, {"\x1BP1x", "", true}, {"\x1BPx\x1B\\a", "97/30"},
    {"\x1B[?62;22c", "DA"}, {"\x1B[?1;2c", "DA"}, {"\x1B[>1;4000;0c", ""},
    // The terminal's name: secondary device attributes of xterm (41), VTE (65) and konsole
    // (1;115), XTVERSION.
    {"\x1B[>41;379;0c", "Name(1)"}, {"\x1B[>65;7006;1c", "Name(2)"}, {"\x1B[>1;10;0c", ""},
    {"\x1B[>1;115;0c", "Name(7)"}, {"\x1B[>0;115;0c", ""}, {"\x1B[>1;1150;0c", ""},
    {"\x1BP>|XTerm(379)\x1B\\", "Name(1)"}, {"\x1BP>|kitty(0.26.5)\x1B\\", "Name(3)"},
    {"\x1BP>|foot(1.13.1)\x1B\\", "Name(4)"}, {"\x1BP>|tmux 3.3a\x1B\\", "Name(5)"},
    {"\x1BP>|Konsole 22.12.3\x1B\\", "Name(7)"}, {"\x1BP>|Konsolex\x1B\\", ""},
    {"\x1BP>|mosh\x1B\\a", "97/30"}, {"\x1BP>|XTerm", "", true},
    {"\x1B[I", ""}, {"\x1B[O", ""}, {"\x1B[M !!", ""}, {"\x1B[M !!a", "97/30"},
    {"\x1B[<0;10;20M", ""}, {"\x1B[<0;10;20m", ""}, {"\x1B[12;40R", ""}, {"\x1B[1;2R", ""},
    {"\x1B[200~ab\x1B[201~", "97/30 98/48"}, {"\x1B[?1;2$y", ""}, {"\x1B[12;1$y", ""},
    // Unknown and malformed sequences are swallowed whole.
    {"\x1B[99~x", "120/45"}, {"\x1B[5;5;5;5;5;5~x", "120/45"}, {"\x1B[1;5Xx", "120/45"},
    {"\x1B[1 qx", "120/45"}, {"\x1B[1;\x03", "3/46"}, {"\x1B[1;5\x1B[A", "0/72"},
    {"\x1B[1;5", "", true}, {"\x1BO1;", "", true}, {"\x1B[99999999999999999999u", ""},
    {"\x1B[1;99999999999A", ""}, {"\x1BOEx", "120/45"},
};
// clang-format on

// Decodes the bytes, read by read, all at time 0; then lets the pause pass.
std::string decodeAll(const std::vector<std::string>& reads, bool* waited = nullptr) {
    KeyDecoder decoder;
    std::vector<KeyEvent> out;
    for (const std::string& read : reads) decodeBytes(decoder, read, 0, out);
    if (waited) *waited = decodeDeadline(decoder) >= 0;
    // A cut-off answer's pause is followed by one more, for what may still come of it.
    for (int pause = 0; pause < 2 && decodeDeadline(decoder) >= 0; ++pause) {
        decodeTimeout(decoder, decodeDeadline(decoder), out);
    }
    EXPECT_EQ(decodeDeadline(decoder), -1);
    return describe(out);
}

// A row that starts with a zero byte is taken to be that single byte. For the others the length
// ends at the first zero, so a zero byte further inside a row would cut it short.
std::string caseBytes(const Case& c) {
    // The one case with a zero byte cannot be a C string.
    return c.bytes[0] == '\0' ? std::string(1, '\0') : std::string(c.bytes);
}

std::string printable(const std::string& bytes) {
    std::string text;
    for (char ch : bytes) {
        // Plain char may be signed. Without the cast, bytes from 0x80 up could be negative and
        // index outside the digit strings below.
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F) {
            text += ch;
        } else {
            text += "\\x";
            // Example: 0x1B is 27, so 27 / 16 = 1 and 27 % 16 = 11 give "\x1B".
            text += "0123456789ABCDEF"[b / 16];
            text += "0123456789ABCDEF"[b % 16];
        }
    }
    return text;
}

TEST(KeyDecoderTest, DecodesEachFormInOneRead) {
    for (const Case& c : kCases) {
        const std::string bytes = caseBytes(c);
        bool waited = false;
        EXPECT_EQ(decodeAll({bytes}, &waited), c.events) << printable(bytes);
        EXPECT_EQ(waited, c.waits) << printable(bytes);
    }
}

// The waiting flag is not compared here, since a row such as "\x1B[A" is rightly pending after its
// first byte. What counts is that the pieces add up to the same events as one read.
TEST(KeyDecoderTest, DecodesEachFormByteByByteWithinThePause) {
    for (const Case& c : kCases) {
        const std::string bytes = caseBytes(c);
        std::vector<std::string> reads;
        // This makes a string of length one from the byte, which also works for the zero byte.
        for (char ch : bytes) reads.emplace_back(1, ch);
        EXPECT_EQ(decodeAll(reads), c.events) << printable(bytes);
    }
}

TEST(KeyDecoderTest, LoneEscapeIsResolvedWhenThePausePasses) {
    KeyDecoder decoder;
    std::vector<KeyEvent> out;
    // A start time other than 0 shows that the deadline is counted from the arrival of the byte.
    decodeBytes(decoder, "\x1B", 100, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(decodeDeadline(decoder), 100 + kEscapePauseMs);
    // One millisecond before the deadline nothing may happen; at the deadline itself the escape is
    // settled. The limit is inclusive.
    decodeTimeout(decoder, 100 + kEscapePauseMs - 1, out);
    EXPECT_TRUE(out.empty());
    decodeTimeout(decoder, 100 + kEscapePauseMs, out);
    EXPECT_EQ(describe(out), "27/1");
    EXPECT_EQ(decodeDeadline(decoder), -1);
    // A later timeout must not report the same escape a second time.
    decodeTimeout(decoder, 1000, out);
    EXPECT_EQ(describe(out), "27/1");
}

// Two reads: the second arrives `gapMs` after the first; no timeout call in between.
struct SplitCase {
    const char* first;
    const char* second;
    int gapMs;
    const char* events;
};

// Since no timeout is called in between, decodeBytes itself has to notice that the earlier bytes
// have expired, and settle them before it looks at the new ones.
TEST(KeyDecoderTest, SplitReadsJoinWithinThePauseOnly) {
    // A gap of exactly the pause already counts as passed, so these two values lie on either side
    // of the limit.
    const int within = kEscapePauseMs - 1, after = kEscapePauseMs;
    // After the pause, "\x1B[" becomes Alt with the bracket key, 0/26, and "1;5A" is typed text.
    // "\x1B[1;" has gone too far to be a key and is dropped without an event. For "\xC3" and
    // "\xA4x" both halves of the character are lost and x remains.
    const SplitCase cases[] = {
        {"\x1B", "[A", within, "0/72"},
        {"\x1B", "[A", after, "27/1 91/26 65/30"},
        {"\x1B", "a", within, "0/30"},
        {"\x1B", "a", after, "27/1 97/30"},
        {"\x1B[", "1;5A", within, "0/141"},
        {"\x1B[", "1;5A", after, "0/26 49/2 59/39 53/6 65/30"},
        {"\x1B[1;", "5A", after, "53/6 65/30"},
        {"\xC3", "\xA4", within, "132/0"},
        {"\xC3", "\xA4x", after, "120/45"},
        {"\xE2\x94", "\x80", within, "196/0"},
        {"\xFF\xC3", "\xA4", within, "132/0"},
        {"\x1B[?1", "u\x1B[?62c", within, "Kitty(1) DA"},
    };
    for (const SplitCase& c : cases) {
        KeyDecoder decoder;
        std::vector<KeyEvent> out;
        decodeBytes(decoder, c.first, 0, out);
        decodeBytes(decoder, c.second, c.gapMs, out);
        // The time is counted from the second read, so anything it left pending is settled before
        // the comparison.
        decodeTimeout(decoder, c.gapMs + 1000, out);
        EXPECT_EQ(describe(out), c.events)
            << printable(c.first) << " | " << printable(c.second) << " after " << c.gapMs;
    }
}

// While the answers to the program's queries are due, an answer split by more than the escape
// pause is still one answer; once they are no longer due, the same bytes are typed keys.
TEST(KeyDecoderTest, AnAnswerSplitWhileAnswersAreDueWaitsLongerThanAnEscape) {
    const int gap = kEscapePauseMs + 15;
    const SplitCase cases[] = {
        {"\x1B", "[?0u", gap, "Kitty(0)"},
        {"\x1B[", "?0u", gap, "Kitty(0)"},
        {"\x1B[?", "0u", gap, "Kitty(0)"},
        {"\x1B[?0", "u", gap, "Kitty(0)"},
        {"\x1B[?1", "u\x1B[?62c", kAnswerPauseMs - 1, "Kitty(1) DA"},
        {"\x1B[?62;2", "2c", gap, "DA"},
        // The cursor shape's answer, a status report: DCS 1 $ r text ST.
        {"\x1BP", "1$r2 q\x1B\\", gap, "Shape(2)"},
        {"\x1BP1$r", "2 q\x1B\\", gap, "Shape(2)"},
        {"\x1BP1$r2 q\x1B", "\\", gap, "Shape(2)"},
        // An answer cut off for longer than the string pause is dropped, and so is what comes
        // of it within as long again (the final byte); what follows is typed.
        {"\x1B[?0", "u", kAnswerPauseMs, "Kitty(0)"},
        {"\x1B[?0", "u1", kStringPauseMs, "49/2"},
        // A typed key is not kept waiting: only what may begin an answer is.
        {"\x1B[1;", "5A", gap, "53/6 65/30"},
        {"\xC3", "\xA4x", gap, "120/45"},
    };
    for (const SplitCase& c : cases) {
        for (const bool due : {true, false}) {
            KeyDecoder decoder;
            // Answers are due until 1000; afterwards the plain escape pause holds again.
            decoder.answersDueUntilMs = 1000;
            const std::int64_t start = due ? 0 : 1000;
            std::vector<KeyEvent> out;
            decodeBytes(decoder, c.first, start, out);
            decodeBytes(decoder, c.second, start + c.gapMs, out);
            decodeTimeout(decoder, start + c.gapMs + 1000, out);
            std::vector<KeyEvent> plain;
            if (!due) {
                KeyDecoder reference;
                decodeBytes(reference, c.first, 0, plain);
                decodeBytes(reference, c.second, c.gapMs, plain);
                decodeTimeout(reference, c.gapMs + 1000, plain);
            }
            EXPECT_EQ(describe(out), due ? c.events : describe(plain))
                << printable(c.first) << " | " << printable(c.second) << " after " << c.gapMs
                << (due ? " while due" : " after the window");
        }
    }
}

TEST(KeyDecoderTest, ALoneEscapeWaitsLongerOnlyWhileAnswersAreDue) {
    // The two times are the first moment inside the window and the first one past it.
    for (const std::int64_t at : {0, 1000}) {
        KeyDecoder decoder;
        decoder.answersDueUntilMs = 1000;
        std::vector<KeyEvent> out;
        decodeBytes(decoder, "\x1B", at, out);
        // At 0 the escape may be the start of an answer and gets the longer pause; at 1000 it gets
        // the short one. In both cases it ends as a plain Escape key when its own deadline is
        // reached.
        EXPECT_EQ(decodeDeadline(decoder), at + (at < 1000 ? kAnswerPauseMs : kEscapePauseMs));
        decodeTimeout(decoder, decodeDeadline(decoder), out);
        EXPECT_EQ(describe(out), "27/1");
    }
}

// The second read at 20 moves the deadline from kEscapePauseMs to 20 + kEscapePauseMs. Counting
// from the first byte instead would break up a slowly arriving sequence.
TEST(KeyDecoderTest, EachByteRestartsThePause) {
    KeyDecoder decoder;
    std::vector<KeyEvent> out;
    decodeBytes(decoder, "\x1B[1", 0, out);
    decodeBytes(decoder, ";5", 20, out);
    EXPECT_EQ(decodeDeadline(decoder), 20 + kEscapePauseMs);
    decodeBytes(decoder, "A", 40, out);
    EXPECT_EQ(describe(out), "0/141");
    // The final letter completes the sequence, so the key comes out at once and no deadline
    // remains.
    EXPECT_EQ(decodeDeadline(decoder), -1);
}

// A sequence too long to store must still be followed to its final byte. Its digits and the
// closing ";5A" give no event, and the x behind it is an ordinary key again, 120/45.
TEST(KeyDecoderTest, OverlongSequenceIsDroppedWhole) {
    const std::string digits(200, '1');
    const std::vector<std::string> whole = {"\x1B[" + digits + ";5Ax"};
    EXPECT_EQ(decodeAll(whole), "120/45");
    KeyDecoder decoder;
    std::vector<KeyEvent> out;
    const std::string bytes = "\x1B[" + digits + ";5Ax";
    for (char ch : bytes) {
        decodeBytes(decoder, std::string(1, ch), 0, out);
        // Checked after every byte, so the store may not pass the limit even for a moment while
        // the sequence is being skipped.
        ASSERT_LT(decoder.pending.size(), kMaxSequenceBytes);
    }
    EXPECT_EQ(describe(out), "120/45");
    // Cut off by the pause, the rest of it is not taken for keys either.
    decodeBytes(decoder, "\x1B[" + digits, 0, out);
    decodeTimeout(decoder, 1000, out);
    // The pause also ends the skipping. The y arrives after it and is a key of its own, not the
    // final byte of the dropped sequence.
    decodeBytes(decoder, "y", 2000, out);
    EXPECT_EQ(describe(out), "120/45 121/21");
}

// The seed is fixed, so a failure comes back with the same bytes and times on the next run.
TEST(KeyDecoderTest, AnyByteStreamKeepsPendingSmall) {
    std::mt19937 random(12345);
    // Bytes weighted towards those that start and continue sequences.
    const std::string alphabet = "\x1B\x1B[O;:?<0123456789~u$^@AaM\xC3\xE2\x94\x80\xA4\xFF\r";
    KeyDecoder decoder;
    std::vector<KeyEvent> out;
    std::int64_t now = 0;
    for (int read = 0; read < 20000; ++read) {
        std::string bytes;
        // Lengths run from 0 to 7, so empty reads occur too and must do no harm.
        const auto length = random() % 8;
        for (unsigned i = 0; i < length; ++i) {
            // One byte in four is drawn from all 256 values and the rest from the alphabet; purely
            // random bytes would seldom get far into a sequence.
            bytes += (random() % 4 == 0) ? static_cast<char>(random() % 256)
                                         : alphabet[random() % alphabet.size()];
        }
        // The clock moves on by 0 to 39 ms for each read and never goes back.
        now += static_cast<std::int64_t>(random() % 40);
        decodeBytes(decoder, bytes, now, out);
        ASSERT_LT(decoder.pending.size(), kMaxSequenceBytes);
        // The timeout is called after about one read in three, so expired bytes are met both here
        // and inside the next decodeBytes.
        if (random() % 3 == 0) decodeTimeout(decoder, now, out);
    }
    for (const KeyEvent& e : out) {
        // Other kinds are left out because a zero can be a proper value there, as in Kitty(0). For
        // keys one field may be zero, as in 0/3 or 132/0, but not both.
        if (e.kind == KeyEventKind::Key) {
            // A key has a character or a key code, never neither.
            EXPECT_TRUE(e.key.character != 0 || e.key.keyCode != 0);
        }
    }
}

}  // namespace

}  // namespace yagi
