// The DAO class names the leader plug-in and the stock editor are written
// against: CDaoDatabase, CDaoTableDef, CDaoRecordset, COleVariant and
// CDaoException, with the db* constants. A thin layer over the jet classes;
// texts are std::string.
//
// Failures are thrown as `CDaoException*` allocated with new, as the class
// library this mirrors does: catch (CDaoException* e) { ...; e->Delete(); }.
// Statements take `?` parameters with their values; nothing is pasted in.
#pragma once

#include "platform/jet/DaoException.h"
#include "platform/jet/Database.h"
#include "platform/jet/Export.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TableDef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef double DATE;
/// Currency: ten-thousandths of a unit.
struct CY {
    std::int64_t int64;
};

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_CY = 6;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;

// Field types.
inline constexpr short dbBoolean = 1;
inline constexpr short dbByte = 2;
inline constexpr short dbInteger = 3;
inline constexpr short dbLong = 4;
inline constexpr short dbCurrency = 5;
inline constexpr short dbSingle = 6;
inline constexpr short dbDouble = 7;
inline constexpr short dbDate = 8;
inline constexpr short dbText = 10;
inline constexpr short dbMemo = 12;

// Field attributes.
inline constexpr long dbFixedField = 1;
inline constexpr long dbVariableField = 2;
inline constexpr long dbAutoIncrField = 16;
inline constexpr long dbUpdatableField = 32;

// Recordset types.
inline constexpr int dbOpenTable = 1;
inline constexpr int dbOpenDynaset = 2;
inline constexpr int dbOpenSnapshot = 4;

// Options of recordsets and statements.
inline constexpr int dbReadOnly = 4;
inline constexpr int dbAppendOnly = 8;
inline constexpr int dbFailOnError = 128;

// Creating databases.
inline constexpr const char* dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";
inline constexpr int dbVersion30 = 32;

/// A value with its type tag, as the VARIANT it mirrors: read `vt`, then the
/// member for that type. Text is in `bstrVal`.
class JET_EXPORT COleVariant {
public:
    COleVariant() = default;
    /// `type` VT_I2, or VT_BOOL for a boolean (nonzero is true).
    COleVariant(short value, VARTYPE type = VT_I2);
    /// `type` VT_I4, or VT_BOOL for a boolean (nonzero is true).
    COleVariant(std::int32_t value, VARTYPE type = VT_I4);
    /// As the 32-bit form: a VT_I4 holds 32 bits, though long has 64 here.
    /// A value beyond them is a programming error (asserted).
    COleVariant(long value, VARTYPE type = VT_I4);
    COleVariant(float value);
    /// `type` VT_R8, or VT_DATE for days since 30 December 1899.
    COleVariant(double value, VARTYPE type = VT_R8);
    COleVariant(CY value);
    COleVariant(const char* text);
    COleVariant(const std::string& text);

    /// Makes the value VT_EMPTY.
    void Clear();

    VARTYPE vt = VT_EMPTY;
    short iVal = 0;
    std::int32_t lVal = 0;
    float fltVal = 0;
    double dblVal = 0;
    VARIANT_BOOL boolVal = VARIANT_FALSE;
    CY cyVal{0};
    DATE date = 0;
    std::string bstrVal;
};

struct CDaoErrorInfo {
    long m_lErrorCode = 0;
    std::string m_strSource;
    /// The engine's description, naming the file or table concerned.
    std::string m_strDescription;
    std::string m_strHelpFile;
    long m_lHelpContext = 0;
};

class JET_EXPORT CDaoException {
public:
    CDaoException(long errorCode, const std::string& description);
    explicit CDaoException(const jet::DaoException& error);
    virtual ~CDaoException();
    CDaoException(const CDaoException&) = delete;
    CDaoException& operator=(const CDaoException&) = delete;

    /// Frees an exception that was thrown as a pointer (made with new), as
    /// every exception of this facade is.
    void Delete();

    /// Points at this exception's own error record.
    CDaoErrorInfo* m_pErrorInfo;
    long m_scode = 0;

private:
    CDaoErrorInfo m_errorInfo;
};

