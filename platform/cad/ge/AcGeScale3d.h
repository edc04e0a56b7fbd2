// Scale factors along three axes, as block references carry them.
#pragma once

class AcGeScale3d {
public:
    AcGeScale3d() = default;
    explicit AcGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}
    AcGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}

    double operator[](int i) const { return i == 0 ? sx : i == 1 ? sy : sz; }
    bool operator==(const AcGeScale3d& other) const = default;

    double sx = 1.0;
    double sy = 1.0;
    double sz = 1.0;
};
