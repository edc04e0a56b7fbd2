// The note databases: the user file with the general and block notes (made
// on first use) and the master "BRQ3.MDB" beside a "BRQ3CUST.MDB" with the
// hole notes and size tables, a table being taken from the user file first.
// Failures are written to the command line and returned; no exception
// leaves these functions.
#pragma once

#include "host/acdb.h"
#include "host/dao.h"

#include <string>
#include <vector>

namespace brqldr {

/// The user's general notes: Category TEXT(50), Desc TEXT(254), Note memo.
inline constexpr const char* kGeneralTable = "GeneralLdr";
/// The user's block notes: BlockName TEXT(32), Desc TEXT(254), Note memo.
inline constexpr const char* kBlockTable = "MiscBlockLdr";
/// The hole and part notes by program: prog, descr, note.
inline constexpr const char* kHoleTable = "hole_notes";

enum class CreateMode { OpenOnly, CreateIfMissing };

enum class AddNoteResult { Added, Duplicate, DatabaseUnavailable, InsertFailed };

/// Whether `name` (a path or a bare file name) names the file `fileName`,
/// without regard to letter case: only the part after the last "/" or "\\"
/// counts.
bool IsFileNamed(const std::string& name, const char* fileName);

/// The path of the master "BRQ3.MDB" in the folder of `userPath`.
std::string MasterPathBeside(const std::string& userPath);

/// Opens the handle the path belongs to (MasterDatabase for a "BRQ3.MDB",
/// else UserDatabase) unless it is open already, whatever file it has.
/// With CreateIfMissing a missing file is created (no tables); a failure to
/// create it is written to the command line. True when the handle is open.
[[nodiscard]] bool OpenNoteDatabase(const std::string& path, CreateMode create);

/// Whether `table` exists in `database`; with CreateIfMissing a missing one
/// is made (GeneralLdr and MiscBlockLdr with their fields, any other name
/// without fields).
[[nodiscard]] bool EnsureNoteTable(CDaoDatabase& database, const std::string& table,
                                   CreateMode create);

/// The database holding `table`: the user file (reopened first, so rows
/// written by other programs are seen), else, for a "BRQ3CUST.MDB", the
/// master beside it. Null when neither has it; silent.
CDaoDatabase* FindNoteTable(const std::string& table);

/// The categories of GeneralLdr, one per category, NULLs left out. False
/// when there is none or the user database cannot be opened.
bool ListCategories(std::vector<std::string>& list);
/// The descriptions of a category in their order; appended to `list`.
bool ListDescriptions(const std::string& category, std::vector<std::string>& list);

/// Reads the note of a general note (kGeneralTable: by category `key` and
/// `description`) or of a block note (kBlockTable: the first row for block
/// name `key`, whose Desc then replaces `description`). The note comes back
/// expanded for `entityId`. False when there is no such row.
bool ReadNote(CDaoDatabase& database, const std::string& table, const std::string& key,
              std::string& description, std::string& note, AcDbObjectId entityId);

/// Whether the user database has a note of `table` with this key (category
/// or block name) and description, matched exactly as typed.
bool NoteExists(const std::string& table, const std::string& key, const std::string& description);

/// Adds a note to the user database unless one with the same key and
/// description is there.
[[nodiscard]] AddNoteResult AddNote(const std::string& table, const std::string& key,
                                    const std::string& description, const std::string& note);

/// Runs one action statement with its values bound; an engine error is
/// written to the command line and gives false.
[[nodiscard]] bool ExecuteNoteSql(CDaoDatabase& database, const std::string& statement,
                                  const std::vector<COleVariant>& values = {});

/// Whether hole_notes (user file first, then the master) has a row for
/// `prog`.
bool HoleNoteExists(const std::string& prog);

/// The description and note of `prog` from hole_notes, the note expanded
/// for the feature (its unresolved placeholders kept when expansion fails)
/// and in capitals. False when there is no row, or when the engine fails a
/// size-table query of the expansion.
bool ReadHoleNote(const std::string& prog, const std::string& size,
                  const std::string& diameterText, const std::string& units,
                  AcDbObjectId entityId, std::string& descr, std::string& note);

/// Makes the file name of `path` the user database's name, closing the
/// user database when the name changes. False when the path has no folder.
[[nodiscard]] bool SetUserDatabaseName(const std::string& path);

/// Closes both handles (at unload).
void CloseNoteDatabases();

} // namespace brqldr
