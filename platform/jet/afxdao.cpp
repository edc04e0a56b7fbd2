// The DAO-named facade over the jet classes.
#include "platform/jet/afxdao.h"

#include "platform/base/CaselessPath.h"

#include <cassert>
#include <cstdint>

namespace {

// Goes by the tag `vt` alone and reads just the member that belongs to it. fromVariant is the way
// back.
jet::Variant toVariant(const COleVariant& value) {
    switch (value.vt) {
    case VT_NULL:
        return jet::Variant::null();
    case VT_I2:
        return jet::Variant(value.iVal);
    case VT_I4:
        return jet::Variant(value.lVal);
    case VT_R4:
        return jet::Variant(value.fltVal);
    case VT_R8:
        return jet::Variant(value.dblVal);
    case VT_CY:
        // Both sides count currency in ten-thousandths, so the integer crosses unscaled here and
        // in fromVariant.
        return jet::Variant::currency(value.cyVal.int64);
    case VT_DATE:
        return jet::Variant::date(value.date);
    case VT_BSTR:
        return jet::Variant(value.bstrVal);
    case VT_BOOL:
        // Compares with VARIANT_FALSE rather than VARIANT_TRUE, so any non-zero value counts as
        // true.
        return jet::Variant::boolean(value.boolVal != VARIANT_FALSE);
    default:
        // A tag without a case above turns into an Empty value instead of raising an error.
        return jet::Variant();
    }
}

COleVariant fromVariant(const jet::Variant& value) {
    COleVariant result;
    switch (value.kind()) {
    case jet::VariantKind::Empty:
        break;
    case jet::VariantKind::Null:
        // Null has no payload, so setting the tag is enough.
        result.vt = VT_NULL;
        break;
    case jet::VariantKind::Integer16:
        result = COleVariant(value.asInt16());
        break;
    case jet::VariantKind::Integer32:
        result = COleVariant(value.asInt32());
        break;
    case jet::VariantKind::Single:
        result = COleVariant(value.asSingle());
        break;
    case jet::VariantKind::Double:
        result = COleVariant(value.asDouble());
        break;
    case jet::VariantKind::Currency:
        result = COleVariant(CY{value.asCurrency()});
        break;
    case jet::VariantKind::Date:
        // The tag must be passed along: without VT_DATE the constructor would store the number as
        // a plain VT_R8.
        result = COleVariant(value.asDate(), VT_DATE);
        break;
    case jet::VariantKind::Boolean:
        // The cast to short picks the constructor that takes a tag, and that one turns 1 into
        // VARIANT_TRUE.
        result = COleVariant(static_cast<short>(value.asBoolean()), VT_BOOL);
        break;
    case jet::VariantKind::Text:
        result = COleVariant(value.asText());
        break;
    }
    return result;
}

// Keeps the order and number of the values, so each parameter stays at its position.
std::vector<jet::Variant> toVariants(const std::vector<COleVariant>& values) {
    std::vector<jet::Variant> converted;
    converted.reserve(values.size());
    for (const COleVariant& value : values)
        converted.push_back(toVariant(value));
    return converted;
}

// Runs a jet call and hands its failure on the way the facade's callers
// catch it: as a pointer they delete.
template <typename Call>
auto daoCall(Call&& call) -> decltype(call()) {
    // Only jet::DaoException is translated, and other exceptions pass through unchanged. The new
    // object belongs to whoever catches the pointer. Returning the call's result also works for
    // calls that return void, so one wrapper serves both sorts.
    try {
        return call();
    } catch (const jet::DaoException& error) {
        throw new CDaoException(error);
    }
}

// Linux file names are case-sensitive, but the programs name their database
// files as a Windows file system finds them (the leader plug-in even keeps
// its paths in upper case), so a name whose exact spelling is missing is
// looked up without regard to case. A new file keeps the name as given.
std::string resolvedPath(const std::string& name) {
    return name.empty() ? name : base::resolveCaseless(name).string();
}

// For failures the facade finds by itself. It throws the same kind of pointer as daoCall, so
// callers need a single catch clause for both.
[[noreturn]] void raise(jet::ErrorCode code, const std::string& description) {
    throw new CDaoException(static_cast<long>(code), description);
}

} // namespace

