#pragma once

#include <string>

namespace yagi {

// The ways out of the program, all through leaveProgram.

// The one way out: runs the teardown steps (each given back what it took, the latest first),
// writes errorMessage (when not empty) to standard error and startFailure (when not empty) on
// the terminal given back, and ends the process with status (without the libraries' exit
// handlers when a thread of the tone output was left behind).
[[noreturn]] void leaveProgram(int status, const std::string& errorMessage,
                               const std::string& startFailure = "");

// The normal end: lets the tones finish, gives the display back and exits with status 0.
[[noreturn]] void endProgram();

enum class EndWait { ForTones, No };
// Shows the grid, optionally waits for the tones, and leaves with status and message.
[[noreturn]] void endProgramWith(int status, const std::string& message, EndWait wait);

// A termination signal (SIGTERM, SIGHUP) asks the program to end at once. Async-signal-safe.
void requestTermination(int signal) noexcept;
// A break that cannot wait for the program to look at the keyboard again (its thread waits for a
// terminal that does not take its output): the program ends at once, as on a termination, but
// with a break's status. A termination asked for already stays. Async-signal-safe.
void requestBreakAtOnce(int signal) noexcept;
// The signal that asked for termination (SIGINT or SIGQUIT: a break at once), or 0.
int terminationSignal();
// Ends the program at once when termination was asked for; called wherever the program waits.
void honourTermination();

}  // namespace yagi
