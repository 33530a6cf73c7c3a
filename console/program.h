#pragma once

#include <string>

// Takes over the terminal, arms the break keys, starts the tone player and sets the arithmetic
// mode. When there is no terminal to take over, it says so on standard error and exits with 1.
void startConsole();

// The normal end: lets the tones finish, gives the display back and exits with status 0.
[[noreturn]] void endProgram();

enum class EndWait { ForTones, No };
// The one way out: optionally waits for the tones, restores the display, writes message (when
// not empty) to standard error after the terminal is restored, and exits with status.
[[noreturn]] void endProgramWith(int status, const std::string& message, EndWait wait);

// A termination signal (SIGTERM, SIGHUP) asks the program to end at once. Async-signal-safe.
void requestTermination(int signal) noexcept;
// The signal that asked for termination, or 0.
int terminationSignal();
// Ends the program at once when termination was asked for; called wherever the program waits.
void honourTermination();
