#include "console/linux/terminal_keys.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <utility>

#include "console/core/cursor_shape.h"
#include "console/linux/terminal_caps.h"
#include "console/linux/terminal_suspend.h"
#include "console/linux/terminal_window.h"

namespace yagi {

bool noteTerminalAnswer(KittyNegotiation& negotiation, KeyEventKind kind) {
    if (kind == KeyEventKind::DeviceAttributes) {
        negotiation.answered = true;
        return false;
    }
    if (kind != KeyEventKind::KittyFlags || negotiation.answered || negotiation.supported) {
        return false;
    }
    negotiation.supported = true;
    return true;
}

namespace {

// How long after the queries their answers are expected at most; the device attributes, which
// every terminal answers last, end the wait earlier.
constexpr int kAnswerWindowMs = 1000;

// XTVERSION and the secondary device attributes: the terminal's name, which tells whether it
// carries out the repeat of a glyph.
constexpr const char* kVersionQuery = "\x1b[>0q";
constexpr const char* kSecondaryAttributesQuery = "\x1b[>c";

}  // namespace

void TerminalKeys::sendQueries() {
    std::string q = kKittyQuery;
    q += kCursorShapeQuery;
    q += kVersionQuery;
    q += kSecondaryAttributesQuery;
    // Answered last by every terminal: the end of the answers.
    q += kDeviceAttributesQuery;
    session.write(q);
    queriesSent = true;
    attributesAsked = 1;
    queriesSentAt = monotonicMs();
    decoder.answersDueUntilMs = now() + kAnswerWindowMs;
    answersEndAt = decoder.answersDueUntilMs;
}

void TerminalKeys::noteAnswersOver() {
    if (queriesSent && !session.answersIn.load() && now() >= answersEndAt) {
        session.answersIn.store(true);
    }
}

bool TerminalKeys::readAvailable(std::size_t keyRoom) {
    if (gone) return false;
    const long long t = now();
    if (!inputWaiting && !lookAgain && lastLook >= 0 && t - lastLook < kLookInterval) return true;
    lastLook = t;
    lookAgain = false;
    char buffer[4096];
    for (;;) {
        // Only as many bytes are read as leave room for every key they can make (one a byte,
        // and one more for a sequence they complete); the rest waits in the terminal. At the
        // end keys are no longer kept, and all is read.
        std::size_t room = sizeof buffer;
        if (!ending) {
            if (events.size() + 1 >= keyRoom) {
                // What is left is read as soon as there is room again.
                lookAgain = true;
                return true;
            }
            room = std::min(room, keyRoom - events.size() - 1);
        }
        const bool asked = !std::exchange(inputWaiting, false);
        if (asked) {
            pollfd p{session.inFd, POLLIN, 0};
            const int r = poll(&p, 1, 0);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return true;
            if ((p.revents & POLLIN) == 0) {
                gone = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
                return !gone;
            }
        }
        const ssize_t n = ::read(session.inFd, buffer, room);
        if (n > 0) {
            // A line feed typed ahead was the Enter key.
            const auto typed = static_cast<std::size_t>(n);
            const std::size_t ahead = std::min(typed, typedAheadLeft);
            std::replace(buffer, buffer + ahead, '\n', '\r');
            typedAheadLeft -= ahead;
            decodeBytes(decoder, std::string_view(buffer, static_cast<std::size_t>(n)), now(),
                        events);
            // A read that did not fill its room took everything there was.
            if (typed < room) return true;
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            return true;
        } else if (n == 0 && !asked) {
            // Nothing after all (another reader took the bytes during a stop): ask whether the
            // terminal is still there.
            continue;
        } else {
            // Readable but nothing to read: end of file, the terminal is gone.
            gone = true;
            return false;
        }
    }
}

void TerminalKeys::resolvePause() {
    const std::int64_t deadline = decodeDeadline(decoder);
    if (deadline >= 0 && now() >= deadline) decodeTimeout(decoder, now(), events);
}

void TerminalKeys::deliver(std::vector<KeyEvent>* out) {
    const bool holding = out != nullptr && session.noticeShown.load();
    std::size_t held = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const KeyEvent e = events[i];
        switch (e.kind) {
            case KeyEventKind::Key:
                // Keys typed under the notice of a window too small are held, in order, until
                // the grid is shown again: they must not act on screens the user cannot see.
                if (holding) {
                    events[held++] = e;
                } else if (out != nullptr) {
                    out->push_back(e);
                }
                break;
            case KeyEventKind::Break:
                if (out != nullptr) out->push_back(e);
                // Under the notice the keys are held: the break cannot wait for the next key a
                // menu takes, and ends the program at once (as the quit signal does there).
                if (holding && session.breakAtOnce != nullptr) session.breakAtOnce(SIGQUIT);
                break;
            case KeyEventKind::Suspend:
                // The keys before it are in the buffer, those after it follow the continue.
                suspendAsTheTerminalWould(session);
                break;
            case KeyEventKind::CursorShape:
                // Only the first answer counts: it tells the shape found at start.
                if (e.key.keyCode == 1 && !kitty.answered && !ending) {
                    int none = -1;
                    session.startCursorShape.compare_exchange_strong(none, e.key.character);
                }
                break;
            case KeyEventKind::TerminalName:
                if (isKnownTerminal(static_cast<TerminalFamily>(e.key.character))) {
                    session.knownTerminal.store(true);
                }
                if (growsWithoutWindow(static_cast<TerminalFamily>(e.key.character))) {
                    session.growsWithoutWindow.store(true);
                }
                break;
            case KeyEventKind::DeviceAttributes:
                ++attributesAnswered;
                decoder.answersDueUntilMs = -1;  // the last answer is in
                session.answersIn.store(true);
                [[fallthrough]];
            case KeyEventKind::KittyFlags:
                if (noteTerminalAnswer(kitty, e.kind) && !ending) {
                    session.kittySupported.store(true);
                    pushKittyFlagsIfReady(session);
                }
                break;
        }
    }
    events.resize(held);
    breakWaiting = false;
}

