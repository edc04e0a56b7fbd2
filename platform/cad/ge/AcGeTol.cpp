// Setters of the geometric tolerance.
#include "platform/cad/ge/AcGeTol.h"

#include <cassert>

// Replaces the point and vector tolerances independently of each other; zero passes the asserts,
// negative values and NaN do not.
void AcGeTol::setEqualPoint(double tol) {
    assert(tol >= 0.0 && "AcGeTol: a point tolerance cannot be negative");
    m_equalPoint = tol;
}

void AcGeTol::setEqualVector(double tol) {
    assert(tol >= 0.0 && "AcGeTol: a vector tolerance cannot be negative");
    m_equalVector = tol;
}
