// Angle normalisation, point directions and polar points.
#include "platform/cad/ge/Angles.h"

#include <cmath>

namespace cad {

double normalizeAngle(double a) {
    if (!std::isfinite(a))
        return std::nan("");
    double r = std::fmod(a, kTwoPi);
    if (r < 0.0)
        r += kTwoPi;
    // fmod is exact, but adding 2*pi to a tiny negative remainder rounds up
    // to 2*pi itself.
    return r < kTwoPi ? r : 0.0;
}

double angle(const AcGePoint3d& from, const AcGePoint3d& to) {
    return angle(AcGePoint2d{from.x, from.y}, AcGePoint2d{to.x, to.y});
}

double angle(const AcGePoint2d& from, const AcGePoint2d& to) {
    return normalizeAngle(std::atan2(to.y - from.y, to.x - from.x));
}

AcGePoint3d polar(const AcGePoint3d& p, double a, double distance) {
    return {p.x + distance * std::cos(a), p.y + distance * std::sin(a), p.z};
}

AcGePoint2d polar(const AcGePoint2d& p, double a, double distance) {
    return {p.x + distance * std::cos(a), p.y + distance * std::sin(a)};
}

} // namespace cad
