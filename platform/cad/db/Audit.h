// AUDIT's engine: checks a drawing's structure and, when asked, repairs it.
// What is checked: the handle seed against the handles in use; every live
// object's owner (it exists, is live, is of a kind that can own it, and a
// block lists the entities it owns); the references of entities (layer,
// text style, a block reference's block); the entries of dictionaries (an
// entry's object names the dictionary as owner); and the names of the
// symbol tables' records (the rules of SymbolNames.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class AcDbDatabase;

namespace cad {

enum class AuditFix { No, Yes };

/// One error found.
struct AuditFinding {
    /// The object as the report names it: its class and handle
    /// ("AcDbText (2A)").
    std::string object;
    /// What is wrong ("its layer (9F) does not exist").
    std::string problem;
    /// What the repair does, or did ("put on layer 0").
    std::string remedy;
    bool fixed = false;
};

struct AuditReport {
    std::vector<AuditFinding> findings;
    /// Live objects looked at.
    std::size_t objectsChecked = 0;
    std::size_t fixedCount() const;
};

/// Audits the drawing; with AuditFix::Yes repairs what it finds, through the
/// ordinary opens where an object changes (so UNDO takes those back); an
/// owner set right is set quietly and stays. No
/// object of the drawing may be open. A finding that cannot be repaired
/// (no layer "0" to move onto, say) is reported as not fixed.
AuditReport auditDatabase(AcDbDatabase& db, AuditFix fix);

} // namespace cad
