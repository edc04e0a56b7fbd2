// The ordering of dictionary keys and symbol-table names.
#pragma once

#include <string>
#include <string_view>

namespace cad {
/// ASCII letters without regard to case, other bytes by value.
struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

/// Hash and equality matching NoCaseLess, for hashed lookups.
struct NoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const;
};
struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

/// Equal under NoCaseLess.
inline bool sameNoCase(std::string_view a, std::string_view b) {
    return NoCaseEqual()(a, b);
}
} // namespace cad
