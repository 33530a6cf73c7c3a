#pragma once

// The tone queue and its player.

// Idle player, empty queue (start of a run, tests).
void resetTones();
// Queues a tone of frequency Hz lasting duration clock ticks; returns at once unless 32 wait.
void playTone(int frequency, long double duration);
// The beep of control code 7: 799.7 Hz for 4.5 clock ticks.
void queueBeep();
// Waits while the player is sounding.
void waitForTonesIdle();
// Opens the sound output of the real program; stopToneOutput lets it drain and closes it.
void startToneOutput();
void stopToneOutput();
