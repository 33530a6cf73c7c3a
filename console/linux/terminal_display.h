#pragma once

#include <string>

#include "console/core/grid/text_screen.h"
#include "console/core/ports.h"
#include "console/core/render/terminal_render.h"
#include "console/linux/terminal_session.h"

namespace yagi {

// The grid on a real terminal: each present writes the cells changed since the last one, in one
// write; a terminal smaller than the grid shows a notice until it is large enough again.
struct TerminalDisplay : Display {
    explicit TerminalDisplay(TerminalSession& s) : session(s) {}

    void enterTextMode() override;
    void present(const TextScreen& screen) override;
    void restore() override;
    bool needsRepaint() override;
    void showStartFailure(const std::string& message) override;

    TerminalSession& session;
    TextScreen shown{};        // what the terminal shows now
    bool haveShown = false;    // false: the next present repaints everything
    bool noticeShown = false;  // the terminal shows the too-small notice instead of the grid
    TerminalState state{};
    DisplayOptions shownWith{};  // how the terminal was described to the last present
    TerminalSize size{};         // the terminal's size as last asked for
    bool sizeKnown = false;
    bool growAsked = false;  // the window has been asked to grow, where it was too small
    // The window is to be asked to grow once the terminal's answers are in.
    bool growPending = false;
};

}  // namespace yagi
