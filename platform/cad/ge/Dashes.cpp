// Dashes along segments and hatch lines clipped to loops.
#include "platform/cad/ge/Dashes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cad {

namespace {

// Cuts straight segments into dashes and fills loops with families of parallel hatch lines.
// hatchFamily works out which lines of the family cross the loops, finds the stretches inside and
// passes each to dashSegment, which walks the pattern and calls draw. Both share the caller's
// budget by reference, so pieces drawn for one stretch leave fewer for the next.
double dot(const AcGeVector2d& a, const AcGeVector2d& b) {
    return a.x * b.x + a.y * b.y;
}

} // namespace

double dashSegment(const AcGePoint2d& from, const AcGePoint2d& to, std::span<const double> dashes,
                   double phase, std::size_t& budget,
                   const std::function<void(const AcGePoint2d&, const AcGePoint2d&)>& draw) {
    const AcGeVector2d d = to - from;
    const double length = std::hypot(d.x, d.y);
    double period = 0.0;
    for (double dash : dashes)
        period += std::abs(dash);
    // Written as !(period > 0.0) so that a NaN period lands here too, as does a pattern made only
    // of dots.
    if (dashes.empty() || !(period > 0.0) || !std::isfinite(period) || budget == 0) {
        if (budget > 0)
            --budget;
        draw(from, to);
        return phase;
    }
    // Must come before the division by length below. Nothing is drawn and the phase passes through
    // unchanged.
    if (!(length > 0.0))
        return phase;
    const AcGeVector2d unit = d * (1.0 / length);
    auto at = [&](double s) { return from + unit * s; };
    // fmod keeps the sign of its first argument, so a negative phase needs one period added to
    // point into the pattern.
    phase = std::fmod(phase, period);
    if (phase < 0.0)
        phase += period;
    // Find the dash the phase falls in.
    std::size_t index = 0;
    double into = phase;
    while (true) {
        const double len = std::abs(dashes[index]);
        // A dot has no length to fall into, so it is chosen only when the phase lands exactly on
        // it. With dashes {2, -1} and phase 2.5, the first dash uses up 2 and the search stops in
        // the gap with into = 0.5.
        if (into < len || (len == 0.0 && into == 0.0))
            break;
        into -= len;
        index = (index + 1) % dashes.size();
    }
    double s = 0.0;
    while (s < length) {
        if (budget == 0) {
            draw(at(s), to);
            return phase;
        }
        const double dash = dashes[index];
        const double rest = std::abs(dash) - into;
        const double end = std::min(length, s + rest);
        if (dash > 0.0) {
            draw(at(s), at(end));
            --budget;
        } else if (dash == 0.0 && into == 0.0) {
            draw(at(s), at(s));
            --budget;
        }
        // Strict, so an element ending exactly at the segment's end counts as used up and the
        // index moves on. A dot at that spot is not drawn here but left to a segment that
        // continues from the returned phase.
        if (s + rest > length) {
            into += length - s;
            break;
        }
        s = end;
        into = 0.0;
        index = (index + 1) % dashes.size();
    }
    // The phase where the segment ends: the dashes before `index` plus
    // what was used of it.
    double out = into;
    for (std::size_t i = 0; i < index; ++i)
        out += std::abs(dashes[i]);
    return out;
}

void hatchFamily(std::span<const std::vector<AcGePoint2d>> loops, const HatchFamily& family,
                 std::size_t& budget,
                 const std::function<void(const AcGePoint2d&, const AcGePoint2d&)>& draw) {
    const AcGeVector2d along(std::cos(family.angle), std::sin(family.angle));
    const AcGeVector2d across(-along.y, along.x);
    // Only the part of the offset across the lines separates them; the part along them merely
    // shifts the dashes from line to line. A step of zero would put all lines on top of each
    // other.
    const double step = dot(family.offset, across);
    if (!(std::abs(step) > 0.0) || !std::isfinite(step))
        return;
    double lo = INFINITY, hi = -INFINITY;
    for (const std::vector<AcGePoint2d>& loop : loops)
        for (const AcGePoint2d& p : loop) {
            // Measures height in steps, so whole values are line numbers, whatever the sign of
            // step. Heights -3 and 5 with step 2 give -1.5 and 2.5, hence lines -1 to 2.
            const double h = dot(p - family.base, across) / step;
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    // With no points at all, lo and hi are still infinite.
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return;
    const double first = std::ceil(lo), last = std::floor(hi);
    // Compared as doubles, because the line count may be too large for an integer type.
    if (last - first + 1 > static_cast<double>(budget)) {
        budget = 0;
        return;
    }
    std::vector<double> crossings;
    for (double k = first; k <= last; k += 1.0) {
        // Line k: base + k offset + t along.
        const AcGePoint2d origin = family.base + family.offset * k;
        crossings.clear();
        for (const std::vector<AcGePoint2d>& loop : loops) {
            const std::size_t n = loop.size();
            for (std::size_t i = 0; i < n; ++i) {
                const AcGePoint2d a = loop[i], b = loop[(i + 1) % n];
                const double da = dot(a - origin, across), db = dot(b - origin, across);
                // Half-open on each end, so a line through a vertex counts
                // it once.
                if ((da > 0.0) == (db > 0.0))
                    continue;
                // Exactly one of da and db is positive, so the divisor cannot be zero and the
                // fraction stays within 0 and 1. For da = 3 and db = -1 the hit lies 0.75 of the
                // way from a to b.
                const AcGePoint2d hit = a + (b - a) * (da / (da - db));
                crossings.push_back(dot(hit - origin, along));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        // Each line's dashes start at its own origin.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const double t0 = crossings[i], t1 = crossings[i + 1];
            // Passing t0 as the phase keeps the dashes in step across holes; it may be negative,
            // which dashSegment wraps.
            dashSegment(origin + along * t0, origin + along * t1, family.dashes, t0, budget, draw);
        }
    }
}

} // namespace cad
