#include "check/antenna.h"

#include <algorithm>

namespace yagi {

int directorsOf(const YagiDesign& design) {
    return static_cast<int>(
        std::clamp(design.directorCount, 0.0f, static_cast<float>(kMaxDirectors)));
}

Antenna antennaFromDesign(const YagiDesign& design, double diameterM) {
    Antenna antenna;
    antenna.diameterM = diameterM;
    antenna.drivenIndex = 1;
    antenna.elements.push_back({0, static_cast<double>(reflectorLengthM(design))});
    double position = design.reflectorSpacingM;
    antenna.elements.push_back({position, design.drivenLengthM});
    for (int k = 1; k <= directorsOf(design); ++k) {
        const auto i = static_cast<std::size_t>(k);
        position += design.directorSpacingM[i];
        antenna.elements.push_back({position, design.directorLengthM[i]});
    }
    return antenna;
}

}  // namespace yagi
