// Construction, composition and inversion of AcGeMatrix3d.
#include "platform/cad/ge/AcGeMatrix3d.h"

#include "platform/cad/ge/AcGeLine3d.h"
#include "platform/cad/ge/AcGePlane.h"
#include "platform/cad/ge/Ocs.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

// Builds, combines, inverts and applies 4x4 transforms. The setTo functions overwrite the whole
// matrix and return it for chaining, and the static factories run them on a fresh identity. Those
// that keep a point fixed write the linear part first and then let fixPoint derive the translation
// from it. Inversion takes a short route for an exact affine bottom row and full elimination
// otherwise, and the singularity test is the same code. Points are carried through translation and
// the divide by w, vectors through the linear part alone.
const AcGeMatrix3d AcGeMatrix3d::kIdentity;

AcGeMatrix3d::AcGeMatrix3d() {
    setToIdentity();
}

double AcGeMatrix3d::operator()(int row, int col) const {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4 && "AcGeMatrix3d: index out of range");
    return m_entry[row][col];
}

double& AcGeMatrix3d::operator()(int row, int col) {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4 && "AcGeMatrix3d: index out of range");
    return m_entry[row][col];
}

AcGeMatrix3d AcGeMatrix3d::operator*(const AcGeMatrix3d& right) const {
    // The product is summed into a separate matrix because the in-place forms pass this object as
    // an operand; writing directly would overwrite entries still to be read.
    AcGeMatrix3d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += m_entry[i][k] * right.m_entry[k][j];
            r.m_entry[i][j] = s;
        }
    return r;
}

AcGeMatrix3d& AcGeMatrix3d::operator*=(const AcGeMatrix3d& right) {
    return *this = *this * right;
}

// With a translation as left, the existing transform runs first and its result is then moved;
// postMultBy would move the point before transforming it.
AcGeMatrix3d& AcGeMatrix3d::preMultBy(const AcGeMatrix3d& left) {
    return *this = left * *this;
}

AcGeMatrix3d& AcGeMatrix3d::postMultBy(const AcGeMatrix3d& right) {
    return *this = *this * right;
}

AcGeMatrix3d& AcGeMatrix3d::setToProduct(const AcGeMatrix3d& left, const AcGeMatrix3d& right) {
    return *this = left * right;
}

AcGeMatrix3d& AcGeMatrix3d::setToIdentity() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_entry[i][j] = i == j ? 1.0 : 0.0;
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToTranslation(const AcGeVector3d& v) {
    setToIdentity();
    m_entry[0][3] = v.x;
    m_entry[1][3] = v.y;
    m_entry[2][3] = v.z;
    return *this;
}

// The linear part L about a fixed point c: p' = L(p - c) + c, so the
// translation column is c - L c.
static void fixPoint(double (&e)[4][4], const AcGePoint3d& c) {
    // Columns 0 to 2 must be final before this runs. Scaling by 2 about (1,0,0) gives 1 - 2 * 1 =
    // -1 in the x row, so x = 1 stays at 1 and x = 3 goes to 5.
    for (int i = 0; i < 3; ++i)
        e[i][3] = c[i] - (e[i][0] * c.x + e[i][1] * c.y + e[i][2] * c.z);
}

AcGeMatrix3d& AcGeMatrix3d::setToRotation(double angle, const AcGeVector3d& axis,
                                          const AcGePoint3d& center) {
    assert(!axis.isZeroLength() && "AcGeMatrix3d::setToRotation: the axis is of zero length");
    // The formula below yields a rotation only for a unit axis; any other length would distort the
    // result.
    const AcGeVector3d u = axis / axis.length();
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    setToIdentity();
    // Rodrigues: R = cI + s[u]x + t uu^T.
    m_entry[0][0] = c + t * u.x * u.x;
    // The sine terms change sign across the diagonal, which sets the right-handed sense. A quarter
    // turn about +Z has c = 0, s = 1, t = 1, so this entry is -1 and its mirror is +1: X goes to
    // Y.
    m_entry[0][1] = t * u.x * u.y - s * u.z;
    m_entry[0][2] = t * u.x * u.z + s * u.y;
    m_entry[1][0] = t * u.y * u.x + s * u.z;
    m_entry[1][1] = c + t * u.y * u.y;
    m_entry[1][2] = t * u.y * u.z - s * u.x;
    m_entry[2][0] = t * u.z * u.x - s * u.y;
    m_entry[2][1] = t * u.z * u.y + s * u.x;
    m_entry[2][2] = c + t * u.z * u.z;
    fixPoint(m_entry, center);
    return *this;
}

