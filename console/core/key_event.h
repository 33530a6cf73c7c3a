#pragma once

#include "console/core/pc_key.h"

namespace yagi {

// What the bytes sent by a terminal mean.
enum class KeyEventKind {
    Key,               // a PC key
    Break,             // the break request (Ctrl+\, Ctrl+Pause)
    KittyFlags,        // the terminal answered the kitty keyboard protocol query
    DeviceAttributes,  // the terminal answered the device-attributes query
};

struct KeyEvent {
    KeyEventKind kind = KeyEventKind::Key;
    // The key of a Key event. For KittyFlags, key.character holds the low 8 bits of the
    // protocol flags the terminal reported; it is zero for the other kinds.
    PcKey key{};
    bool operator==(const KeyEvent&) const = default;
};

}  // namespace yagi
