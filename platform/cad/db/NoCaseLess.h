// The ordering of dictionary keys and symbol-table names.
#pragma once

#include <string>

namespace cad {
/// ASCII letters without regard to case, other bytes by value.
struct NoCaseLess {
    using is_transparent = void;
    bool operator()(const std::string& a, const std::string& b) const;
};

/// Equal under NoCaseLess.
inline bool sameNoCase(const std::string& a, const std::string& b) {
    return !NoCaseLess()(a, b) && !NoCaseLess()(b, a);
}
} // namespace cad
