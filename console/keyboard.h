#pragma once

#include <cstddef>
#include <cstdint>

#include "console/core/text.h"

// A key as the PC keyboard reports it: a character code, and the key code (BIOS scan code)
// which tells keys without a character apart.
struct PcKey {
    std::uint8_t character = 0;
    std::uint8_t keyCode = 0;
    bool operator==(const PcKey&) const = default;
};

// How many keys the keyboard buffer holds. The terminal's keys are read only while the buffer
// is at most half full, and only as many bytes as leave room for every key they can make (one
// a byte, and one more for a sequence they complete): what is typed or pasted beyond waits in
// the terminal, which makes a paste wait, and nothing is lost. Reading in halves keeps a long
// paste from being read a byte at a time.
inline constexpr std::size_t kKeyBufferCapacity = 1024;

// Keyboard side: a key has been typed (goes to the back of the keyboard buffer).
void pushKey(PcKey key);
// Keyboard side: Ctrl+Break. Async-signal-safe; a second request before the first is acted on
// adds nothing.
void requestBreak() noexcept;
bool breakRequested();
// Empties the keyboard buffer and clears the break request (tests).
void resetKeyboard();
// How many keys wait in the keyboard buffer.
std::size_t waitingKeys();

// The key string of the oldest waiting key, "" when none waits. Never waits.
Text pollKey();
// Ends the program when a break was requested.
void checkBreak();
// Polls until a key arrives, sleeping between polls without spending CPU time.
Text waitForKey();
// Takes the oldest key, waiting for one when none waits. A break request is acted on all the
// time while waiting and once more before the key is taken, so Ctrl+Break ends the program at
// once. Without a keyboard nothing can ever arrive, and the program ends.
PcKey nextKey();

// The key string of a key: one character, or code 0 and the key code.
Text keyString(PcKey key);