// A scale of zero sends every point to center and leaves a singular matrix; a negative one also
// reflects through center.
AcGeMatrix3d& AcGeMatrix3d::setToScaling(double scale, const AcGePoint3d& center) {
    setToIdentity();
    for (int i = 0; i < 3; ++i)
        m_entry[i][i] = scale;
    fixPoint(m_entry, center);
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePlane& plane) {
    const AcGeVector3d n = plane.normal();
    setToIdentity();
    // Subtracts 2nn^T from the identity, which is a reflection only because the plane's normal is
    // unit length. For n = (0,0,1) only the last diagonal entry changes, from 1 to -1.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_entry[i][j] -= 2.0 * n[i] * n[j];
    fixPoint(m_entry, plane.pointOnPlane());
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePoint3d& center) {
    return setToScaling(-1.0, center);
}

AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGeLine3d& line) {
    // 2dd^T - I exactly, rather than a rotation by an inexact pi.
    const AcGeVector3d d = line.direction();
    // The loops replace the whole linear part, so this is needed for the bottom row.
    setToIdentity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_entry[i][j] = 2.0 * d[i] * d[j] - (i == j ? 1.0 : 0.0);
    fixPoint(m_entry, line.pointOnLine());
    return *this;
}

AcGeMatrix3d&
AcGeMatrix3d::setToAlignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromXAxis,
                                 const AcGeVector3d& fromYAxis, const AcGeVector3d& fromZAxis,
                                 const AcGePoint3d& toOrigin, const AcGeVector3d& toXAxis,
                                 const AcGeVector3d& toYAxis, const AcGeVector3d& toZAxis) {
    // Composes "to" * inverse("from"): the right factor turns a world point into "from"
    // coordinates, and the left factor reads those same numbers as "to" coordinates.
    AcGeMatrix3d from;
    from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis, fromZAxis);
    AcGeMatrix3d fromInverse;
    const bool invertible = from.inverse(fromInverse, AcGeContext::gTol.equalVector());
    assert(invertible && "AcGeMatrix3d::setToAlignCoordSys: the source axes are dependent");
    (void)invertible;
    // Only the source system is inverted, so dependent target axes pass through and flatten the
    // result.
    setCoordSystem(toOrigin, toXAxis, toYAxis, toZAxis);
    return postMultBy(fromInverse);
}

// The axes are stored as given, without normalising: an x axis of length 2 makes one unit of local
// x cover two world units.
AcGeMatrix3d& AcGeMatrix3d::setCoordSystem(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                                           const AcGeVector3d& yAxis, const AcGeVector3d& zAxis) {
    setToIdentity();
    for (int i = 0; i < 3; ++i) {
        m_entry[i][0] = xAxis[i];
        m_entry[i][1] = yAxis[i];
        m_entry[i][2] = zAxis[i];
        m_entry[i][3] = origin[i];
    }
    return *this;
}

void AcGeMatrix3d::getCoordSystem(AcGePoint3d& origin, AcGeVector3d& xAxis, AcGeVector3d& yAxis,
                                  AcGeVector3d& zAxis) const {
    xAxis = column(0);
    yAxis = column(1);
    zAxis = column(2);
    // The translation column is read as a vector, so it is added to the origin to become a point.
    origin = AcGePoint3d::kOrigin + translation();
}