// Only VT_BOOL changes the outcome. Any other tag, whatever it is, gives a VT_I2.
COleVariant::COleVariant(short value, VARTYPE type) {
    if (type == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        vt = VT_I2;
        iVal = value;
    }
}

COleVariant::COleVariant(std::int32_t value, VARTYPE type) {
    if (type == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        vt = VT_I4;
        lVal = value;
    }
}

COleVariant::COleVariant(long value, VARTYPE type)
    : COleVariant(static_cast<std::int32_t>(value), type) {
    // `long` has 64 bits on Linux, and the delegated constructor has already narrowed the value,
    // so the check looks at the original argument.
    assert(value >= INT32_MIN && value <= INT32_MAX && "COleVariant: a VT_I4 holds 32 bits");
}

COleVariant::COleVariant(float value) : vt(VT_R4), fltVal(value) {}

// VT_DATE is the one tag that matters here. Every other tag stores a VT_R8.
COleVariant::COleVariant(double value, VARTYPE type) {
    if (type == VT_DATE) {
        vt = VT_DATE;
        date = value;
    } else {
        vt = VT_R8;
        dblVal = value;
    }
}

COleVariant::COleVariant(CY value) : vt(VT_CY), cyVal(value) {}

// Building a std::string from a null pointer is undefined, so null is turned into an empty text
// first.
COleVariant::COleVariant(const char* text) : vt(VT_BSTR), bstrVal(text ? text : "") {}

COleVariant::COleVariant(const std::string& text) : vt(VT_BSTR), bstrVal(text) {}

void COleVariant::Clear() {
    *this = COleVariant();
}

// m_pErrorInfo points into this same object, so what a handler reads through it is gone after
// Delete().
CDaoException::CDaoException(long errorCode, const std::string& description)
    : m_pErrorInfo(&m_errorInfo) {
    m_errorInfo.m_lErrorCode = errorCode;
    m_errorInfo.m_strSource = "DAO.Database";
    m_errorInfo.m_strDescription = description;
}

// The codes of jet::ErrorCode are passed on by their numeric values.
CDaoException::CDaoException(const jet::DaoException& error)
    : CDaoException(static_cast<long>(error.code()), error.description()) {}

CDaoException::~CDaoException() = default;

// Requires an object made with new, as daoCall and raise do. Nothing may touch the exception
// afterwards.
void CDaoException::Delete() {
    delete this;
}

CDaoDatabase::CDaoDatabase() = default;
CDaoDatabase::~CDaoDatabase() = default;

void CDaoDatabase::Open(const std::string& name, bool exclusive, bool readOnly,
                        const std::string& connect) {
    if (!connect.empty())
        raise(jet::ErrorCode::InvalidArgument, "Connect strings are not supported; the database '" +
                                                   name + "' is opened as a file.");
    daoCall([&] {
        // Two independent choices: `exclusive` sets the sharing mode and `readOnly` the access.
        m_database.open(resolvedPath(name),
                        exclusive ? jet::OpenMode::Exclusive : jet::OpenMode::Shared,
                        readOnly ? jet::Access::ReadOnly : jet::Access::ReadWrite);
    });
    // Set only once the open has succeeded, and to the caller's spelling rather than the resolved
    // path, so GetName returns what was asked for.
    m_name = name;
}

void CDaoDatabase::Create(const std::string& name, const std::string& locale, int options) {
    constexpr int kEncrypt = 2;
    // Tests a single bit, so the option is noticed in combination with others: 3 & 2 is non-zero
    // as well. The remaining options go on to the jet layer.
    if (options & kEncrypt)
        raise(jet::ErrorCode::InvalidArgument,
              "The database '" + name + "' cannot be created encrypted; that is not supported.");
    daoCall([&] { m_database.create(resolvedPath(name), locale, options); });
    m_name = name;
}

