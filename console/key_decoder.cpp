#include "console/key_decoder.h"

// Placeholder until the full decoder lands: plain bytes only, Escape at once.
void decodeBytes(KeyDecoder&, std::string_view bytes, std::int64_t, std::vector<KeyEvent>& out) {
    for (char c : bytes) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code == 0x7F) {
            out.push_back({KeyEventKind::Key, {8, 14}});
        } else if (code < 0x80) {
            out.push_back({KeyEventKind::Key, {code, 0}});
        }
    }
}
void decodeTimeout(KeyDecoder&, std::int64_t, std::vector<KeyEvent>&) {}
std::int64_t decodeDeadline(const KeyDecoder&) {
    return -1;
}
