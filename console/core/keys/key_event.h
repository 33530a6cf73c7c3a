#pragma once

#include <cstdint>

#include "console/core/keys/pc_key.h"

namespace yagi {

// What the bytes sent by a terminal mean.
enum class KeyEventKind {
    Key,               // a PC key
    Break,             // the break request (Ctrl+\, Ctrl+Pause)
    Suspend,           // the suspend key (Ctrl+Z) that the terminal sent as a sequence
    KittyFlags,        // the terminal answered the kitty keyboard protocol query
    DeviceAttributes,  // the terminal answered the device-attributes query
    CursorShape,       // the terminal answered the cursor shape query (DECRQSS)
    TerminalName,      // the terminal named itself (XTVERSION, secondary device attributes)
};

// The terminals that can be told from their answers; the rest are Unknown.
enum class TerminalFamily : std::uint8_t {
    Unknown,
    XTerm,    // XTVERSION "XTerm(...)", secondary device attributes 41
    Vte,      // secondary device attributes 65 (GNOME Terminal, Xfce Terminal, Terminator, ...)
    Kitty,    // XTVERSION "kitty(...)"
    Foot,     // XTVERSION "foot(...)"
    Tmux,     // XTVERSION "tmux ..."
    WezTerm,  // XTVERSION "WezTerm ..."
    Konsole,  // XTVERSION "Konsole ...", secondary device attributes 1;115
};

struct KeyEvent {
    KeyEventKind kind = KeyEventKind::Key;
    // The key of a Key event. For KittyFlags, key.character holds the low 8 bits of the
    // protocol flags the terminal reported; for CursorShape, key.character holds the shape
    // (0 to 6) and key.keyCode 1, or both are 0 when the terminal knew no shape to report; for
    // TerminalName, key.character holds the TerminalFamily; it is zero for the other kinds.
    PcKey key{};
    bool operator==(const KeyEvent&) const = default;
};

}  // namespace yagi
