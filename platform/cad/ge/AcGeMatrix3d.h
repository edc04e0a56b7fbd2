// A 4x4 transform of space acting on column vectors: p' = M * p, so in
// A * B the transform B applies first. Built from translations, rotations,
// scalings, mirrorings and coordinate systems.
#pragma once

#include "platform/cad/ge/AcGePoint3d.h"

class AcGeLine3d;
class AcGePlane;

class AcGeMatrix3d {
public:
    static const AcGeMatrix3d kIdentity;

    /// The identity.
    AcGeMatrix3d();

    /// Entry at row and column 0..3; other indices are programming errors
    /// (asserted). Column 3 holds the translation.
    double operator()(int row, int col) const;
    double& operator()(int row, int col);

    AcGeMatrix3d operator*(const AcGeMatrix3d& right) const;
    AcGeMatrix3d& operator*=(const AcGeMatrix3d& right);
    /// this = left * this: left applies after this.
    AcGeMatrix3d& preMultBy(const AcGeMatrix3d& left);
    /// this = this * right: right applies before this.
    AcGeMatrix3d& postMultBy(const AcGeMatrix3d& right);
    AcGeMatrix3d& setToProduct(const AcGeMatrix3d& left, const AcGeMatrix3d& right);

    AcGeMatrix3d& setToIdentity();
    AcGeMatrix3d& setToTranslation(const AcGeVector3d& v);
    /// Right-handed rotation by angle (radians) about the axis through
    /// center. A zero axis is a programming error (asserted).
    AcGeMatrix3d& setToRotation(double angle, const AcGeVector3d& axis,
                                const AcGePoint3d& center = AcGePoint3d::kOrigin);
    /// Uniform scaling about center.
    AcGeMatrix3d& setToScaling(double scale, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    /// Reflection in the plane.
    AcGeMatrix3d& setToMirroring(const AcGePlane& plane);
    /// Reflection through the point (p' = 2c - p).
    AcGeMatrix3d& setToMirroring(const AcGePoint3d& center);
    /// Reflection through the line: the half turn about it. To mirror a
    /// drawing in a line of its XY plane, mirror in the plane through the
    /// line that contains the Z direction instead.
    AcGeMatrix3d& setToMirroring(const AcGeLine3d& line);
    /// The transform taking the "from" system onto the "to" system: a point
    /// with coordinates c in "from" lands at coordinates c in "to". Axes
    /// need not be unit or orthogonal but must be independent (asserted).
    AcGeMatrix3d& setToAlignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromXAxis,
                                     const AcGeVector3d& fromYAxis, const AcGeVector3d& fromZAxis,
                                     const AcGePoint3d& toOrigin, const AcGeVector3d& toXAxis,
                                     const AcGeVector3d& toYAxis, const AcGeVector3d& toZAxis);
    /// Columns x, y, z and the origin: the map from that system's
    /// coordinates to world coordinates.
    AcGeMatrix3d& setCoordSystem(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                                 const AcGeVector3d& yAxis, const AcGeVector3d& zAxis);
    void getCoordSystem(AcGePoint3d& origin, AcGeVector3d& xAxis, AcGeVector3d& yAxis,
                        AcGeVector3d& zAxis) const;
    /// World to the object coordinate system of normal (arbitrary-axis rule,
    /// world origin). A zero normal is a programming error (asserted); check
    /// cad::ocsAxes first where the normal comes from data.
    AcGeMatrix3d& setToWorldToPlane(const AcGeVector3d& normal);
    /// World to the plane's own coordinate system (its origin and axes).
    AcGeMatrix3d& setToWorldToPlane(const AcGePlane& plane);
    AcGeMatrix3d& setToPlaneToWorld(const AcGeVector3d& normal);
    AcGeMatrix3d& setToPlaneToWorld(const AcGePlane& plane);

    static AcGeMatrix3d translation(const AcGeVector3d& v);
    static AcGeMatrix3d rotation(double angle, const AcGeVector3d& axis,
                                 const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d scaling(double scale, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d mirroring(const AcGePlane& plane);
    static AcGeMatrix3d mirroring(const AcGePoint3d& center);
    static AcGeMatrix3d mirroring(const AcGeLine3d& line);
    static AcGeMatrix3d alignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromXAxis,
                                      const AcGeVector3d& fromYAxis, const AcGeVector3d& fromZAxis,
                                      const AcGePoint3d& toOrigin, const AcGeVector3d& toXAxis,
                                      const AcGeVector3d& toYAxis, const AcGeVector3d& toZAxis);
    static AcGeMatrix3d worldToPlane(const AcGeVector3d& normal);
    static AcGeMatrix3d worldToPlane(const AcGePlane& plane);
    static AcGeMatrix3d planeToWorld(const AcGeVector3d& normal);
    static AcGeMatrix3d planeToWorld(const AcGePlane& plane);

    double det() const;
    /// Singular when the columns of the linear part are dependent: the
    /// volume they span, relative to the product of their lengths, is at
    /// most tol.equalVector() (so the test does not depend on scale).
    bool isSingular(const AcGeTol& tol = AcGeContext::gTol) const;
    /// Sets result to the inverse and returns true; false (result unchanged)
    /// when singular under tol as a relative measure (see isSingular).
    [[nodiscard]] bool inverse(AcGeMatrix3d& result, double tol) const;
    /// The inverse; inverting a singular matrix is a programming error
    /// (asserted) — use the checked form for matrices built from data.
    AcGeMatrix3d inverse() const;
    AcGeMatrix3d& invert();
    AcGeMatrix3d transpose() const;
    AcGeMatrix3d& transposeIt();

    /// Entry by entry, the linear part under tol.equalVector() and the
    /// translation under tol.equalPoint().
    bool isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol = AcGeContext::gTol) const;
    bool operator==(const AcGeMatrix3d& m) const { return isEqualTo(m); }
    /// The columns of the linear part are non-zero and mutually perpendicular.
    bool isScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
    /// isScaledOrtho and the columns have one length (relative to it, under
    /// tol.equalVector()): rotations, mirrorings and uniform scalings.
    bool isUniScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
    /// The largest length of a column of the linear part: the largest
    /// factor by which the transform stretches along a world axis.
    double scale() const;
    AcGeVector3d translation() const;

private:
    bool isAffine() const;
    AcGeVector3d column(int c) const;

    double m_entry[4][4];
};

/// Points take the translation; a projective bottom row divides by w.
AcGePoint3d operator*(const AcGeMatrix3d& m, const AcGePoint3d& p);
/// Vectors take the linear part only.
AcGeVector3d operator*(const AcGeMatrix3d& m, const AcGeVector3d& v);
