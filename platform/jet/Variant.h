// A field value as the database layer hands it out and takes it in: empty,
// null, 16- or 32-bit integer, single or double real, currency, date, boolean
// or text. The kind of a value read from a column follows the column's
// declared type, so callers can format by kind.
#pragma once

#include "platform/jet/Export.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>

namespace jet {

enum class VariantKind {
    Empty,     ///< no value was ever set
    Null,      ///< the column holds NULL
    Integer16, ///< yes/no columns are Boolean; byte and 16-bit integer columns are this
    Integer32,
    Single,
    Double,
    Currency, ///< fixed point, ten-thousandths of a unit
    Date,     ///< days since 30 December 1899, the fraction being the time of day
    Boolean,
    Text, ///< bytes as stored (UTF-8)
};

class JET_EXPORT Variant {
public:
    /// An empty value.
    Variant() = default;
    // Implicit from the plain C++ types, so that parameter lists read
    // naturally: {"abc", 42, 2.5}.
    Variant(std::int16_t value) : m_value(value) {}
    Variant(std::int32_t value) : m_value(value) {}
    Variant(float value) : m_value(value) {}
    Variant(double value) : m_value(value) {}
    Variant(std::string value) : m_value(Text{std::move(value)}) {}
    Variant(std::string_view value) : m_value(Text{std::string(value)}) {}
    Variant(const char* value) : m_value(Text{std::string(value)}) {}
    /// A bool would silently become an integer; say Variant::boolean(b).
    Variant(bool) = delete;

    static Variant null();
    static Variant boolean(bool value);
    /// `tenThousandths` of a currency unit: 12345 is 1.2345.
    static Variant currency(std::int64_t tenThousandths);
    /// `days` since 30 December 1899 00:00; the fraction is the time of day.
    static Variant date(double days);

    VariantKind kind() const;
    /// True for Empty and Null: the value holds nothing.
    bool isNullish() const;

    // Accessors for one kind each; asking for another kind is a programming
    // error (asserted), so switch on kind() first.
    std::int16_t asInt16() const;
    std::int32_t asInt32() const;
    float asSingle() const;
    double asDouble() const;
    std::int64_t asCurrency() const;
    double asDate() const;
    bool asBoolean() const;
    const std::string& asText() const;

    /// The value as a double for every numeric kind (integers, reals,
    /// currency in units, boolean -1/0, date in days). Asserted numeric.
    double numeric() const;
    bool isNumeric() const;

    friend bool operator==(const Variant& a, const Variant& b) = default;

private:
    struct Nothing {
        bool operator==(const Nothing&) const = default;
    };
    struct Null {
        bool operator==(const Null&) const = default;
    };
    struct Currency {
        std::int64_t value;
        bool operator==(const Currency&) const = default;
    };
    struct Date {
        double value;
        bool operator==(const Date&) const = default;
    };
    struct Boolean {
        bool value;
        bool operator==(const Boolean&) const = default;
    };
    struct Text {
        std::string value;
        bool operator==(const Text&) const = default;
    };
    // The alternatives are in the order of VariantKind.
    using Storage = std::variant<Nothing, Null, std::int16_t, std::int32_t, float, double, Currency,
                                 Date, Boolean, Text>;
    explicit Variant(Storage value) : m_value(std::move(value)) {}

    Storage m_value;
};

/// The name of a kind ("Integer16", "Text", ...), for messages.
JET_EXPORT const char* kindName(VariantKind kind);

/// Prints the kind and the value, for test output and diagnostics.
JET_EXPORT std::ostream& operator<<(std::ostream& out, const Variant& value);

} // namespace jet
