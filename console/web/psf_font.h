#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace yagi {

// The 8x16 glyphs of the 256 code page 437 codes, 16 bytes a glyph from the top row down, the
// leftmost pixel in the top bit.
using Cp437Font = std::array<std::uint8_t, 256 * 16>;

// Takes the glyphs out of a console font in the PSF format (version 1 or 2) with a Unicode
// table: each code gets the glyph that the table gives for its code page 437 character. The
// font must be 8 pixels wide and 16 high and have a glyph for every code; else the text says
// what is wrong.
std::variant<Cp437Font, std::string> cp437FontFromPsf(std::span<const std::uint8_t> psf);

}  // namespace yagi
