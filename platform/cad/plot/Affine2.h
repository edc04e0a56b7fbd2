// A linear map of the plane plus a translation: how a text's or an arc's own
// coordinates land on the drawing's plan view.
#pragma once

#include "platform/cad/plot/Point2.h"

namespace cad::plot {

/// Maps (x, y) to (xx*x + xy*y + x0, yx*x + yy*y + y0), the layout of
/// cairo's matrices.
struct Affine2 {
    double xx = 1.0, yx = 0.0;
    double xy = 0.0, yy = 1.0;
    double x0 = 0.0, y0 = 0.0;

    Point2 apply(Point2 p) const { return {xx * p.x + xy * p.y + x0, yx * p.x + yy * p.y + y0}; }
    Point2 applyToVector(Point2 v) const { return {xx * v.x + xy * v.y, yx * v.x + yy * v.y}; }
    double det() const { return xx * yy - xy * yx; }
    bool isFinite() const {
        return std::isfinite(xx) && std::isfinite(yx) && std::isfinite(xy) && std::isfinite(yy) &&
               std::isfinite(x0) && std::isfinite(y0);
    }
    /// This after `first`: (this * first)(p) = this(first(p)).
    Affine2 operator*(const Affine2& first) const {
        return {xx * first.xx + xy * first.yx,      yx * first.xx + yy * first.yx,
                xx * first.xy + xy * first.yy,      yx * first.xy + yy * first.yy,
                xx * first.x0 + xy * first.y0 + x0, yx * first.x0 + yy * first.y0 + y0};
    }
};

} // namespace cad::plot
