// Tolerances under which two points or two vectors count as equal. Every
// geometric query takes one, defaulting to the process-wide AcGeContext::gTol.
#pragma once

class AcGeTol {
public:
    /// The defaults: 1e-10 for points (a length), 1e-12 for vectors.
    AcGeTol() = default;

    /// Two points are equal when their distance is at most this.
    double equalPoint() const { return m_equalPoint; }
    /// Two vectors are equal when the length of their difference is at most
    /// this; parallel and perpendicular tests compare unit vectors with it.
    double equalVector() const { return m_equalVector; }

    /// Negative values are programming errors (asserted).
    void setEqualPoint(double tol);
    void setEqualVector(double tol);

private:
    double m_equalPoint = 1e-10;
    double m_equalVector = 1e-12;
};
