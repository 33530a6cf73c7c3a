#pragma once

// Sounds the program's tone queue on the page's audio clock. The player is advanced by the
// synthesiser a short stretch ahead of what is being heard, and the samples are scheduled on
// the audio clock back to back, so the tones keep their pitch and their sub-tick timing. Before
// the page has a sound output (it opens one with the first key press) the player keeps its time
// on the page's clock without sound.
namespace web_tones {

// How often the player must be advanced while it sounds.
inline constexpr int kPumpIntervalMs = 25;

// Advances the player up to a little ahead of the audio clock and schedules the samples.
void pump();
// The player sounds, or samples scheduled for it are still to be heard.
bool busy();
// Seconds until everything scheduled has been heard (0 when nothing is left).
double secondsUntilHeard();
// A zero duration broke off the sounding tone: what is scheduled is silenced at once.
void breakOff();

}  // namespace web_tones
