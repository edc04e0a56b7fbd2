// The note databases on the jet layer. Every value reaches a statement as a
// bound parameter, so quotes in categories, names, descriptions and notes
// are stored and matched as typed without doubling them; the table names
// are the fixed ones of this file.
#include "leader/NoteDatabase.h"

#include "leader/LeaderState.h"
#include "leader/NoteTemplate.h"

#include "host/SupportFiles.h"
#include "host/aced.h"

#include <cstddef>

namespace brqldr {

namespace {

std::size_t lastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

// Null, empty and numeric values all give an empty string, so a caller that must tell null from ""
// has to test vt itself.
std::string textOf(const COleVariant& value) {
    return value.vt == VT_BSTR ? value.bstrVal : std::string();
}

// Takes over the exception: the description has to be read before Delete, and the caller must not
// touch `e` afterwards.
void printEngineError(CDaoException* e) {
    ads_printf("%s\n", e->m_pErrorInfo->m_strDescription.c_str());
    e->Delete();
}

void printNotOpen() {
    ads_printf("\nSpecified database was not open.");
}

void printCannotOpen(const std::string& path) {
    ads_printf("\nThe database \"%s\" could not be opened.", path.c_str());
}

/// Runs a read-only query and hands every row to `row` until it returns
/// false. An engine error is written to the command line; the result is
/// then -1, else the number of rows handed over.
template <class RowHandler>
long forEachRow(CDaoDatabase& database, const std::string& sql,
                const std::vector<COleVariant>& values, RowHandler row) {
    CDaoRecordset records(&database);
    long rows = 0;
    try {
        records.Open(dbOpenSnapshot, sql, values, dbReadOnly);
        while (!records.IsEOF()) {
            // Counted before the handler runs, so a handler that stops at the first row still
            // gives 1. The existence checks rely on this.
            ++rows;
            if (!row(records))
                break;
            records.MoveNext();
        }
        records.Close();
    } catch (CDaoException* e) {
        printEngineError(e);
        // Rows handed over before the error have already had their effect in the handler; only
        // their count is dropped. Callers test for more than 0, which treats an error like an
        // empty result.
        return -1;
    }
    return rows;
}

// Opens the user database on demand and makes the file if it cannot be opened. The functions that
// list, look up or add the user's own notes call this first, since the database may have been
// closed after a change of location.
bool userDatabaseReady() {
    LeaderState& state = leaderState();
    if (OpenNoteDatabase(state.UserDatabasePath, CreateMode::CreateIfMissing))
        return true;
    printCannotOpen(state.UserDatabasePath);
    return false;
}

bool isGeneral(const std::string& table) {
    return table == kGeneralTable;
}

} // namespace

// Compares the whole last path component, so "/data/brq3.mdb" matches "BRQ3.MDB" but
// "/data/BRQ3CUST.MDB" does not.
bool IsFileNamed(const std::string& name, const char* fileName) {
    const std::size_t at = lastSeparator(name);
    return base::equalsCaseless(at == std::string::npos ? name : name.substr(at + 1), fileName);
}

// The separator is kept with the folder: "/data/BRQ3CUST.MDB" gives "/data/BRQ3.MDB". A bare file
// name gives a bare master name.
std::string MasterPathBeside(const std::string& userPath) {
    const std::size_t at = lastSeparator(userPath);
    return (at == std::string::npos ? std::string() : userPath.substr(0, at + 1)) +
           kMasterDatabaseName;
}

bool OpenNoteDatabase(const std::string& path, CreateMode create) {
    LeaderState& state = leaderState();
    // The file name alone decides which of the two database objects is used; any name but the
    // master's goes to the user database.
    CDaoDatabase& database =
        IsFileNamed(path, kMasterDatabaseName) ? state.MasterDatabase : state.UserDatabase;
    // An open database is accepted without comparing its path with `path`. Whoever changes the
    // location must therefore close it first, as SetUserDatabaseName does.
    if (database.IsOpen())
        return true;
    try {
        database.Open(path, false, false, "");
        return true;
    } catch (CDaoException* e) {
        // Not printed, because a missing file is an ordinary case here: the caller either reports
        // it or lets the file be created below.
        e->Delete();
        database.Close();
    }
    if (create == CreateMode::OpenOnly)
        return false;
    try {
        // Makes the file only; the note tables are added separately by EnsureNoteTable.
        database.Create(path, dbLangGeneral, dbVersion30);
        return true;
    } catch (CDaoException* e) {
        printEngineError(e);
        database.Close();
        return false;
    }
}

// Tests for the table by opening its definition, and on request creates it when that fails. The
// database must already be open.
bool EnsureNoteTable(CDaoDatabase& database, const std::string& table, CreateMode create) {
    if (!database.IsOpen()) {
        printNotOpen();
        return false;
    }
    CDaoTableDef definition(&database);
    // Holds the first error's text beyond the exception's life, so that a failed creation can
    // print both messages.
    std::string openError;
    try {
        definition.Open(table);
        definition.Close();
        return true;
    } catch (CDaoException* e) {
        openError = e->m_pErrorInfo->m_strDescription;
        e->Delete();
    }
    if (create == CreateMode::OpenOnly)
        return false;
    constexpr long kTextAttributes = dbVariableField | dbUpdatableField;
    try {
        definition.Create(table);
        if (table == kBlockTable || table == kGeneralTable) {
            // The two note tables differ only in their key column: the block's name or the
            // category.
            if (table == kBlockTable)
                definition.CreateField("BlockName", dbText, 32, kTextAttributes);
            else
                definition.CreateField("Category", dbText, 50, kTextAttributes);
            definition.CreateField("Desc", dbText, 254, kTextAttributes);
            definition.CreateField("Note", dbMemo, 0, dbUpdatableField);
        }
        // The table becomes part of the database only here; the fields must be defined before it.
        definition.Append();
        definition.Close();
        return true;
    } catch (CDaoException* e) {
        ads_printf("\n%s\n%s", openError.c_str(), e->m_pErrorInfo->m_strDescription.c_str());
        e->Delete();
        if (definition.IsOpen())
            definition.Close();
        return false;
    }
}

// Looks in the user database first, so a table copied there wins over the master's. The master is
// tried only beside a "BRQ3CUST.MDB". The result points into leaderState() and is not the caller's
// to delete; it is null when neither database has the table.
CDaoDatabase* FindNoteTable(const std::string& table) {
    LeaderState& state = leaderState();
    if (OpenNoteDatabase(state.UserDatabasePath, CreateMode::OpenOnly)) {
        // Reopened so that rows the stock editor or another program wrote
        // since the last access are read.
        state.UserDatabase.Close();
        try {
            state.UserDatabase.Open(state.UserDatabasePath, false, false, "");
        } catch (CDaoException* e) {
            e->Delete();
            state.UserDatabase.Close();
            // A failed reopening ends the search; the master is not consulted in its place.
            return nullptr;
        }
        if (EnsureNoteTable(state.UserDatabase, table, CreateMode::OpenOnly))
            return &state.UserDatabase;
    }
    if (!IsFileNamed(state.UserDatabasePath, kCustomerDatabaseName))
        return nullptr;
    if (!OpenNoteDatabase(MasterPathBeside(state.UserDatabasePath), CreateMode::OpenOnly))
        return nullptr;
    if (EnsureNoteTable(state.MasterDatabase, table, CreateMode::OpenOnly))
        return &state.MasterDatabase;
    return nullptr;
}

// Appends to `list` without clearing it. GROUP BY gives each category once. The result is false
// both for an empty table and after an engine error.
bool ListCategories(std::vector<std::string>& list) {
    if (!userDatabaseReady())
        return false;
    const long rows = forEachRow(
        leaderState().UserDatabase, "SELECT Category FROM GeneralLdr GROUP BY Category", {},
        [&](CDaoRecordset& row) {
            const COleVariant value = row.GetFieldValue("Category");
            // A null category is left out of the list but still counts as a row for the result.
            if (value.vt != VT_NULL && value.vt != VT_EMPTY)
                list.push_back(textOf(value));
            return true;
        });
    return rows > 0;
}

bool ListDescriptions(const std::string& category, std::vector<std::string>& list) {
    if (!userDatabaseReady())
        return false;
    // Desc stands in brackets because DESC is a reserved word in SQL.
    const long rows = forEachRow(
        leaderState().UserDatabase,
        "SELECT [Desc] FROM GeneralLdr WHERE Category=? ORDER BY [Desc]", {COleVariant(category)},
        [&](CDaoRecordset& row) {
            const COleVariant value = row.GetFieldValue("Desc");
            if (value.vt != VT_NULL && value.vt != VT_EMPTY)
                list.push_back(textOf(value));
            return true;
        });
    return rows > 0;
}

// For a general note `description` is part of the search key; for a block note it is only an
// output. When no row is found, both `description` and `note` keep what the caller put in them.
bool ReadNote(CDaoDatabase& database, const std::string& table, const std::string& key,
              std::string& description, std::string& note, AcDbObjectId entityId) {
    if (!database.IsOpen()) {
        printNotOpen();
        return false;
    }
    std::string sql;
    std::vector<COleVariant> values{COleVariant(key)};
    if (table == kBlockTable) {
        sql = "SELECT BlockName, [Desc], Note FROM MiscBlockLdr WHERE (BlockName=?)";
    } else {
        sql = "SELECT Category, [Desc], Note FROM GeneralLdr WHERE (Category=?) AND ([Desc]=?)";
        values.emplace_back(description);
    }
    std::string found;
    const long rows = forEachRow(database, sql, values, [&](CDaoRecordset& row) {
        const COleVariant desc = row.GetFieldValue("Desc");
        // A row without a description leaves the caller's text in place.
        if (desc.vt != VT_NULL && desc.vt != VT_EMPTY)
            description = textOf(desc);
        found = textOf(row.GetFieldValue("Note"));
        // Only the first row counts, even when a block has several notes.
        return false;
    });
    if (rows <= 0)
        return false;
    // A note that does not resolve keeps its placeholders; the dialog shows
    // what is missing.
    (void)ExpandNote(found, entityId);
    note = found;
    return true;
}

// False also means that the database or the query failed, so it does not prove that the note is
// absent.
bool NoteExists(const std::string& table, const std::string& key, const std::string& description) {
    if (!userDatabaseReady())
        return false;
    const char* sql = isGeneral(table)
                          ? "SELECT * FROM GeneralLdr WHERE Category=? AND [Desc]=?"
                          : "SELECT * FROM MiscBlockLdr WHERE BlockName=? AND [Desc]=?";
    return forEachRow(leaderState().UserDatabase, sql,
                      {COleVariant(key), COleVariant(description)},
                      [](CDaoRecordset&) { return false; }) > 0;
}

AddNoteResult AddNote(const std::string& table, const std::string& key,
                      const std::string& description, const std::string& note) {
    if (!userDatabaseReady())
        return AddNoteResult::DatabaseUnavailable;
    // The key and description together identify a note: the same description may appear under two
    // categories. If this check itself fails, the insert is still tried and its own result is
    // reported.
    if (NoteExists(table, key, description))
        return AddNoteResult::Duplicate;
    // Any table other than the general one is treated as the block table.
    const char* sql = isGeneral(table)
                          ? "INSERT INTO GeneralLdr ([Category], [Desc], [Note]) VALUES (?, ?, ?)"
                          : "INSERT INTO MiscBlockLdr ([BlockName], [Desc], [Note]) VALUES (?, ?, ?)";
    return ExecuteNoteSql(leaderState().UserDatabase, sql,
                          {COleVariant(key), COleVariant(description), COleVariant(note)})
               ? AddNoteResult::Added
               : AddNoteResult::InsertFailed;
}

bool ExecuteNoteSql(CDaoDatabase& database, const std::string& statement,
                    const std::vector<COleVariant>& values) {
    if (!database.IsOpen()) {
        printNotOpen();
        return false;
    }
    try {
        // With dbFailOnError an engine failure is raised as an exception instead of passing
        // unnoticed. True means that the statement ran, not that it changed a row.
        database.Execute(statement, values, dbFailOnError);
        return true;
    } catch (CDaoException* e) {
        printEngineError(e);
        return false;
    }
}

namespace {

/// The first hole_notes row of `prog`: -1 after an error or a missing
/// table, else the number of rows read (0 or 1).
long readHoleRow(const std::string& prog, std::string* descr, std::string* note) {
    CDaoDatabase* database = FindNoteTable(kHoleTable);
    if (database == nullptr)
        return -1;
    if (!database->IsOpen()) {
        ads_printf("\nUnable to open database. (GetBRQData)");
        return -1;
    }
    // `descr` and `note` are given together or both null; only `note` is tested before both are
    // written. With null pointers the call just tells whether a row exists.
    return forEachRow(*database, "SELECT * FROM hole_notes WHERE prog = ?", {COleVariant(prog)},
                      [&](CDaoRecordset& row) {
                          if (note != nullptr) {
                              *note = textOf(row.GetFieldValue("note"));
                              *descr = textOf(row.GetFieldValue("descr"));
                          }
                          return false;
                      });
}

} // namespace

bool HoleNoteExists(const std::string& prog) {
    return readHoleRow(prog, nullptr, nullptr) > 0;
}

bool ReadHoleNote(const std::string& prog, const std::string& size,
                  const std::string& diameterText, const std::string& units,
                  AcDbObjectId entityId, std::string& descr, std::string& note) {
    // Local copies, so that a failure on the way leaves the caller's `descr` and `note` unchanged.
    std::string rowDescr;
    std::string rowNote;
    if (readHoleRow(prog, &rowDescr, &rowNote) <= 0)
        return false;
    // A size table or row that is missing leaves the note's placeholders as
    // typed; an engine error in the size query fails the hole note as one in
    // its own query would (the expander has printed the engine's message).
    if (ExpandPlaceholders(rowNote, entityId, HoleContext{prog, diameterText, units, size}) ==
        ExpandOutcome::EngineError)
        return false;
    descr = rowDescr;
    // Done after the expansion, so placeholders are matched as typed and the inserted values are
    // capitalised too. Only ASCII letters change: 'd' is 100, and 100 - 97 + 65 = 68 is 'D'. The
    // description keeps its case.
    for (char& c : rowNote)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    note = rowNote;
    return true;
}

// Takes over the file name and closes the database if it is no longer the chosen one. It opens
// nothing: the caller sets UserDatabasePath itself, and the next access opens that file. A path
// without a folder is refused and changes nothing.
bool SetUserDatabaseName(const std::string& path) {
    const std::size_t at = lastSeparator(path);
    if (at == std::string::npos)
        return false;
    LeaderState& state = leaderState();
    const std::string name = path.substr(at + 1);
    // A difference in letter case alone is no renaming, so the stored spelling is kept.
    const bool renamed = !base::equalsCaseless(name, state.UserDatabaseName);
    if (renamed)
        state.UserDatabaseName = name;
    // Another file of the same name in another folder is a new database
    // too: the user chose it, so it is the one used from now on.
    if (state.UserDatabase.IsOpen() && (renamed || state.UserDatabase.GetName() != path))
        state.UserDatabase.Close();
    return true;
}

// A database that is not open is skipped, so the call also works after a load that found no
// database location.
void CloseNoteDatabases() {
    LeaderState& state = leaderState();
    if (state.UserDatabase.IsOpen())
        state.UserDatabase.Close();
    if (state.MasterDatabase.IsOpen())
        state.MasterDatabase.Close();
}

} // namespace brqldr
