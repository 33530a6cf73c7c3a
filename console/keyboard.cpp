#include "console/keyboard.h"

#include <array>
#include <atomic>

#include "console/core/text_screen.h"
#include "console/platform.h"
#include "console/program.h"

namespace {

// The keyboard buffer: a ring of fixed size, so that keys never cost memory of their own.
struct KeyRing {
    std::array<PcKey, kKeyBufferCapacity> keys{};
    std::size_t head = 0;  // the oldest key
    std::size_t count = 0;

    bool empty() const { return count == 0; }
    std::size_t size() const { return count; }
    void clear() { head = count = 0; }
    const PcKey& front() const { return keys[head]; }
    void pop_front() {
        head = (head + 1) % keys.size();
        --count;
    }
    // A key pushed while the ring is full is dropped (the terminal's keys are read only when
    // there is room for them).
    void push_back(PcKey key) {
        if (count == keys.size()) return;
        keys[(head + count) % keys.size()] = key;
        ++count;
    }
};

KeyRing buffer;
std::atomic<bool> breakFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void collectTyped() {
    if (KeySource* k = platform().keys) k->collect();
}

// Ends the program when a break was requested; the typed bytes have been collected already.
void actOnBreak() {
    if (!breakFlag.load()) return;
    breakFlag.store(false);
    buffer.clear();
    endProgram();
}

PcKey takeOldest() {
    actOnBreak();
    const PcKey key = buffer.front();
    buffer.pop_front();
    return key;
}

}  // namespace

void pushKey(PcKey key) {
    buffer.push_back(key);
}

void requestBreak() noexcept {
    breakFlag.store(true);
}

bool breakRequested() {
    return breakFlag.load();
}

void resetKeyboard() {
    buffer.clear();
    breakFlag.store(false);
}

std::size_t waitingKeys() {
    return buffer.size();
}

Text keyString(PcKey key) {
    if (key.character != 0) return Text(1, static_cast<char>(key.character));
    return Text{'\0', static_cast<char>(key.keyCode)};
}

void checkBreak() {
    collectTyped();
    actOnBreak();
}

Text pollKey() {
    collectTyped();
    if (buffer.empty()) return "";
    return keyString(takeOldest());
}

namespace {

enum class BreakWatch { WhileWaiting, OnlyWithKey };

// The one place where the program waits for the keyboard. With OnlyWithKey a break request is
// looked at only once a key waits, as pollKey does; with WhileWaiting also on every wake-up.
PcKey takeKeyWaiting(BreakWatch watch) {
    for (;;) {
        collectTyped();
        if (watch == BreakWatch::WhileWaiting) actOnBreak();
        if (!buffer.empty()) return takeOldest();
        honourTermination();
        presentScreen();
        KeySource* source = platform().keys;
        if (source == nullptr) endProgram();  // no keyboard: nothing can ever arrive
        source->wait(-1);
    }
}

}  // namespace

Text waitForKey() {
    return keyString(takeKeyWaiting(BreakWatch::OnlyWithKey));
}

PcKey nextKey() {
    return takeKeyWaiting(BreakWatch::WhileWaiting);
}
