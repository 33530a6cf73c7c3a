#include "console/linux/terminal_display.h"

#include <array>
#include <utility>

#include "console/linux/terminal_window.h"

namespace yagi {

namespace {

bool largeEnough(TerminalSize size) {
    // An unknown size is taken to be large enough.
    if (size.rows == 0 || size.columns == 0) return true;
    return size.rows >= kScreenRows && size.columns >= kScreenColumns;
}

// Two grids that the renderer turns into the same bytes: the same cells, cursor mark and colours
// for typing.
bool drawnAlike(const TextScreen& a, const TextScreen& b) {
    return a.cursorShown == b.cursorShown && a.cursorRow == b.cursorRow &&
           a.cursorColumn == b.cursorColumn && a.currentAttribute == b.currentAttribute &&
           a.cells == b.cells;
}

}  // namespace

void TerminalDisplay::enterTextMode() {
    std::string out = enterSequence(session.options);
    sizeKnown = false;
    // Most terminals open at 80x24: the window is asked to grow at the first start (the size
    // asked for now serves the first present; a window that grows signals its new size). Where
    // the queries go out with this first switch, the request waits for their answers, which tell
    // whether the terminal's window can grow; meanwhile the notice shows.
    if (!growAsked) {
        growAsked = true;
        size = session.size();
        sizeKnown = true;
        if (session.afterFirstEnter != nullptr && !largeEnough(size)) {
            growPending = true;
        } else {
            out += growWindow(session, size);
        }
    }
    session.textMode.store(true);
    if (session.kittySupported.load() && !session.kittyPushed.exchange(true)) out += kKittyPush;
    session.write(out);
    haveShown = false;
    if (session.afterFirstEnter) std::exchange(session.afterFirstEnter, nullptr)();
}

void TerminalDisplay::present(const TextScreen& screen) {
    // Before the first switch into the text mode the terminal's own screen stands for the
    // display, and nothing is drawn on it.
    if (!session.textMode.load()) return;
    if (growPending && session.answersIn.load()) {
        growPending = false;
        if (!session.growsWithoutWindow.load()) {
            const std::string grow = growWindow(session, session.size());
            if (!grow.empty()) session.write(grow);
        }
    }
    const bool repaint = session.repaintNeeded.exchange(false);
    // The size is asked for only when it may have changed: a changed size and a continue both
    // set the repaint flag.
    if (repaint || !sizeKnown) {
        size = session.size();
        sizeKnown = true;
    }
    if (!largeEnough(size)) {
        // Noted before it is written: a break the user types on seeing it must find it noted.
        session.noticeShown.store(true);
        if (!noticeShown || repaint) session.write(tooSmallNotice(session.options));
        noticeShown = true;
        haveShown = false;
        state = TerminalState{};
        return;
    }
    const bool full = repaint || !haveShown || noticeShown;
    noticeShown = false;
    session.noticeShown.store(false);
    const DisplayOptions options = displayOptionsNow(session);
    // Every wait presents the grid; one unchanged since the last present, with the terminal
    // described as before, needs nothing written, and the renderer is not asked.
    if (!full && options == shownWith && drawnAlike(shown, screen)) return;
    const std::string out = renderChanges(shown, screen, options, full, state);
    if (state.cursorShaped) session.cursorShaped.store(true);
    if (!out.empty()) session.write(out);
    shown = screen;
    shownWith = options;
    haveShown = true;
}

void TerminalDisplay::restore() {
    if (session.beforeRestore) session.beforeRestore();
    // The handlers must not give the terminal back a second time.
    const bool wasActive = session.active.exchange(false);
    std::array<char, 160> buffer{};
    std::size_t n =
        composeRestore(buffer.data(), buffer.size(), displayOptionsNow(session),
                       session.kittyPushed.exchange(false), session.cursorShaped.exchange(false),
                       session.textMode.exchange(false));
    n += composeWindowGiveBack(session, buffer.data() + n, buffer.size() - n);
    session.write(std::string_view(buffer.data(), n));
    if (wasActive) restoreTermios(session);
    haveShown = false;
}

bool TerminalDisplay::needsRepaint() {
    return session.repaintNeeded.load();
}

void TerminalDisplay::showStartFailure(const std::string& message) {
    if (session.write) session.write(startFailureText(message, session.options));
}

}  // namespace yagi