AcGeMatrix3d& AcGeMatrix3d::setToPlaneToWorld(const AcGeVector3d& normal) {
    const auto m = cad::ocsMatrix(normal);
    assert(m && "AcGeMatrix3d::setToPlaneToWorld: the normal is of zero length");
    // With asserts compiled out, a zero normal yields the identity.
    return *this = m ? *m : kIdentity;
}

AcGeMatrix3d& AcGeMatrix3d::setToPlaneToWorld(const AcGePlane& plane) {
    return setCoordSystem(plane.pointOnPlane(), plane.uAxis(), plane.vAxis(), plane.normal());
}

AcGeMatrix3d& AcGeMatrix3d::setToWorldToPlane(const AcGeVector3d& normal) {
    // The axes are orthonormal, so the transpose is the inverse.
    return setToPlaneToWorld(normal).transposeIt();
}

AcGeMatrix3d& AcGeMatrix3d::setToWorldToPlane(const AcGePlane& plane) {
    // A transpose would not do here, because the plane's origin sits in the translation column and
    // would end up in the bottom row.
    return setToPlaneToWorld(plane).invert();
}

// The setter returns a reference to the temporary, and returning by value copies it before the
// temporary ends. The other factories work the same way.
AcGeMatrix3d AcGeMatrix3d::translation(const AcGeVector3d& v) {
    return AcGeMatrix3d().setToTranslation(v);
}

AcGeMatrix3d AcGeMatrix3d::rotation(double angle, const AcGeVector3d& axis,
                                    const AcGePoint3d& center) {
    return AcGeMatrix3d().setToRotation(angle, axis, center);
}

AcGeMatrix3d AcGeMatrix3d::scaling(double scale, const AcGePoint3d& center) {
    return AcGeMatrix3d().setToScaling(scale, center);
}

AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePlane& plane) {
    return AcGeMatrix3d().setToMirroring(plane);
}

AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePoint3d& center) {
    return AcGeMatrix3d().setToMirroring(center);
}

AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGeLine3d& line) {
    return AcGeMatrix3d().setToMirroring(line);
}

AcGeMatrix3d AcGeMatrix3d::alignCoordSys(const AcGePoint3d& fromOrigin,
                                         const AcGeVector3d& fromXAxis,
                                         const AcGeVector3d& fromYAxis,
                                         const AcGeVector3d& fromZAxis, const AcGePoint3d& toOrigin,
                                         const AcGeVector3d& toXAxis, const AcGeVector3d& toYAxis,
                                         const AcGeVector3d& toZAxis) {
    return AcGeMatrix3d().setToAlignCoordSys(fromOrigin, fromXAxis, fromYAxis, fromZAxis, toOrigin,
                                             toXAxis, toYAxis, toZAxis);
}

AcGeMatrix3d AcGeMatrix3d::worldToPlane(const AcGeVector3d& normal) {
    return AcGeMatrix3d().setToWorldToPlane(normal);
}

AcGeMatrix3d AcGeMatrix3d::worldToPlane(const AcGePlane& plane) {
    return AcGeMatrix3d().setToWorldToPlane(plane);
}

AcGeMatrix3d AcGeMatrix3d::planeToWorld(const AcGeVector3d& normal) {
    return AcGeMatrix3d().setToPlaneToWorld(normal);
}

AcGeMatrix3d AcGeMatrix3d::planeToWorld(const AcGePlane& plane) {
    return AcGeMatrix3d().setToPlaneToWorld(plane);
}

// The comparison is exact, so a bottom row that is off by rounding takes the projective route in
// inverse. Products of finite affine matrices keep the row exactly.
bool AcGeMatrix3d::isAffine() const {
    return m_entry[3][0] == 0.0 && m_entry[3][1] == 0.0 && m_entry[3][2] == 0.0 &&
           m_entry[3][3] == 1.0;
}

AcGeVector3d AcGeMatrix3d::column(int c) const {
    return {m_entry[0][c], m_entry[1][c], m_entry[2][c]};
}

