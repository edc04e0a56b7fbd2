// Symbol names: what a record may be called, and renaming the ones that
// may not be kept as they are.
#include "platform/cad/db/SymbolNames.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbSymbolTable.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/NoCaseLess.h"

#include <cstring>
#include <unordered_set>

namespace cad {

namespace {

// Judges one byte at position `at`. For kBlock, "*U1" passes and "A*" does not; for kRecord both
// fail. Bytes of 0x80 and above pass, so UTF-8 text is accepted.
bool isBadCharacter(unsigned char c, std::size_t at, SymbolNameRule rule) {
    if (c < 0x20 || c == 0x7F) {
        return true;
    }
    if (c == '*') {
        return !(rule == SymbolNameRule::kBlock && at == 0);
    }
    return std::strchr("<>/\\\":;?,=`", c) != nullptr;
}

/// `text` cut to at most `limit` bytes, not inside a UTF-8 sequence.
std::string cutAt(std::string text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t end = limit;
    // text[end] is the first byte to be dropped. While it is a continuation byte the cut would
    // split a character, so it moves back to the lead byte. With limit 255 and a two-byte
    // character at 254 and 255, the result is 254 bytes long.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return text;
}

// Bad bytes are replaced one for one, so "a:b" becomes "a_b" and the length changes only in the
// final cut. A leading "*" survives under kBlock.
std::string sanitized(std::string_view name, SymbolNameRule rule) {
    if (name.empty()) {
        return "UNNAMED";
    }
    std::string out(name);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (isBadCharacter(static_cast<unsigned char>(out[i]), i, rule)) {
            out[i] = '_';
        }
    }
    return cutAt(std::move(out), kMaxSymbolNameLength);
}

} // namespace

SymbolNameFault checkSymbolName(std::string_view name, SymbolNameRule rule) {
    if (name.empty()) {
        return SymbolNameFault::kEmpty;
    }
    // Characters are checked before length, so a name with both faults reports kBadCharacter;
    // sanitized() mends both whichever is reported.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (isBadCharacter(static_cast<unsigned char>(name[i]), i, rule)) {
            return SymbolNameFault::kBadCharacter;
        }
    }
    if (name.size() > kMaxSymbolNameLength) {
        return SymbolNameFault::kTooLong;
    }
    return SymbolNameFault::kNone;
}

const char* describeSymbolNameFault(SymbolNameFault fault) {
    switch (fault) {
    case SymbolNameFault::kNone:
        return "is valid";
    case SymbolNameFault::kEmpty:
        return "is empty";
    case SymbolNameFault::kTooLong:
        return "is longer than 255 bytes";
    case SymbolNameFault::kBadCharacter:
        return "holds a character names may not have";
    case SymbolNameFault::kDuplicate:
        return "has the name of another record";
    }
    // Reached only by a value outside the enumerators, which all return above.
    return "is not valid";
}

// Works in two passes: the first reserves the sound names and lists the faulty ones, the second
// picks a free name for each listed one.
std::vector<SymbolNameRepair> planSymbolNameRepairs(const std::vector<std::string_view>& names,
                                                    SymbolNameRule rule) {
    std::vector<SymbolNameRepair> repairs;
    std::unordered_set<std::string, NoCaseHash, NoCaseEqual> taken;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SymbolNameFault fault = checkSymbolName(names[i], rule);
        // Only a sound name is put in the set; a faulty one reserves nothing. The set ignores
        // case, so after "Wall" a later "WALL" counts as a duplicate.
        if (fault == SymbolNameFault::kNone && !taken.emplace(names[i]).second) {
            fault = SymbolNameFault::kDuplicate;
        }
        if (fault != SymbolNameFault::kNone) {
            repairs.push_back({i, std::string(names[i]), std::string(), fault});
        }
    }
    // New names are chosen once every sound name is known, so a repaired
    // record never takes the name of a later one.
    for (SymbolNameRepair& repair : repairs) {
        const std::string base = sanitized(repair.oldName, rule);
        std::string candidate = base;
        // For the names "A", "a", "A$1", the second needs a repair: "a" and "a$1" are both taken
        // without regard to case, so it becomes "a$2".
        for (unsigned n = 1; taken.count(candidate) != 0; ++n) {
            const std::string suffix = "$" + std::to_string(n);
            // The suffix is added to the base anew each time, so suffixes don't pile up. The base
            // is shortened to make room: 255 bytes are cut to 253 for "$1" and to 252 for "$10".
            candidate = cutAt(base, kMaxSymbolNameLength - suffix.size()) + suffix;
        }
        // Reserves the new name for the repairs that follow: two empty names become "UNNAMED" and
        // "UNNAMED$1".
        taken.insert(candidate);
        repair.newName = std::move(candidate);
    }
    return repairs;
}

SymbolNameRule symbolNameRuleOf(const AcDbSymbolTable& table) {
    return AcDbBlockTable::cast(&table) ? SymbolNameRule::kBlock : SymbolNameRule::kRecord;
}

std::vector<SymbolRecordRepair> checkSymbolTableNames(const std::vector<AcDbObjectId>& records,
                                                      SymbolNameRule rule) {
    // The two lists grow together, so an index into names also finds the record's id. Ids that
    // give no symbol-table record are skipped, so such an index may differ from the position in
    // `records`.
    std::vector<std::string_view> names;
    std::vector<AcDbObjectId> ids;
    names.reserve(records.size());
    for (AcDbObjectId id : records) {
        const auto* record = AcDbSymbolTableRecord::cast(DbInternals::peek(id));
        if (record) {
            names.push_back(record->nameRef());
            ids.push_back(id);
        }
    }
    std::vector<SymbolRecordRepair> out;
    for (SymbolNameRepair& repair : planSymbolNameRepairs(names, rule)) {
        out.push_back({ids[repair.index], std::move(repair)});
    }
    return out;
}

std::vector<SymbolRecordRepair> checkSymbolTableNames(const AcDbSymbolTable& table) {
    return checkSymbolTableNames(table.recordIds(), symbolNameRuleOf(table));
}

Acad::ErrorStatus applySymbolNameRepairs(const std::vector<SymbolRecordRepair>& repairs) {
    Acad::ErrorStatus first = Acad::eOk;
    for (const SymbolRecordRepair& r : repairs) {
        AcDbSymbolTableRecord* record = nullptr;
        // The last argument lets erased records open too, as the check lists them as well.
        Acad::ErrorStatus es = acdbOpenObject(record, r.record, AcDb::kForWrite, true);
        if (es == Acad::eOk) {
            es = record->setName(r.repair.newName.c_str());
            // Closed even when setName fails, or the record would stay open for write. The status
            // of the close counts only if the renaming succeeded.
            Acad::ErrorStatus closed = record->close();
            if (es == Acad::eOk) {
                es = closed;
            }
        }
        if (es != Acad::eOk && first == Acad::eOk) {
            first = es;
        }
    }
    return first;
}

} // namespace cad
