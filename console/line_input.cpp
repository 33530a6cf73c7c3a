/*
 * Joins the line editor to the text screen, with nextKey as its waiting key source and queueBeep
 * for sound.
 */
#include "console/line_input.h"

#include "console/keyboard.h"
#include "console/screen.h"
#include "console/tones.h"

namespace yagi {

Text readLine(const Text& prompt, bool showQuestionMark, bool endLineAfterEnter) {
    return editLine(textScreen(), prompt, showQuestionMark, endLineAfterEnter, nextKey,
                    [] { queueBeep(); });
}

}  // namespace yagi
