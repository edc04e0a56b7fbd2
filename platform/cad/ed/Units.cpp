// Formatting and reading of lengths and angles in the unit modes.
#include "platform/cad/ed/Units.h"

#include "platform/base/Ascii.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace cad::ed {

namespace {

std::string printf1(const char* format, int precision, double value) {
    // The longest text, a double near 1.8e308 with the 16 places callers allow at most, needs
    // about 330 characters, so it fits. The format must take the precision through "*".
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, precision, value);
    return buffer;
}

// Inches (and whole feet) of a non-negative length, with the inches rounded
// to the shown places; a carry into a whole foot moves to the feet.
struct FeetInches {
    long long feet;
    double inches;
};

FeetInches splitFeet(double value, double inchStep) {
    long long feet = static_cast<long long>(std::floor(value / 12.0));
    double inches = value - 12.0 * static_cast<double>(feet);
    // Rounding can reach a full foot: 23.999 at a step of 0.01 splits into 1 foot and 11.999,
    // which rounds to 12.00 and becomes 2 feet 0.
    inches = std::round(inches / inchStep) * inchStep;
    // The largest valid remainder is one step below 12, so a threshold half a step below tells it
    // from a 12 that floating point left slightly short.
    if (inches >= 12.0 - inchStep / 2) {
        ++feet;
        inches = 0.0;
    }
    return {feet, inches};
}

// Whole part and reduced fraction of a non-negative value at 1/denominator.
struct Fraction {
    long long whole;
    long long numerator;
    long long denominator;
};

Fraction toFraction(double value, long long denominator) {
    // Rounding the total count of steps, not the fraction alone, carries into the whole part:
    // 2.999 in eighths is 24 steps, giving 3 and 0/8.
    long long steps = std::llround(value * static_cast<double>(denominator));
    Fraction f{steps / denominator, steps % denominator, denominator};
    // Halving reduces fully because callers pass a power of two as denominator: 12/16 becomes 6/8,
    // then 3/4.
    while (f.numerator != 0 && f.numerator % 2 == 0 && f.denominator % 2 == 0) {
        f.numerator /= 2;
        f.denominator /= 2;
    }
    return f;
}

std::string fractionText(const Fraction& f, char joiner) {
    std::string text;
    if (f.numerator == 0)
        return std::to_string(f.whole);
    // A zero whole part is left out, so 0.75 reads "3/4" and 2.75 with a space as joiner reads "2
    // 3/4".
    if (f.whole != 0)
        text = std::to_string(f.whole) + joiner;
    return text + std::to_string(f.numerator) + "/" + std::to_string(f.denominator);
}

std::string trimZero(std::string text) {
    // "-0.00" and the like come from values that round to zero.
    bool allZero = std::all_of(text.begin(), text.end(),
                               [](char c) { return c == '-' || c == '0' || c == '.'; });
    if (allZero && !text.empty() && text.front() == '-')
        text.erase(0, 1);
    return text;
}

} // namespace

double normalizeAngle(double radians) {
    constexpr double twoPi = 2.0 * std::numbers::pi;
    // NaN and infinity become 0, so angleToString shows them as a zero angle.
    if (!std::isfinite(radians))
        return 0.0;
    double a = std::fmod(radians, twoPi);
    // fmod keeps the sign of its argument, so a quarter turn clockwise arrives as -pi/2 and leaves
    // as 3pi/2.
    if (a < 0)
        a += twoPi;
    // A tiny negative such as -1e-20 plus a full turn rounds to the full turn itself; this keeps
    // the result below 2pi.
    if (a >= twoPi)
        a = 0.0;
    return a;
}