bool CDaoDatabase::IsOpen() const {
    return m_database.isOpen();
}

std::string CDaoDatabase::GetName() const {
    // Asks the database itself rather than trusting m_name, so a closed database has an empty
    // name.
    return m_database.isOpen() ? m_name : std::string();
}

void CDaoDatabase::Close() {
    m_database.close();
    m_name.clear();
}

void CDaoDatabase::Execute(const std::string& sql, int options) {
    // The empty list selects the overload with parameters, where the work is done.
    Execute(sql, {}, options);
}

void CDaoDatabase::Execute(const std::string& sql, const std::vector<COleVariant>& params,
                           int /*options*/) {
    // Assigned only when the statement succeeds. If it throws, GetRecordsAffected still returns
    // the count from the last successful one.
    m_recordsAffected =
        static_cast<long>(daoCall([&] { return m_database.execute(sql, toVariants(params)); }));
}

long CDaoDatabase::GetRecordsAffected() const {
    return m_recordsAffected;
}

std::string CDaoDatabase::QuoteTable(const std::string& table) const {
    return daoCall([&] { return m_database.quoteTable(table); });
}

std::string CDaoDatabase::QuoteColumn(const std::string& table, const std::string& column) const {
    return daoCall([&] { return m_database.quoteColumn(table, column); });
}

CDaoTableDef::CDaoTableDef(CDaoDatabase* database) : m_pDatabase(database) {}
CDaoTableDef::~CDaoTableDef() = default;

// Creates the jet definition on first use and returns the same one afterwards. The methods below
// call it outside daoCall, because raise already throws the pointer that callers expect.
jet::TableDef& CDaoTableDef::tableDef() {
    if (!m_pDatabase)
        raise(jet::ErrorCode::NotOpen, "The table definition has no database.");
    if (!m_tableDef)
        m_tableDef = std::make_unique<jet::TableDef>(m_pDatabase->m_database);
    return *m_tableDef;
}

void CDaoTableDef::Open(const std::string& name) {
    jet::TableDef& definition = tableDef();
    daoCall([&] { definition.open(name); });
}

void CDaoTableDef::Create(const std::string& name, long attributes) {
    jet::TableDef& definition = tableDef();
    daoCall([&] { definition.create(name, attributes); });
}

void CDaoTableDef::CreateField(const std::string& name, short type, long size, long attributes) {
    jet::TableDef& definition = tableDef();
    daoCall([&] {
        // A negative size becomes 0, since casting it to the unsigned std::size_t would give an
        // enormous one. The type number is cast to FieldType without a check here.
        definition.createField(name, static_cast<jet::FieldType>(type),
                               size < 0 ? 0 : static_cast<std::size_t>(size), attributes);
    });
}

void CDaoTableDef::Append() {
    // This is the definition that Create and CreateField worked on, as tableDef() keeps one per
    // object.
    jet::TableDef& definition = tableDef();
    daoCall([&] { definition.append(); });
}

// Looks at m_tableDef directly, so merely asking does not create a definition. Close and GetName
// do the same and accept an object that was never used.
bool CDaoTableDef::IsOpen() const {
    return m_tableDef && m_tableDef->isOpen();
}

void CDaoTableDef::Close() {
    if (m_tableDef)
        m_tableDef->close();
}

std::string CDaoTableDef::GetName() const {
    return m_tableDef ? m_tableDef->name() : "";
}

CDaoRecordset::CDaoRecordset(CDaoDatabase* database) : m_pDatabase(database) {}
CDaoRecordset::~CDaoRecordset() = default;

void CDaoRecordset::Open(int openType, const std::string& sql, int options) {
    Open(openType, sql, {}, options);
}

