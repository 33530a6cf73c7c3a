#pragma once

#include <string_view>

#include "console/core/text.h"

namespace yagi {

// The code page 437 text of a UTF-8 literal, so that the screens' German texts and drawing
// glyphs can be written readably in the source. Every character must exist in the code page.
Text cp437Text(std::string_view utf8);

// count copies of the one-character text of a code.
Text repeatedChar(int code, int count);

}  // namespace yagi
