// Comparisons of geometry values for the ge tests that print both values
// when they differ.
#pragma once

#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGePoint3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Compares geometry values component by component and prints both when the largest deviation
// exceeds the tolerance. The stream operators sit in the global namespace beside the AcGe types,
// where argument-dependent lookup finds them.
inline std::ostream& operator<<(std::ostream& os, const AcGePoint3d& p) {
    return os << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, const AcGeVector3d& v) {
    return os << "<" << v.x << ", " << v.y << ", " << v.z << ">";
}
inline std::ostream& operator<<(std::ostream& os, const AcGePoint2d& p) {
    return os << "(" << p.x << ", " << p.y << ")";
}

template <typename T>
::testing::AssertionResult isNear(const T& actual, const T& expected, double tol = 1e-9) {
    double worst = 0.0;
    // The component count comes from the size, so T must consist of nothing but doubles and offer
    // them through operator[].
    for (int i = 0; i < int(sizeof(T) / sizeof(double)); ++i)
        worst = std::fmax(worst, std::fabs(actual[i] - expected[i]));
    if (worst <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual << " is not within " << tol << " of " << expected;
}