void CDaoRecordset::Open(int openType, const std::string& sql,
                         const std::vector<COleVariant>& params, int options) {
    if (!m_pDatabase)
        raise(jet::ErrorCode::NotOpen, "The recordset has no database.");
    // An unknown number falls through to Snapshot here, but the check that follows rejects it
    // before `type` is used.
    jet::RecordsetType type = openType == dbOpenTable     ? jet::RecordsetType::Table
                              : openType == dbOpenDynaset ? jet::RecordsetType::Dynaset
                                                          : jet::RecordsetType::Snapshot;
    if (openType != dbOpenTable && openType != dbOpenDynaset && openType != dbOpenSnapshot)
        raise(jet::ErrorCode::InvalidArgument,
              "Unknown recordset type " + std::to_string(openType) + ".");
    if (type == jet::RecordsetType::Table && !params.empty())
        raise(jet::ErrorCode::InvalidArgument, "A table recordset takes no parameters.");
    daoCall([&] { m_recordset.open(m_pDatabase->m_database, type, sql, toVariants(params)); });
    // The flag is not passed to the jet recordset. It is kept here, and CanAppend and AddNew
    // enforce it. A failed open leaves the earlier value in place.
    m_readOnly = (options & dbReadOnly) != 0;
}

void CDaoRecordset::Open(CDaoTableDef* tableDef, int openType, int options) {
    if (!tableDef)
        raise(jet::ErrorCode::InvalidArgument, "A table recordset needs a table definition.");
    if (openType != dbOpenTable)
        raise(jet::ErrorCode::InvalidArgument,
              "A recordset on a table definition is a table recordset (dbOpenTable).");
    // Raises NotOpen if the definition has no database.
    jet::TableDef& definition = tableDef->tableDef();
    daoCall([&] { m_recordset.open(definition); });
    m_readOnly = (options & dbReadOnly) != 0;
}

bool CDaoRecordset::IsOpen() const {
    return m_recordset.isOpen();
}

void CDaoRecordset::Close() {
    m_recordset.close();
}

bool CDaoRecordset::IsEOF() const {
    return daoCall([&] { return m_recordset.isEOF(); });
}

void CDaoRecordset::MoveNext() {
    daoCall([&] { m_recordset.moveNext(); });
}

long CDaoRecordset::GetRecordCount() const {
    return static_cast<long>(daoCall([&] { return m_recordset.recordCount(); }));
}

COleVariant CDaoRecordset::GetFieldValue(const std::string& name) const {
    return fromVariant(daoCall([&] { return m_recordset.getFieldValue(name); }));
}

COleVariant CDaoRecordset::GetFieldValue(int index) const {
    // Checked before the cast, which would turn -1 into the largest std::size_t. An index that is
    // too high is left to the jet recordset.
    if (index < 0)
        raise(jet::ErrorCode::FieldNotFound, "Item not found in this collection.");
    return fromVariant(
        daoCall([&] { return m_recordset.getFieldValue(static_cast<std::size_t>(index)); }));
}

bool CDaoRecordset::CanAppend() const {
    // The read-only flag is tested first, so with it set the answer is false without asking the
    // jet recordset at all.
    return !m_readOnly && daoCall([&] { return m_recordset.canAppend(); });
}

void CDaoRecordset::AddNew() {
    // The read-only error is raised only for an open recordset. On a closed one the call goes
    // through, and the jet layer decides how to answer.
    if (m_readOnly && m_recordset.isOpen())
        raise(jet::ErrorCode::NotUpdatable,
              "Cannot update: the recordset was opened read-only (dbReadOnly).");
    daoCall([&] { m_recordset.addNew(); });
}

void CDaoRecordset::SetFieldValue(const std::string& name, const COleVariant& value) {
    // Only the representation changes here: the tag selects the Variant kind, and the value is not
    // fitted to the field's type at this level.
    daoCall([&] { m_recordset.setFieldValue(name, toVariant(value)); });
}

void CDaoRecordset::Update() {
    daoCall([&] { m_recordset.update(); });
}

void CDaoRecordset::CancelUpdate() {
    daoCall([&] { m_recordset.cancelUpdate(); });
}
