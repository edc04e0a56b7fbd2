// The DAO field types, and how they are written into and read back from an
// SQLite schema. A column's declared type is the one place its type and text
// size are kept, so a table created by a plain SQL script
// ("CREATE TABLE t (a TEXT(50), b DOUBLE)") and one created through a table
// definition read back alike.
#pragma once

#include "platform/jet/Export.h"
#include "platform/jet/Variant.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace jet {

/// The DAO type numbers. `Unknown` is a declared type this layer does not
/// recognise (or none, as for an expression); its values come back by the
/// kind SQLite stored them in.
enum class FieldType : short {
    Unknown = 0,
    Boolean = 1,
    Byte = 2,
    Integer = 3, ///< 16-bit
    Long = 4,    ///< 32-bit
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Text = 10,
    Memo = 12,
};

/// Field attributes as DAO numbers them.
enum FieldAttribute : long {
    kFixedField = 1,
    kVariableField = 2,
    kAutoIncrField = 16,
    kUpdatableField = 32,
};

/// The largest size a text field may be created with.
inline constexpr std::size_t kMaxTextSize = 255;

/// A type and, for text, its size in bytes.
struct FieldTypeInfo {
    FieldType type = FieldType::Unknown;
    /// Bytes a text field holds; for the other types the storage size DAO
    /// reports (2 for Integer, 8 for Double, 0 for Memo and Unknown).
    std::size_t size = 0;
    bool operator==(const FieldTypeInfo&) const = default;
};

/// One column of a table as the schema declares it.
struct Field {
    std::string name;
    FieldTypeInfo type;
    /// DAO attributes: text 34 (variable, updatable), memo 32, numbers 33.
    long attributes = 0;
    /// The declared type text as the schema holds it ("TEXT(50)").
    std::string declaredType;
};

/// Reads a declared type, without regard to case and blanks:
///   TEXT(n) VARCHAR(n) CHAR(n) NVARCHAR(n) NCHAR(n) STRING(n) -> Text of size n
///     (without a size: 255, as Jet SQL has it)
///   MEMO LONGTEXT LONGCHAR NOTE NTEXT CLOB                    -> Memo
///   DOUBLE FLOAT FLOAT8 NUMBER NUMERIC DECIMAL                -> Double
///   SINGLE REAL FLOAT4                                        -> Single
///   INTEGER SHORT SMALLINT INTEGER2                           -> Integer (16-bit)
///   LONG INT INTEGER4 COUNTER AUTOINCREMENT                   -> Long (32-bit)
///   BYTE TINYINT INTEGER1                                     -> Byte
///   YESNO BIT BOOLEAN LOGICAL                                 -> Boolean
///   CURRENCY MONEY                                            -> Currency
///   DATETIME DATE TIME TIMESTAMP                              -> Date
/// Anything else, and a size on a type that takes none, gives Unknown.
/// `rowidAlias` marks a column declared INTEGER PRIMARY KEY, which SQLite makes
/// the 64-bit row number; it reads as Long rather than as a 16-bit integer.
JET_EXPORT FieldTypeInfo parseDeclaredType(std::string_view declared, bool rowidAlias = false);

/// The declared type written for a field created through a table definition,
/// chosen so that SQLite's column affinity keeps the value as given: text
/// "TEXT(n)", memo "LONGTEXT" (the name MEMO would give numeric affinity and
/// turn a memo "007" into 7), "DOUBLE", "SINGLE", "SHORT", "LONG", "BYTE",
/// "YESNO", "CURRENCY", "DATETIME". Unknown is a programming error.
JET_EXPORT std::string declaredTypeFor(FieldTypeInfo type);

/// The DAO attributes a field of this type carries.
JET_EXPORT long defaultAttributes(FieldType type);

/// The kind a value of the type reads as ("Integer16" for Integer and Byte).
/// Unknown has no kind of its own.
JET_EXPORT std::optional<VariantKind> kindOf(FieldType type);

/// "Text", "Double", ... for messages.
JET_EXPORT const char* typeName(FieldType type);

} // namespace jet
