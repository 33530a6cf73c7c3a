#pragma once

#include <vector>

#include "console/core/keys/key_decoder.h"
#include "console/core/keys/key_ring.h"
#include "console/core/ports.h"
#include "console/linux/terminal_session.h"

namespace yagi {

// What the terminal's answers to the start-up queries have shown: the kitty keyboard protocol
// is spoken when its flags are reported before the device attributes.
struct KittyNegotiation {
    bool answered = false;  // the device attributes have arrived
    bool supported = false;
};

// Takes one decoded answer into account; true when it has just shown support.
bool noteTerminalAnswer(KittyNegotiation& negotiation, KeyEventKind kind);

// The keys typed on the terminal: bytes from standard input through the key decoder, handed to
// the console as key events; the terminal's answers to the queries are taken here.
struct TerminalKeys : KeySource {
    explicit TerminalKeys(TerminalSession& s) : session(s) {}

    bool collect(std::vector<KeyEvent>& out, std::size_t room) override;
    bool wait(int timeoutMs) override;

    // Sends the kitty keyboard, cursor shape and device attributes queries, once the grid's screen
    // has been entered; the answers arrive as keys do.
    void sendQueries();
    // Swallows the answers still due before the terminal is given back, so that none shows up
    // at the shell's prompt: asks for the device attributes once more (unless termination has
    // been asked for) and waits for every device-attributes answer asked for, since a terminal
    // answers in order: at most kLastAnswerWaitMs where the terminal has answered before, else
    // maxMs, or to the end of the start-up answers' window if that is later.
    void awaitAnswers(int maxMs);
    static constexpr int kLastAnswerWaitMs = 1000;
    // Counts the bytes typed before the program took the terminal, which are still waiting;
    // called once, right after the terminal has been switched to raw mode.
    void noteTypedAhead();
    // The session's whileWriting: while a write waits for the terminal to take more, reads what
    // has been typed (inputReady) within the room the keyboard buffer had left at the last
    // collect, and acts on the break and the suspend key as their signals would: the suspend key
    // stops the program at once, a break ends it at once once the output counts as stalled.
    // Every other key, and a break, waits here in order for the next collect; a sequence cut
    // off stays pending in the decoder. False when no more is to be read during this write.
    bool takeWhileWriting(bool inputReady);

    TerminalSession& session;
    KeyDecoder decoder{};
    KittyNegotiation kitty{};
    bool queriesSent = false;
    long long queriesSentAt = 0;
    // The end of the time the answers to the start-up queries have (the clock of now).
    long long answersEndAt = 0;
    int attributesAsked = 0;  // device-attributes queries sent, and answers taken
    int attributesAnswered = 0;
    bool gone = false;    // the terminal has hung up
    bool ending = false;  // the terminal is being given back: no more keyboard flags
    // Bytes typed before the program took the terminal and not read yet. The terminal's
    // ordinary line mode turned their Enter into a line feed.
    std::size_t typedAheadLeft = 0;
    std::vector<KeyEvent> events;
    // The clock of the key decoder's pauses and of the looks at the terminal (tests set their
    // own).
    long long (*now)() = monotonicMs;
    // The last wait found bytes waiting: the next look reads them without asking first.
    bool inputWaiting = false;
    // When the terminal was last looked at (a wait that found nothing counts as a look); a
    // collect before kLookInterval has passed since then does not look again unless a wait has
    // found bytes waiting (a key typed while the program waits wakes the wait; one typed while
    // it computes, a break, is seen within the interval).
    long long lastLook = -1;
    static constexpr long long kLookInterval = 10;
    // A look stopped for want of room for the keys: the next one does not wait for the interval.
    bool lookAgain = false;
    // How many keys the keyboard buffer has room for at least: the room given to the last collect
    // less what it handed over (the program only takes keys out in between). Bounds what is read
    // while a write waits.
    std::size_t roomWhileWriting = kKeyBufferCapacity;
    // A break has been read while a write waited and not handed over yet.
    bool breakWaiting = false;
    // Inside collect: a write from there (the keyboard flags pushed on an answer) must not read
    // into the events being handed over.
    bool collecting = false;

  private:
    // Reads what is there without waiting, no more than keyRoom keys' worth unless the terminal
    // is being given back; false when the terminal has hung up.
    bool readAvailable(std::size_t keyRoom);
    void resolvePause();
    // Notes the answers as in once their time is over, where the device attributes have not
    // come (a terminal that answers none of the queries).
    void noteAnswersOver();
    // Takes the terminal's answers out of the decoded events and hands the rest to out.
    void deliver(std::vector<KeyEvent>* out);
    // Stops the program for each suspend key among the events from first on (taking it out) and
    // notes a break among them; the keys stay.
    void actWhileWriting(std::size_t first);
};

}  // namespace yagi
