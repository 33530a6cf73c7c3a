#include "console/tones.h"

// Placeholder until the tone player lands: tones are accepted and not sounded.
void resetTones() {}
void playTone(int, long double) {}
void queueBeep() {}
void waitForTonesIdle() {}
void startToneOutput() {}
void stopToneOutput() {}
