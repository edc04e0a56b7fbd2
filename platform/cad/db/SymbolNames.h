// The rules a symbol-table record's name obeys (layers, text styles,
// registered applications, blocks), and the repair of a table whose names
// break them. One place for the rules: the DXF reader repairs what a file
// brings, AUDIT checks the open drawing with the same functions.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/db/ErrorStatus.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class AcDbSymbolTable;

namespace cad {

/// Which table a name is for: block names may begin with "*" (anonymous
/// blocks, the layouts); other names may not.
enum class SymbolNameRule { kRecord, kBlock };

enum class SymbolNameFault {
    kNone,
    kEmpty,
    kTooLong,      ///< more than kMaxSymbolNameLength bytes
    kBadCharacter, ///< a control character or one of < > / \ " : ; ? * , = `
    kDuplicate,    ///< another record of the table has it (ignoring case)
};

/// Longest name other programs keep (bytes of its UTF-8 form).
constexpr std::size_t kMaxSymbolNameLength = 255;

/// The fault of one name on its own (kDuplicate is never answered here).
/// "|" is allowed: names of records from attached drawings hold it.
SymbolNameFault checkSymbolName(std::string_view name, SymbolNameRule rule);

/// What is wrong, for messages ("is empty", "has the name of another record").
const char* describeSymbolNameFault(SymbolNameFault fault);

/// One record of a table whose name is to change.
struct SymbolNameRepair {
    std::size_t index = 0; ///< position in the list given
    std::string oldName;
    std::string newName;
    SymbolNameFault fault = SymbolNameFault::kNone;
};

/// The repairs that make a table's names valid and unique, for the names of
/// its records in table order: the first record of a name keeps it; a bad
/// character becomes "_", an empty name "UNNAMED", a long one is cut, and a
/// name that would repeat another gets "$1", "$2"... New names never repeat
/// any name of the list. Empty when every name is sound.
std::vector<SymbolNameRepair> planSymbolNameRepairs(const std::vector<std::string_view>& names,
                                                    SymbolNameRule rule);

/// The rule for the records of `table` (blocks for the block table).
SymbolNameRule symbolNameRuleOf(const AcDbSymbolTable& table);

/// A table's repairs with the record each one is for.
struct SymbolRecordRepair {
    AcDbObjectId record;
    SymbolNameRepair repair;
};

/// Checks the records of a table (erased ones included, as undo can bring
/// them back), the table open for read or its records not yet appended
/// (`records` then lists them; else the table's own list is used).
std::vector<SymbolRecordRepair> checkSymbolTableNames(const AcDbSymbolTable& table);
std::vector<SymbolRecordRepair> checkSymbolTableNames(const std::vector<AcDbObjectId>& records,
                                                      SymbolNameRule rule);

/// Renames each record as planned (each opened for write and closed again).
/// The first failure's status, with the others still tried.
[[nodiscard]] Acad::ErrorStatus
applySymbolNameRepairs(const std::vector<SymbolRecordRepair>& repairs);

} // namespace cad