double AcGeMatrix3d::det() const {
    // Laplace expansion along the bottom row keeps the affine case exact.
    auto minor3 = [this](int skipCol) {
        int cols[3];
        // Gathers the three columns that remain, in order: skipping 1 leaves 0, 2, 3.
        for (int j = 0, k = 0; j < 4; ++j)
            if (j != skipCol)
                cols[k++] = j;
        const auto& e = m_entry;
        return e[0][cols[0]] * (e[1][cols[1]] * e[2][cols[2]] - e[1][cols[2]] * e[2][cols[1]]) -
               e[0][cols[1]] * (e[1][cols[0]] * e[2][cols[2]] - e[1][cols[2]] * e[2][cols[0]]) +
               e[0][cols[2]] * (e[1][cols[0]] * e[2][cols[1]] - e[1][cols[1]] * e[2][cols[0]]);
    };
    double d = 0.0;
    for (int j = 0; j < 4; ++j) {
        // Cofactor signs along row 3 run -, +, -, +. In the affine case only j = 3 contributes,
        // which leaves the determinant of the linear part.
        const double sign = ((3 + j) % 2 == 0) ? 1.0 : -1.0;
        d += sign * m_entry[3][j] * minor3(j);
    }
    return d;
}

// Runs the real inversion and drops its result, so this answer cannot disagree with inverse under
// the same tolerance.
bool AcGeMatrix3d::isSingular(const AcGeTol& tol) const {
    AcGeMatrix3d unused;
    return !inverse(unused, tol.equalVector());
}

bool AcGeMatrix3d::inverse(AcGeMatrix3d& result, double tol) const {
    if (isAffine()) {
        const AcGeVector3d c0 = column(0), c1 = column(1), c2 = column(2);
        // Dividing by the column lengths removes scale: a uniform scaling by 0.001 has d = 1e-9
        // and lengths = 1e-9, a ratio of 1.
        const double lengths = c0.length() * c1.length() * c2.length();
        const double d = c0.dotProduct(c1.crossProduct(c2));
        // The zero test comes first because a zero column would make the ratio 0 / 0.
        if (lengths == 0.0 || std::fabs(d) / lengths <= tol)
            return false;
        // The rows of the inverse of [c0 c1 c2] are the cross products of
        // the other two columns over the determinant.
        const AcGeVector3d r0 = c1.crossProduct(c2) / d;
        const AcGeVector3d r1 = c2.crossProduct(c0) / d;
        const AcGeVector3d r2 = c0.crossProduct(c1) / d;
        const AcGeVector3d t = translation();
        // Starts as the identity, which supplies the affine bottom row.
        AcGeMatrix3d inv;
        const AcGeVector3d rows[3] = {r0, r1, r2};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                inv.m_entry[i][j] = rows[i][j];
            // Undoing p' = Lp + t gives p = L^-1 p' - L^-1 t. Scaling by 2 with t = (4,0,0) has
            // first row (0.5,0,0) and translation -2, so x = 1 goes to 6 and back to 1.
            inv.m_entry[i][3] = -rows[i].dotProduct(t);
        }
        result = inv;
        return true;
    }
    // Gauss-Jordan with partial pivoting for projective matrices.
    double a[4][8];
    double largest = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m_entry[i][j];
            // The right half starts as the identity and receives the same row operations as the
            // left. Once the left has become the identity, the right holds the inverse.
            a[i][j + 4] = i == j ? 1.0 : 0.0;
            // The largest entry sets the pivot threshold, so multiplying the whole matrix by a
            // constant does not change the verdict.
            largest = std::max(largest, std::fabs(m_entry[i][j]));
        }
    if (largest == 0.0)
        return false;
    for (int col = 0; col < 4; ++col) {
        // Taking the largest remaining entry in the column avoids dividing by a small or zero
        // pivot when another row offers a better one.
        int pivot = col;
        for (int i = col + 1; i < 4; ++i)
            if (std::fabs(a[i][col]) > std::fabs(a[pivot][col]))
                pivot = i;
        if (std::fabs(a[pivot][col]) <= tol * largest)
            return false;
        if (pivot != col)
            for (int j = 0; j < 8; ++j)
                std::swap(a[pivot][j], a[col][j]);
        // Copied first, since the loop overwrites the pivot entry itself; f below is copied for
        // the same reason.
        const double p = a[col][col];
        for (int j = 0; j < 8; ++j)
            a[col][j] /= p;
        // Clears the column above and below the pivot, so no back substitution is needed.
        for (int i = 0; i < 4; ++i) {
            if (i == col)
                continue;
            const double f = a[i][col];
            for (int j = 0; j < 8; ++j)
                a[i][j] -= f * a[col][j];
        }
    }
    // Written only after every pivot has passed, which leaves result unchanged on failure.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result.m_entry[i][j] = a[i][j + 4];
    return true;
}

