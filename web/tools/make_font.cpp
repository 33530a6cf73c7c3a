// Writes the page's font: the 256 code page 437 glyphs of a PSF console font, 16 bytes each.
//   make_font FONT.psf OUT.bin
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "console/web/psf_font.h"

using namespace yagi;

// Returns 2 for a wrong number of arguments, 1 when the conversion gives an error text or the
// output stream has failed, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: make_font FONT.psf OUT.bin\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration. An input that cannot be opened yields an empty vector.
    const std::vector<std::uint8_t> psf((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
    const auto font = cp437FontFromPsf(psf);
    if (const auto* error = std::get_if<std::string>(&font)) {
        std::fprintf(stderr, "make_font: %s: %s\n", argv[1], error->c_str());
        return 1;
    }
    const Cp437Font& glyphs = std::get<Cp437Font>(font);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(glyphs.data()),
              static_cast<std::streamsize>(glyphs.size()));
    return out ? 0 : 1;
}
