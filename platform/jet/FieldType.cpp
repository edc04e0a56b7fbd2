// Declared types of SQLite columns read as DAO field types, and written back.
#include "platform/jet/FieldType.h"

#include "platform/base/Ascii.h"

#include <cassert>
#include <cctype>
#include <charconv>
#include <string>

namespace jet {
namespace {

// Translates between the type text in an SQLite schema and the DAO field types, using fixed tables
// and switches without any shared state. parseDeclaredType splits the text into a name and an
// optional size, then looks the name up first among the text types, which may carry a size, and
// then among the plain ones, which may not. declaredTypeFor goes the other way and picks one
// spelling per type that parseDeclaredType reads back as the same type. The remaining functions
// give the attributes, value kind and display name that belong to a type.
struct Spelling {
    std::string_view name;
    FieldType type;
};

// Types whose values have no size of their own to declare.
constexpr Spelling kPlainTypes[] = {
    {"MEMO", FieldType::Memo},          {"LONGTEXT", FieldType::Memo},
    {"LONGCHAR", FieldType::Memo},      {"NOTE", FieldType::Memo},
    {"NTEXT", FieldType::Memo},         {"CLOB", FieldType::Memo},
    {"DOUBLE", FieldType::Double},      {"DOUBLEPRECISION", FieldType::Double},
    {"FLOAT", FieldType::Double},       {"FLOAT8", FieldType::Double},
    {"NUMBER", FieldType::Double},      {"NUMERIC", FieldType::Double},
    {"DECIMAL", FieldType::Double},     {"SINGLE", FieldType::Single},
    {"REAL", FieldType::Single},        {"FLOAT4", FieldType::Single},
    {"INTEGER", FieldType::Integer},    {"SHORT", FieldType::Integer},
    {"SMALLINT", FieldType::Integer},   {"INTEGER2", FieldType::Integer},
    {"LONG", FieldType::Long},          {"INT", FieldType::Long},
    {"INTEGER4", FieldType::Long},      {"COUNTER", FieldType::Long},
    {"AUTOINCREMENT", FieldType::Long}, {"BYTE", FieldType::Byte},
    {"TINYINT", FieldType::Byte},       {"INTEGER1", FieldType::Byte},
    {"YESNO", FieldType::Boolean},      {"BIT", FieldType::Boolean},
    {"BOOLEAN", FieldType::Boolean},    {"LOGICAL", FieldType::Boolean},
    {"CURRENCY", FieldType::Currency},  {"MONEY", FieldType::Currency},
    {"DATETIME", FieldType::Date},      {"DATE", FieldType::Date},
    {"TIME", FieldType::Date},          {"TIMESTAMP", FieldType::Date},
};

// Kept apart from kPlainTypes because these names alone may be followed by a size in parentheses.
// Both tables are compared with names already upper-cased and stripped of blanks, so entries must
// be written that way.
constexpr std::string_view kTextTypes[] = {"TEXT",  "VARCHAR", "CHAR",      "NVARCHAR",
                                           "NCHAR", "STRING",  "CHARACTER", "CHARACTERVARYING"};

// DAO's reported sizes of the fixed-size types.
std::size_t storageSize(FieldType type) {
    switch (type) {
    case FieldType::Boolean:
    case FieldType::Byte:
        return 1;
    case FieldType::Integer:
        return 2;
    case FieldType::Long:
    case FieldType::Single:
        return 4;
    case FieldType::Currency:
    case FieldType::Double:
    case FieldType::Date:
        return 8;
    // Text, Memo and Unknown end here. The size of a text field comes from its declaration, not
    // from this function.
    default:
        return 0;
    }
}

} // namespace

FieldTypeInfo parseDeclaredType(std::string_view declared, bool rowidAlias) {
    // Upper-case the name and drop blanks, so "Text (50)" and "double precision"
    // compare as "TEXT(50)" and "DOUBLEPRECISION".
    std::string name;
    // Characters between the parentheses are gathered here and turned into a number only for the
    // text types.
    std::string sizeText;
    bool inSize = false;
    bool closed = false;
    for (char c : declared) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        // Nothing but blanks may follow the closing parenthesis, so "TEXT(50)X" is Unknown.
        if (closed)
            return {};
        if (c == '(') {
            if (inSize)
                return {};
            inSize = true;
        } else if (c == ')') {
            if (!inSize)
                return {};
            closed = true;
        } else if (inSize) {
            sizeText += c;
        } else {
            name += base::toUpperAscii(c);
        }
    }
    // An opening parenthesis that is never closed, as in "TEXT(50", is Unknown too.
    if (inSize && !closed)
        return {};