AcGeMatrix3d AcGeMatrix3d::inverse() const {
    AcGeMatrix3d inv;
    // With asserts compiled out, a singular matrix returns the identity that inv started with.
    const bool ok = inverse(inv, AcGeContext::gTol.equalVector());
    assert(ok && "AcGeMatrix3d::inverse: the matrix is singular");
    (void)ok;
    return inv;
}

AcGeMatrix3d& AcGeMatrix3d::invert() {
    return *this = inverse();
}

AcGeMatrix3d AcGeMatrix3d::transpose() const {
    // Filled separately, as writing in place would lose one entry of each mirrored pair.
    AcGeMatrix3d t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t.m_entry[i][j] = m_entry[j][i];
    return t;
}

AcGeMatrix3d& AcGeMatrix3d::transposeIt() {
    return *this = transpose();
}

bool AcGeMatrix3d::isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The top three entries of column 3 are distances; the linear part and the bottom row
            // are compared as plain factors.
            const double limit = (j == 3 && i < 3) ? tol.equalPoint() : tol.equalVector();
            if (std::fabs(m_entry[i][j] - m.m_entry[i][j]) > limit)
                return false;
        }
    return true;
}

// Looks only at the linear part and lets the column lengths differ, so a non-uniform scaling along
// the axes passes.
bool AcGeMatrix3d::isScaledOrtho(const AcGeTol& tol) const {
    const AcGeVector3d c0 = column(0), c1 = column(1), c2 = column(2);
    return c0.isPerpendicularTo(c1, tol) && c1.isPerpendicularTo(c2, tol) &&
           c2.isPerpendicularTo(c0, tol);
}

bool AcGeMatrix3d::isUniScaledOrtho(const AcGeTol& tol) const {
    if (!isScaledOrtho(tol))
        return false;
    const double l0 = column(0).length(), l1 = column(1).length(), l2 = column(2).length();
    const double top = std::max({l0, l1, l2});
    const double bottom = std::min({l0, l1, l2});
    // Multiplying by top makes the limit relative without a division. With equalVector at 1e-6,
    // lengths near 100 may differ by 1e-4.
    return (top - bottom) <= tol.equalVector() * top;
}

// Lengths carry no sign, so a mirroring reports 1. Under shear, a direction between the axes can
// stretch by more than this value.
double AcGeMatrix3d::scale() const {
    return std::max({column(0).length(), column(1).length(), column(2).length()});
}

AcGeVector3d AcGeMatrix3d::translation() const {
    return column(3);
}

AcGePoint3d operator*(const AcGeMatrix3d& m, const AcGePoint3d& p) {
    double r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = m(i, 0) * p.x + m(i, 1) * p.y + m(i, 2) * p.z + m(i, 3);
    // A w of 1 needs no division, and a w of 0 has no finite point, so its coordinates come back
    // undivided. With w = 2, (4,6,8) becomes (2,3,4).
    if (r[3] != 1.0 && r[3] != 0.0)
        return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
    return {r[0], r[1], r[2]};
}

// The translation cancels in a difference of two points, so column 3 is left out, and so is the
// bottom row. Surface normals do not follow this rule under non-uniform scaling.
AcGeVector3d operator*(const AcGeMatrix3d& m, const AcGeVector3d& v) {
    return {m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z,
            m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
            m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z};
}
