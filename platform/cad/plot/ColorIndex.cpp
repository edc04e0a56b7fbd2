// The colour index, computed from its hue/shade layout rather than listed.
#include "platform/cad/plot/ColorIndex.h"

#include <cmath>

namespace cad::plot {

namespace {

std::uint8_t channel(double v) {
    // Expects 0 to 1. Halves round up, so 0.5 becomes 128.
    return static_cast<std::uint8_t>(std::lround(v * 255.0));
}

// The hue circle is cut into six sectors of 60 degrees; within one, t rises and q falls with f
// while p stays lowest. Hue 30 at full saturation and value gives sector 0, f = 0.5, t = 0.5 and
// so {255, 128, 0}. The hue must not be negative.
Rgb fromHsv(double hueDegrees, double saturation, double value) {
    double h = std::fmod(hueDegrees, 360.0) / 60.0;
    int sector = static_cast<int>(h);
    double f = h - sector;
    double p = value * (1 - saturation);
    double q = value * (1 - saturation * f);
    double t = value * (1 - saturation * (1 - f));
    double r = value, g = t, b = p;
    switch (sector) {
    case 0:
        r = value, g = t, b = p;
        break;
    case 1:
        r = q, g = value, b = p;
        break;
    case 2:
        r = p, g = value, b = t;
        break;
    case 3:
        r = p, g = q, b = value;
        break;
    case 4:
        r = t, g = p, b = value;
        break;
    default:
        r = value, g = p, b = q;
        break;
    }
    return {channel(r), channel(g), channel(b)};
}

} // namespace

Rgb colorOfIndex(int index) {
    switch (index) {
    case 1:
        return {255, 0, 0};
    case 2:
        return {255, 255, 0};
    case 3:
        return {0, 255, 0};
    case 4:
        return {0, 255, 255};
    case 5:
        return {0, 0, 255};
    case 6:
        return {255, 0, 255};
    case 8:
        return {128, 128, 128};
    case 9:
        return {192, 192, 192};
    default:
        break;
    }
    if (index >= 10 && index <= 249) {
        constexpr double kShades[] = {1.0, 0.8, 0.6, 0.5, 0.3};
        // The tens choose the hue and the last digit the shade: 30 is hue 2, 30 degrees, at full
        // value, {255, 128, 0}; 31 is the same at half saturation, {255, 191, 128}.
        int hue = index / 10 - 1;
        int variant = index % 10;
        return fromHsv(hue * 15.0, variant % 2 == 0 ? 1.0 : 0.5, kShades[variant / 2]);
    }
    if (index >= 250 && index <= 255) {
        constexpr std::uint8_t kGreys[] = {51, 91, 132, 173, 214, 255};
        std::uint8_t v = kGreys[index - 250];
        return {v, v, v};
    }
    // Index 7 ends here too, having no case of its own above.
    return {0, 0, 0};
}

} // namespace cad::plot
