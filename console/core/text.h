#pragma once

#include <string>

namespace yagi {

// A text of the console: a sequence of 8-bit code page 437 character codes.
using Text = std::string;

// The code of character i of a text, 0 to 255.
inline int codeAt(const Text& text, std::size_t i) {
    return static_cast<unsigned char>(text[i]);
}

}  // namespace yagi