std::optional<std::string> realToString(double value, int mode, int precision) {
    if (mode < 1 || mode > 5)
        return std::nullopt;
    if (!std::isfinite(value))
        return std::string(std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf"));
    // Feet, inches and fractions count in whole numbers; a length beyond
    // what they can count shows in decimal instead.
    if (mode >= 3 && std::fabs(value) >= 1e15)
        mode = 2;
    switch (mode) {
    case 1:
        return printf1("%.*E", std::clamp(precision, 0, 16), value);
    case 2:
        return trimZero(printf1("%.*f", std::clamp(precision, 0, 16), value));
    case 3: {
        int p = std::clamp(precision, 0, 8);
        double step = std::pow(10.0, -p);
        FeetInches fi = splitFeet(std::fabs(value), step);
        // The sign is decided after rounding, so -0.001 at two places shows no minus, while -30.5
        // gives -2'-6.50".
        bool negative = value < 0 && (fi.feet != 0 || fi.inches != 0.0);
        return std::string(negative ? "-" : "") + std::to_string(fi.feet) + "'-" +
               printf1("%.*f", p, fi.inches) + "\"";
    }
    case 4: {
        int p = std::clamp(precision, 0, 8);
        // Precision is a power of two here: 4 means sixteenths.
        long long denominator = 1LL << p;
        // Inches are rounded to the same step toFraction uses, so the carry into feet happens here
        // and the fraction cannot reach 12: 11.99 in sixteenths becomes 1'-0".
        FeetInches fi = splitFeet(std::fabs(value), 1.0 / static_cast<double>(denominator));
        bool negative = value < 0 && (fi.feet != 0 || fi.inches != 0.0);
        Fraction f = toFraction(fi.inches, denominator);
        // Architectural inches always show their whole part: 0'-0 1/16".
        std::string inches = fractionText(f, ' ');
        if (f.whole == 0 && f.numerator != 0)
            inches = "0 " + inches;
        return std::string(negative ? "-" : "") + std::to_string(fi.feet) + "'-" + inches + "\"";
    }
    default: {
        int p = std::clamp(precision, 0, 8);
        // Below the 1e15 limit, even 1/256 steps number under 2.6e17, which a long long holds.
        Fraction f = toFraction(std::fabs(value), 1LL << p);
        bool negative = value < 0 && (f.whole != 0 || f.numerator != 0);
        return std::string(negative ? "-" : "") + fractionText(f, ' ');
    }
    }
}

std::optional<std::string> angleToString(double radians, int mode, int precision) {
    if (mode < 0 || mode > 4)
        return std::nullopt;
    double a = normalizeAngle(radians);
    int p = std::clamp(precision, 0, 8);
    // Precision picks the last unit shown: 0 degrees, 1 and 2 minutes, 3 and 4 whole seconds, and
    // above that p - 4 decimals of a second. At 6, 45 degrees 30 minutes 15.5 seconds reads
    // 45d30'15.50".
    auto dms = [&](double degrees) {
        // Round at the last shown unit first, so 59.99999 minutes carry.
        double unit = p == 0   ? 1.0
                      : p <= 2 ? 1.0 / 60
                      : p <= 4 ? 1.0 / 3600
                               : std::pow(10.0, 4 - p) / 3600;
        double rounded = std::round(degrees / unit) * unit;
        // A multiple of 1/60 may land just under a whole degree in binary; without the small
        // allowance 46 degrees could print as 45d60'. The minutes below get the same treatment.
        long long d = static_cast<long long>(std::floor(rounded + 1e-9));
        double rest = (rounded - static_cast<double>(d)) * 60.0;
        long long m = static_cast<long long>(std::floor(rest + 1e-7));
        double s = (rest - static_cast<double>(m)) * 60.0;
        // The allowance can lift the minutes slightly above the true remainder, leaving a tiny
        // negative that would print as -0.00.
        if (s < 0)
            s = 0;
        std::string text = std::to_string(d) + "d";
        if (p >= 1)
            text += std::to_string(m) + "'";
        if (p >= 3) {
            if (p > 4)
                text += printf1("%.*f", p - 4, s) + "\"";
            else
                text += std::to_string(std::llround(s)) + "\"";
        }
        return text;
    };
    double degrees = a * 180.0 / std::numbers::pi;
    switch (mode) {
    case 0:
        return printf1("%.*f", p, degrees);
    case 1:
        return dms(degrees);
    case 2:
        return printf1("%.*f", p, a * 200.0 / std::numbers::pi) + "g";
    case 3:
        return printf1("%.*f", p, a) + "r";
    default: {
        // A bearing: from north or south, toward east or west.
        if (std::fabs(degrees - 0.0) < 1e-9)
            return std::string("E");
        if (std::fabs(degrees - 90.0) < 1e-9)
            return std::string("N");
        if (std::fabs(degrees - 180.0) < 1e-9)
            return std::string("W");
        if (std::fabs(degrees - 270.0) < 1e-9)
            return std::string("S");
        // The four axis directions have returned, so the angle lies inside a quadrant. 30 degrees
        // gives N 60d E, and 225 gives S 45d W.
        char ns = degrees < 180.0 ? 'N' : 'S';
        char ew = (degrees < 90.0 || degrees > 270.0) ? 'E' : 'W';
        double bearing = ns == 'N' ? std::fabs(90.0 - degrees) : std::fabs(270.0 - degrees);
        return std::string(1, ns) + " " + dms(bearing) + " " + std::string(1, ew);
    }
    }
}

namespace {

// A plain number (sign, digits, point, exponent) filling the whole text.
std::optional<double> parseNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // strtod needs a terminated string, which a string_view does not promise.
    std::string copy(text);
    const char* begin = copy.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    // Stopping before the end means trailing text, so "12x" is refused; leading blanks pass, since
    // strtod skips them.
    if (end != begin + copy.size() || end == begin)
        return std::nullopt;
    // strtod takes "inf", "nan" and hexadecimal numbers, which no one types
    // as a length.
    for (char c : copy)
        if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E')
            return std::nullopt;
    // Overflow such as 1e999 comes back from strtod as infinity.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// "3/4", "2-3/4", "2 3/4", "-2-3/4" or a plain number.
std::optional<double> parseMixed(std::string_view text) {
    // Tried first so that the hyphen in "-3" or "1e-3" is not taken for a separator.
    if (auto n = parseNumber(text))
        return n;
    // The sign is removed before the separator search and applied to the sum, so "-2-3/4" is -2.75
    // and not -1.25.
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    // Searches backward from the slash: "2-3/4" splits into whole 2 and numerator 3, while "3/4"
    // has no separator and keeps whole 0.
    std::size_t sep = text.find_last_of("- ", slash);
    double whole = 0;
    std::string_view numerator = text.substr(0, slash);
    if (sep != std::string_view::npos) {
        auto w = parseNumber(text.substr(0, sep));
        if (!w || *w < 0)
            return std::nullopt;
        whole = *w;
        numerator = text.substr(sep + 1, slash - sep - 1);
    }
    auto num = parseNumber(numerator);
    auto den = parseNumber(text.substr(slash + 1));
    if (!num || !den || *den <= 0 || *num < 0)
        return std::nullopt;
    double value = whole + *num / *den;
    return negative ? -value : value;
}

} // namespace

std::optional<double> parseDistance(std::string_view text) {
    if (auto n = parseNumber(text))
        return n;
    std::size_t foot = text.find('\'');
    double feet = 0;
    std::string_view rest = text;
    bool negative = false;
    if (foot != std::string_view::npos) {
        std::string_view feetText = text.substr(0, foot);
        // The minus covers feet and inches together, so it is held back until the end: -2'-6" is
        // -30, not -18.
        if (!feetText.empty() && feetText.front() == '-') {
            negative = true;
            feetText.remove_prefix(1);
        }
        auto f = parseMixed(feetText);
        if (!f || *f < 0)
            return std::nullopt;
        feet = *f;
        rest = text.substr(foot + 1);
        // One hyphen after the foot mark is a separator. A second would make the inches negative,
        // which is refused below.
        if (!rest.empty() && rest.front() == '-')
            rest.remove_prefix(1);
    }
    double inches = 0;
    if (!rest.empty()) {
        if (rest.back() == '"')
            rest.remove_suffix(1);
        else if (foot != std::string_view::npos && rest.empty())
            return std::nullopt;
        auto i = parseMixed(rest);
        if (!i)
            return std::nullopt;
        if (foot != std::string_view::npos && *i < 0)
            return std::nullopt;
        inches = *i;
    } else if (foot == std::string_view::npos) {
        // Reached for empty text alone; with a foot mark, empty inches are fine and 2' gives 24.
        return std::nullopt;
    }
    // The total is in inches: 2'-6 1/2" gives 2 * 12 + 6.5 = 30.5. Very large feet can overflow
    // here, hence the finite test.
    double value = feet * 12.0 + inches;
    if (!std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

namespace {

// "45d30'15.5\"", "45d", "45d30'"; degrees.
std::optional<double> parseDms(std::string_view text) {
    std::size_t d = text.find_first_of("dD");
    if (d == std::string_view::npos)
        return std::nullopt;
    auto degrees = parseNumber(text.substr(0, d));
    if (!degrees)
        return std::nullopt;
    std::string_view rest = text.substr(d + 1);
    double minutes = 0, seconds = 0;
    std::size_t m = rest.find('\'');
    if (m != std::string_view::npos) {
        auto mv = parseNumber(rest.substr(0, m));
        if (!mv || *mv < 0)
            return std::nullopt;
        minutes = *mv;
        rest = rest.substr(m + 1);
    }
    if (!rest.empty()) {
        // Whatever follows the minutes must be seconds with their closing mark, so "45d30" is
        // refused while "45d30'" is accepted.
        if (rest.back() != '"')
            return std::nullopt;
        auto sv = parseNumber(rest.substr(0, rest.size() - 1));
        if (!sv || *sv < 0)
            return std::nullopt;
        seconds = *sv;
    }
    // The text is checked for a minus because "-0" parses to a negative zero, which is not below
    // 0: -0d30' has to give -0.5. Minutes and seconds then add to the magnitude.
    double sign = *degrees < 0 || (text.front() == '-') ? -1.0 : 1.0;
    return sign * (std::fabs(*degrees) + minutes / 60.0 + seconds / 3600.0);
}

} // namespace

// Returns radians. Bearings are normalized to one turn; other input keeps its sign and extra
// turns, so "-90" in degrees gives -pi/2.
std::optional<double> parseAngle(std::string_view text, int mode) {
    if (text.empty())
        return std::nullopt;
    constexpr double degree = std::numbers::pi / 180.0;
    char first = base::toUpperAscii(text.front());
    char last = base::toUpperAscii(text.back());
    if (text.size() == 1) {
        switch (first) {
        case 'E':
            return 0.0;
        case 'N':
            return 90.0 * degree;
        case 'W':
            return 180.0 * degree;
        case 'S':
            return 270.0 * degree;
        default:
            break;
        }
    }
    if ((first == 'N' || first == 'S') && (last == 'E' || last == 'W') && text.size() > 2) {
        std::string_view inner = text.substr(1, text.size() - 2);
        while (!inner.empty() && inner.front() == ' ')
            inner.remove_prefix(1);
        while (!inner.empty() && inner.back() == ' ')
            inner.remove_suffix(1);
        auto bearing = parseDms(inner);
        // A bearing without a degree mark is read as plain degrees, so N45E equals N45dE.
        if (!bearing)
            bearing = parseNumber(inner);
        if (!bearing || *bearing < 0 || *bearing > 90)
            return std::nullopt;
        double base = first == 'N' ? 90.0 : 270.0;
        bool towardEast = last == 'E';
        // The bearing is measured from north (90) or south (270): N30E gives 60, S30W gives 240,
        // and S90E gives 360, which normalizes to 0.
        double deg = first == 'N' ? (towardEast ? base - *bearing : base + *bearing)
                                  : (towardEast ? base + *bearing : base - *bearing);
        return normalizeAngle(deg * degree);
    }
    // A unit suffix outranks the mode: "1r" is one radian and "100g" a right angle in every mode.
    if (last == 'R') {
        auto v = parseNumber(text.substr(0, text.size() - 1));
        return v ? std::optional<double>(*v) : std::nullopt;
    }
    if (last == 'G') {
        auto v = parseNumber(text.substr(0, text.size() - 1));
        return v ? std::optional<double>(*v * std::numbers::pi / 200.0) : std::nullopt;
    }
    // Tried before the mode is consulted, so 45d means degrees even in grad or radian mode.
    if (auto dms = parseDms(text))
        return std::isfinite(*dms) ? std::optional<double>(*dms * degree) : std::nullopt;
    auto v = parseNumber(text);
    if (!v)
        return std::nullopt;
    // Bare numbers follow the mode; anything but 2 (grads) and 3 (radians) is read as degrees,
    // bearings mode included.
    switch (mode) {
    case 2:
        return *v * std::numbers::pi / 200.0;
    case 3:
        return *v;
    default:
        return *v * degree;
    }
}

} // namespace cad::ed
