// Field values of the database layer.
#include "platform/jet/Variant.h"

#include <cassert>
#include <ostream>

namespace jet {

// Not the same as a default-constructed Variant. Both are nullish, but they hold different
// alternatives and so compare unequal.
Variant Variant::null() {
    return Variant(Storage(Null{}));
}
Variant Variant::boolean(bool value) {
    return Variant(Storage(Boolean{value}));
}
Variant Variant::currency(std::int64_t tenThousandths) {
    return Variant(Storage(Currency{tenThousandths}));
}
// The wrapper struct is what keeps a date apart from a plain real: date(2.0) and Variant(2.0) hold
// the same number, yet differ in kind and are not equal.
Variant Variant::date(double days) {
    return Variant(Storage(Date{days}));
}

VariantKind Variant::kind() const {
    // The cast works only while the alternatives of Storage stand in the same order as the
    // enumerators of VariantKind. A new kind has to go into the same position in both lists.
    return static_cast<VariantKind>(m_value.index());
}

bool Variant::isNullish() const {
    return kind() == VariantKind::Empty || kind() == VariantKind::Null;
}

std::int16_t Variant::asInt16() const {
    assert(kind() == VariantKind::Integer16 && "Variant::asInt16 on another kind");
    // Where assertions are compiled out, std::get still throws std::bad_variant_access for another
    // kind. There is no conversion between kinds in these accessors.
    return std::get<std::int16_t>(m_value);
}

std::int32_t Variant::asInt32() const {
    assert(kind() == VariantKind::Integer32 && "Variant::asInt32 on another kind");
    return std::get<std::int32_t>(m_value);
}

float Variant::asSingle() const {
    assert(kind() == VariantKind::Single && "Variant::asSingle on another kind");
    return std::get<float>(m_value);
}

double Variant::asDouble() const {
    assert(kind() == VariantKind::Double && "Variant::asDouble on another kind");
    return std::get<double>(m_value);
}

std::int64_t Variant::asCurrency() const {
    assert(kind() == VariantKind::Currency && "Variant::asCurrency on another kind");
    return std::get<Currency>(m_value).value;
}

double Variant::asDate() const {
    assert(kind() == VariantKind::Date && "Variant::asDate on another kind");
    return std::get<Date>(m_value).value;
}

bool Variant::asBoolean() const {
    assert(kind() == VariantKind::Boolean && "Variant::asBoolean on another kind");
    return std::get<Boolean>(m_value).value;
}

// Returns a reference into this Variant, which is valid until the Variant is assigned to or
// destroyed.
const std::string& Variant::asText() const {
    assert(kind() == VariantKind::Text && "Variant::asText on another kind");
    return std::get<Text>(m_value).value;
}

// Lists the kinds that numeric() can convert, dates and booleans among them. The two switches have
// to stay in step.
bool Variant::isNumeric() const {
    switch (kind()) {
    case VariantKind::Integer16:
    case VariantKind::Integer32:
    case VariantKind::Single:
    case VariantKind::Double:
    case VariantKind::Currency:
    case VariantKind::Date:
    case VariantKind::Boolean:
        return true;
    default:
        return false;
    }
}

double Variant::numeric() const {
    switch (kind()) {
    case VariantKind::Integer16:
        return asInt16();
    case VariantKind::Integer32:
        return asInt32();
    case VariantKind::Single:
        return asSingle();
    case VariantKind::Double:
        return asDouble();
    case VariantKind::Currency:
        // Scales to units, so 12345 becomes 1.2345. Use asCurrency() where the exact count
        // matters.
        return static_cast<double>(asCurrency()) / 10000.0;
    case VariantKind::Date:
        return asDate();
    case VariantKind::Boolean:
        return asBoolean() ? -1.0 : 0.0;
    default:
        assert(false && "Variant::numeric on a value that is not a number");
        // Without assertions, Text, Null and Empty come out as zero, which a caller cannot tell
        // from a real zero.
        return 0.0;
    }
}

const char* kindName(VariantKind kind) {
    switch (kind) {
    case VariantKind::Empty:
        return "Empty";
    case VariantKind::Null:
        return "Null";
    case VariantKind::Integer16:
        return "Integer16";
    case VariantKind::Integer32:
        return "Integer32";
    case VariantKind::Single:
        return "Single";
    case VariantKind::Double:
        return "Double";
    case VariantKind::Currency:
        return "Currency";
    case VariantKind::Date:
        return "Date";
    case VariantKind::Boolean:
        return "Boolean";
    case VariantKind::Text:
        return "Text";
    }
    // Reached only for a number outside the enumeration. Leaving out a default case lets compilers
    // warn when a new kind has no name here.
    return "?";
}

std::ostream& operator<<(std::ostream& out, const Variant& value) {
    out << kindName(value.kind());
    switch (value.kind()) {
    case VariantKind::Empty:
    case VariantKind::Null:
        return out;
    case VariantKind::Text:
        return out << "(\"" << value.asText() << "\")";
    case VariantKind::Boolean:
        return out << '(' << (value.asBoolean() ? "true" : "false") << ')';
    case VariantKind::Currency:
        // Prints the raw count, as in Currency(12345/10000), so no digits are lost to
        // floating-point formatting.
        return out << '(' << value.asCurrency() << "/10000)";
    default:
        // The kinds left over are all numeric, so numeric() is allowed here. A date therefore
        // prints as its day number.
        return out << '(' << value.numeric() << ')';
    }
}

} // namespace jet
