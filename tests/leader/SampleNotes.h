// A user database with a few general and block notes, made for a test in
// its own folder, and the leader state pointed at it.
#pragma once

#include "leader/LeaderState.h"
#include "leader/NoteDatabase.h"

#include "tests/support/TempDir.h"

#include "platform/jet/Database.h"

namespace leader_test {

inline const char* kSampleNotes = R"(
CREATE TABLE GeneralLdr (Category TEXT(50) COLLATE NOCASE, "Desc" TEXT(254) COLLATE NOCASE,
                         Note LONGTEXT COLLATE NOCASE);
CREATE TABLE MiscBlockLdr (BlockName TEXT(32) COLLATE NOCASE, "Desc" TEXT(254) COLLATE NOCASE,
                           Note LONGTEXT COLLATE NOCASE);
INSERT INTO GeneralLdr VALUES
  ('Deburr', 'Edges', 'BREAK EDGES XXX MAX'), ('Deburr', 'Holes', 'DEBURR HOLES'),
  ('Finish', 'Paint', 'PRIME AND PAINT XXX'), ('Finish', 'Anodize', 'ANODIZE');
INSERT INTO MiscBlockLdr VALUES ('PUMP', 'Centrifugal pump', 'PUMP XXX GPM');
)";

/// Makes BRQ3CUST.MDB in `dir` from the sample notes and sets the leader
/// state as after a load that found it, with "Finish"/"Paint" chosen last.
inline void useSampleNotes(const testing_support::TempDir& dir) {
    brqldr::LeaderState& s = brqldr::leaderState();
    s.UserDatabasePath = (dir / "BRQ3CUST.MDB").string();
    s.UserDatabaseName = brqldr::kCustomerDatabaseName;
    s.IncludeLeader = true;
    s.ToGeneralNotes = false;
    s.NoteText.clear();
    s.LastCategory = "Finish";
    s.LastDescription = "Paint";
    jet::Database db;
    db.create(s.UserDatabasePath);
    db.executeScript(kSampleNotes);
}

} // namespace leader_test
