#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace yagi {

// The tone queue and its player as a state machine. The player is advanced one sub-tick at a
// time by whatever clock drives it: the monotonic clock, a web page's audio clock, or a test.

// The PC timer: 1,193,182 clocks a second; a clock tick is 65536 timer clocks, a sub-tick (the
// player's step) 1/32 tick, 2048 timer clocks.
inline constexpr std::uint32_t kTimerClockHz = 1193182;
inline constexpr std::uint32_t kTimerClocksPerSubTick = 2048;
inline constexpr int kSubTicksPerTick = 32;
// Nanoseconds per sub-tick: 2048 / 1,193,182 s.
inline constexpr long double kSubTickNanoseconds =
    1.0e9L * kTimerClocksPerSubTick / static_cast<long double>(kTimerClockHz);

inline constexpr int kToneQueueCapacity = 32;
// Divisors below this one are sounded as this one; it is also the inaudible divisor that drives
// the speaker between the start of the player and its first tone and during pauses.
inline constexpr std::uint16_t kSilentDivisor = 36;
// What the speaker does in a sub-tick: off, or a square wave of kTimerClockHz / divisor.
using SpeakerDivisor = std::uint16_t;
inline constexpr SpeakerDivisor kSpeakerOff = 0;

// The beep of control code 7: 799.7 Hz for 4.5 clock ticks.
inline constexpr std::uint16_t kBeepDivisor = 1492;
inline constexpr std::uint32_t kBeepLength = 144;

struct QueuedTone {
    std::uint16_t divisor = 0;
    std::uint32_t length = 1;  // sub-ticks, at least 1
    std::uint16_t pause = 0;   // silent sub-ticks after the tone
};

enum class PlayerState { Idle, Sounding };

// Every field is guarded by mutex; changed is notified whenever the player moves or a tone leaves
// the queue (not when one is added to a player already sounding: nobody waits for that; only a
// clock that plans ahead is woken for it, through clockWake).
struct ToneQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::array<QueuedTone, kToneQueueCapacity> waiting{};
    int head = 0;   // the oldest waiting tone
    int count = 0;  // waiting tones; the sounding one has left the queue
    PlayerState state = PlayerState::Idle;
    bool hasTone = false;  // false between the start of the player and its first tone
    QueuedTone sounding{};
    std::uint32_t toneLeft = 0;   // sub-ticks of the sounding tone still to run
    std::uint32_t pauseLeft = 0;  // silent sub-ticks after it still to run
    // A clock advances the player. Without one no time passes, so waits for the player would
    // never end: a full queue then advances the player itself and waitForIdle returns at once.
    bool clocked = false;
    bool stopRequested = false;  // the clock driving the player is asked to end
    // How often a zero duration broke the sounding tone off: a clock that makes its sound ahead
    // of what is heard silences what it made when this changes.
    std::uint32_t breakOffs = 0;
    // How a wait for the player (a full queue, waitForIdle) lets about 20 ms pass, called
    // without the lock: set by a clock that the waiting program drives itself (a web page's
    // audio clock, where no thread can). Empty: a thread drives the player, and the wait sleeps
    // on changed.
    std::function<void()> passTime;
    // Counts the runs of the player broken or begun from outside the clock (a start, a zero
    // duration, a clear): a clock sleeping to the next tone edge wakes for them.
    std::uint64_t restarts = 0;
    // Notified only when a clock must look again: the player started, stopped or cleared from
    // outside, a stop requested, a wait on changed begun; not at every tone
    // edge, which the clocks make themselves.
    std::condition_variable clockWake;
    // Set by a clock that tells its speaker the tones ahead of their moments (the sound
    // process, which makes its sound as far ahead as its device's buffer): a tone appended to
    // the sounding player counts in appended and wakes that clock, so that the speaker hears of
    // the tone before it is due. Other clocks are not woken by an append.
    bool clockPlansAhead = false;
    std::uint64_t appended = 0;
    // Those sleeping on changed for the player to move (a full queue, the wait for the end):
    // while there are any, the monotonic clock steps the player at every tone edge.
    int waiters = 0;
    // The monotonic clock's run: when it began and how many sub-ticks it has stepped since. While
    // nobody waits and no speaker follows, the clock sleeps through the edges between the tones;
    // a zero duration first steps the player up to now, so that it breaks off the tone sounding
    // by then.
    std::optional<std::chrono::steady_clock::time_point> clockOrigin;
    std::uint64_t clockSteps = 0;
    std::uint64_t clockRun = 0;  // restarts when the run began: a later start is not its run
};

// What a look at the queue shows, for waiting and for tests.
struct ToneQueueView {
    PlayerState state = PlayerState::Idle;
    bool hasTone = false;
    QueuedTone sounding{};
    std::uint32_t toneLeft = 0;
    std::vector<QueuedTone> waiting;  // oldest first
    std::uint32_t breakOffs = 0;
};

// Empties the queue and makes the player Idle (the clock and stop request stay as they are).
void clearToneQueue(ToneQueue& q);

// Appends a tone; while the queue is full it waits for the player to take the oldest, calling
// whileFull (without the lock held) before it waits and each time the wait wakes: when a tone
// has left the queue, and at the latest every 200 ms. Starts the player when it is Idle.
void appendTone(ToneQueue& q, const QueuedTone& tone, const std::function<void()>& whileFull);

// A zero duration: the sounding tone breaks off and the player becomes Idle; the waiting
// tones stay.
void stopPlayer(ToneQueue& q);

// How many sub-ticks a clock may let pass before it must step the player again (at least 1):
// with outputEdges, until the first step whose output differs, where the speaker must follow;
// else while someone waits on changed, until the step that ends the sounding tone (with its
// pause), where a tone leaves the queue and the waiters are woken; with nobody waiting, until
// the step that ends the last queued tone. Lock not held; stepsToNextEdgeLocked: held.
std::uint32_t stepsToNextEdge(ToneQueue& q, bool outputEdges);
std::uint32_t stepsToNextEdgeLocked(const ToneQueue& q, bool outputEdges);

// The monotonic clock's steps of its run begun with the restart count run: one more, when fewer
// than due have been taken and no start, zero duration or clear has come from outside since
// (nothing: the run is over or has been overtaken).
std::optional<SpeakerDivisor> stepClockRun(ToneQueue& q, std::uint64_t run, std::uint64_t due);

// One sub-tick of the player: what the speaker does during it.
SpeakerDivisor stepPlayer(ToneQueue& q);
// subTicks sub-ticks of the player, the speaker's output for each.
std::vector<SpeakerDivisor> advancePlayer(ToneQueue& q, std::uint32_t subTicks);

// Waits until the player is Idle or giveUp() says to stop waiting (asked first, then at the
// latest every 200 ms: the wait is woken by the player falling idle, not by a timer).
// Returns at once when no clock drives the player.
void waitForIdle(ToneQueue& q, const std::function<bool()>& giveUp);

ToneQueueView viewToneQueue(ToneQueue& q);

}  // namespace yagi
