// Angles in the plane of a coordinate system: normalisation, the direction
// from one point to another and the polar point. All angles are radians,
// counter-clockwise from the X axis.
#pragma once

#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGePoint3d.h"

#include <numbers>

namespace cad {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

/// The same direction as a, in [0, 2*pi). Results that would round to 2*pi
/// are 0. A non-finite a gives NaN.
double normalizeAngle(double a);

/// The direction from `from` to `to` in the XY plane (Z is ignored), in
/// [0, 2*pi); 0 when the points coincide in XY.
double angle(const AcGePoint3d& from, const AcGePoint3d& to);
double angle(const AcGePoint2d& from, const AcGePoint2d& to);

/// The point at distance from p in the XY plane in direction a; Z is kept.
AcGePoint3d polar(const AcGePoint3d& p, double a, double distance);
AcGePoint2d polar(const AcGePoint2d& p, double a, double distance);

} // namespace cad