bool TerminalKeys::collect(std::vector<KeyEvent>& out, std::size_t room) {
    collecting = true;
    const bool alive = readAvailable(room);
    resolvePause();
    const std::size_t before = out.size();
    deliver(&out);
    noteAnswersOver();
    collecting = false;
    const std::size_t handed = out.size() - before;
    roomWhileWriting = room > handed ? room - handed : 0;
    return alive;
}

void TerminalKeys::actWhileWriting(std::size_t first) {
    for (std::size_t i = first; i < events.size();) {
        if (events[i].kind == KeyEventKind::Suspend) {
            // The keys before it wait here through the stop, those after it follow.
            events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
            suspendAsTheTerminalWould(session);
            continue;
        }
        if (events[i].kind == KeyEventKind::Break) breakWaiting = true;
        ++i;
    }
}

bool TerminalKeys::takeWhileWriting(bool inputReady) {
    if (collecting) return false;
    if (inputReady && !gone) {
        const std::size_t first = events.size();
        inputWaiting = true;
        readAvailable(roomWhileWriting);
        actWhileWriting(first);
        // The terminal is being given back: keys are no longer kept (a break still counts).
        if (ending) events.clear();
    }
    // The program's thread cannot look at the break while it waits in this write: once the
    // terminal counts as not reading, the break ends the program at once, as Ctrl+\ would as
    // the quit signal.
    if (breakWaiting && session.breakAtOnce != nullptr && outputStalled(session)) {
        session.breakAtOnce(SIGQUIT);
    }
    return !gone && !lookAgain;
}

bool TerminalKeys::wait(int timeoutMs) {
    if (gone) return false;
    // Keys read while a write waited are here already, not in the terminal: the next collect
    // hands them over at once; keys held under the notice wait for the grid to be shown (a
    // resize wakes the wait), and so does the terminal's input once they fill the room.
    const bool holding = session.noticeShown.load();
    if (!events.empty() && !holding) return true;
    const bool holdingFull = holding && events.size() + 1 >= roomWhileWriting;
    int timeout = timeoutMs;
    std::int64_t deadline = decodeDeadline(decoder);
    // The end of the answers' time wakes the wait too: a window waiting for them to be asked to
    // grow is asked then.
    if (queriesSent && !session.answersIn.load() && (deadline < 0 || answersEndAt < deadline)) {
        deadline = answersEndAt;
    }
    if (deadline >= 0) {
        const auto untilPause =
            static_cast<int>(std::clamp<std::int64_t>(deadline - now(), 0, 60000));
        timeout = timeout < 0 ? untilPause : std::min(timeout, untilPause);
    }
    pollfd fds[2] = {{holdingFull ? -1 : session.inFd, POLLIN, 0}, {session.wakeRead, POLLIN, 0}};
    const int r = poll(fds, 2, timeout);
    if (r > 0 && (fds[1].revents & POLLIN) != 0) drainWakePipe(session);
    if (r > 0 && (fds[0].revents & POLLIN) != 0) {
        inputWaiting = true;
        return true;
    }
    if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        gone = true;
        return false;
    }
    // The wait has just found nothing waiting (the pause of a lone Escape has ended, or the wake
    // pipe woke it): that was a look, and the collect after it does not ask again.
    if (r >= 0) lastLook = now();
    return true;
}

void TerminalKeys::noteTypedAhead() {
    // Only a line mode that turns Enter into a line feed has changed the keys.
    if ((session.original.c_iflag & ICRNL) == 0) return;
    int waiting = 0;
    if (ioctl(session.inFd, FIONREAD, &waiting) == 0 && waiting > 0) {
        typedAheadLeft = static_cast<std::size_t>(waiting);
    }
}

void TerminalKeys::awaitAnswers(int maxMs) {
    ending = true;
    // Answers read while a write waited count first (the keys with them are no longer kept).
    deliver(nullptr);
    if (!queriesSent || gone) return;
    const bool terminating = session.termination != nullptr && session.termination->load() != 0;
    const bool answersAttributes = kitty.answered;
    if (!terminating) {
        session.write(kDeviceAttributesQuery);
        ++attributesAsked;
    }
    const long long start = monotonicMs();
    const long long end = terminating ? start + maxMs
                          : answersAttributes
                              ? start + kLastAnswerWaitMs
                              : std::max(start + maxMs, queriesSentAt + kAnswerWindowMs + maxMs);
    while (attributesAnswered < attributesAsked) {
        const long long left = end - monotonicMs();
        if (left <= 0) return;
        pollfd p{session.inFd, POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || (p.revents & POLLIN) == 0) return;
        inputWaiting = true;
        const bool alive = readAvailable(0);
        deliver(nullptr);
        if (!alive) return;
    }
}

}  // namespace yagi