    // This has to come before the table lookup, where INTEGER means the 16-bit type. With a size
    // given the exception does not apply, and the text ends up as Unknown below.
    if (rowidAlias && name == "INTEGER" && !inSize)
        return {FieldType::Long, storageSize(FieldType::Long)};

    for (std::string_view text : kTextTypes) {
        if (name != text)
            continue;
        if (!inSize)
            return {FieldType::Text, kMaxTextSize};
        // The whole text must be a positive number. "TEXT(50)" gives size 50, while "TEXT()",
        // "TEXT(0)" and "TEXT(10,2)" are Unknown, the last because parsing stops at the comma.
        // kMaxTextSize is not applied here, so "TEXT(300)" reads as size 300.
        std::size_t size = 0;
        auto [end, error] =
            std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
        if (error != std::errc() || end != sizeText.data() + sizeText.size() || size == 0)
            return {};
        return {FieldType::Text, size};
    }
    // Only plain types are left, and these take no size: "DECIMAL(10,2)" is Unknown although
    // "DECIMAL" is Double.
    if (inSize)
        return {};
    for (const Spelling& spelling : kPlainTypes) {
        if (name == spelling.name)
            return {spelling.type, storageSize(spelling.type)};
    }
    return {};
}

std::string declaredTypeFor(FieldTypeInfo type) {
    switch (type.type) {
    case FieldType::Text:
        // The size is written as given. It must be at least 1, since parseDeclaredType reads
        // "TEXT(0)" as Unknown.
        return "TEXT(" + std::to_string(type.size) + ")";
    case FieldType::Memo:
        return "LONGTEXT";
    case FieldType::Double:
        return "DOUBLE";
    case FieldType::Single:
        return "SINGLE";
    case FieldType::Integer:
        return "SHORT";
    case FieldType::Long:
        return "LONG";
    case FieldType::Byte:
        return "BYTE";
    case FieldType::Boolean:
        return "YESNO";
    case FieldType::Currency:
        return "CURRENCY";
    case FieldType::Date:
        return "DATETIME";
    case FieldType::Unknown:
        break;
    }
    // Where asserts are compiled out, Unknown yields an empty string.
    assert(false && "declaredTypeFor: a field needs a known type");
    return {};
}

// The flags are combined bitwise: text is 2 | 32 = 34, a fixed-size type is 1 | 32 = 33.
// kAutoIncrField is not set for any type.
long defaultAttributes(FieldType type) {
    switch (type) {
    case FieldType::Text:
        return kVariableField | kUpdatableField;
    case FieldType::Memo:
    case FieldType::Unknown:
        return kUpdatableField;
    default:
        return kFixedField | kUpdatableField;
    }
}

std::optional<VariantKind> kindOf(FieldType type) {
    switch (type) {
    case FieldType::Boolean:
        return VariantKind::Boolean;
    // A byte has no kind of its own here and shares the 16-bit one, so the kind alone does not
    // tell Byte from Integer.
    case FieldType::Byte:
    case FieldType::Integer:
        return VariantKind::Integer16;
    case FieldType::Long:
        return VariantKind::Integer32;
    case FieldType::Currency:
        return VariantKind::Currency;
    case FieldType::Single:
        return VariantKind::Single;
    case FieldType::Double:
        return VariantKind::Double;
    case FieldType::Date:
        return VariantKind::Date;
    case FieldType::Text:
    case FieldType::Memo:
        return VariantKind::Text;
    case FieldType::Unknown:
        break;
    }
    return std::nullopt;
}

const char* typeName(FieldType type) {
    switch (type) {
    case FieldType::Unknown:
        return "Unknown";
    case FieldType::Boolean:
        return "Boolean";
    case FieldType::Byte:
        return "Byte";
    case FieldType::Integer:
        return "Integer";
    case FieldType::Long:
        return "Long";
    case FieldType::Currency:
        return "Currency";
    case FieldType::Single:
        return "Single";
    case FieldType::Double:
        return "Double";
    case FieldType::Date:
        return "Date";
    case FieldType::Text:
        return "Text";
    case FieldType::Memo:
        return "Memo";
    }
    // Reached only by a number that is not one of the enumerators, for example after a cast.
    return "?";
}

} // namespace jet