class JET_EXPORT CDaoDatabase {
public:
    CDaoDatabase();
    virtual ~CDaoDatabase();
    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;

    /// Opens an existing file; never creates one. `connect` must be empty.
    /// When no file has the exact name, one whose name differs only in
    /// letter case is opened (as on the file system the programs were
    /// written for); likewise for the folders of the path.
    void Open(const std::string& name, bool exclusive = false, bool readOnly = false,
              const std::string& connect = "");
    /// Creates a new file (refusing one that exists, in any letter case) and
    /// opens it. The folders of the path are found as Open finds them; the
    /// file gets the name as given. `options` is the version (dbVersion30);
    /// encryption is not supported.
    void Create(const std::string& name, const std::string& locale = dbLangGeneral,
                int options = dbVersion30);
    bool IsOpen() const;
    /// The name as the caller gave it to Open or Create; empty when closed.
    std::string GetName() const;
    void Close();

    /// Runs one action statement whole or not at all. Every statement runs
    /// as with dbFailOnError, whatever `options` says.
    void Execute(const std::string& sql, int options = dbFailOnError);
    void Execute(const std::string& sql, const std::vector<COleVariant>& params,
                 int options = dbFailOnError);
    /// Rows changed by the last Execute.
    long GetRecordsAffected() const;

    /// A table's name as the schema spells it, quoted for a statement: the
    /// way a name that comes from data (a size table named after a program)
    /// goes into SQL. Raises (3078) when the database has no such table.
    std::string QuoteTable(const std::string& table) const;
    /// A column of that table, checked and quoted likewise. Raises (3078)
    /// for the table, (3265) for a column the table does not have.
    std::string QuoteColumn(const std::string& table, const std::string& column) const;

private:
    friend class CDaoTableDef;
    friend class CDaoRecordset;

    jet::Database m_database;
    std::string m_name;
    long m_recordsAffected = 0;
};

class JET_EXPORT CDaoTableDef {
public:
    explicit CDaoTableDef(CDaoDatabase* database);
    virtual ~CDaoTableDef();
    CDaoTableDef(const CDaoTableDef&) = delete;
    CDaoTableDef& operator=(const CDaoTableDef&) = delete;

    /// Raises when the table does not exist.
    void Open(const std::string& name);
    void Create(const std::string& name, long attributes = 0);
    /// `size` counts bytes for dbText (1 to 255) and is ignored otherwise.
    void CreateField(const std::string& name, short type, long size, long attributes = 0);
    void Append();
    bool IsOpen() const;
    void Close();
    std::string GetName() const;

    CDaoDatabase* m_pDatabase;

private:
    friend class CDaoRecordset;
    jet::TableDef& tableDef();

    std::unique_ptr<jet::TableDef> m_tableDef;
};

class JET_EXPORT CDaoRecordset {
public:
    explicit CDaoRecordset(CDaoDatabase* database = nullptr);
    virtual ~CDaoRecordset();
    CDaoRecordset(const CDaoRecordset&) = delete;
    CDaoRecordset& operator=(const CDaoRecordset&) = delete;

    /// dbOpenSnapshot or dbOpenDynaset with a SELECT, or dbOpenTable with a
    /// table's name. dbReadOnly in `options` makes a dynaset read-only.
    void Open(int openType, const std::string& sql, int options = 0);
    void Open(int openType, const std::string& sql, const std::vector<COleVariant>& params,
              int options = 0);
    /// A table recordset on an open table definition.
    void Open(CDaoTableDef* tableDef, int openType = dbOpenTable, int options = 0);
    bool IsOpen() const;
    void Close();

    bool IsEOF() const;
    void MoveNext();
    long GetRecordCount() const;
    COleVariant GetFieldValue(const std::string& name) const;
    COleVariant GetFieldValue(int index) const;

    bool CanAppend() const;
    void AddNew();
    void SetFieldValue(const std::string& name, const COleVariant& value);
    void Update();
    void CancelUpdate();

    CDaoDatabase* m_pDatabase;

private:
    jet::Recordset m_recordset;
    bool m_readOnly = false;
};
