// Placeholder expansion: one pass over the note, building the new text
// aside so that a placeholder that cannot resolve leaves the note whole.
#include "leader/NoteTemplate.h"

#include "leader/NoteDatabase.h"
#include "leader/ResultChain.h"

#include "host/acdb.h"
#include "host/aced.h"
#include "host/dao.h"

#include <cstdio>
#include <memory>

namespace brqldr {

namespace {

constexpr const char* kMissing = "XXX";

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// A real through the host's real-to-text conversion; unit 2 with the
/// given precision when the conversion refuses the unit.
std::string realText(double value, int unitMode, int precision) {
    // Decimal text of the largest double needs some 320 bytes.
    char text[1024] = {0};
    if (ads_rtos(value, unitMode, precision, text) != RTNORM)
        return {};
    return text;
}

/// The value of an extended-data placeholder: the third item of the
/// application's chain (application name, one leading item, the value).
std::string extendedDataValue(AcDbObjectId entityId, const Placeholder& p) {
    AcDbObjectPointer<AcDbEntity> entity(entityId, AcDb::kForRead);
    if (!entity)
        return kMissing;
    ResultChain chain(entity->xData(p.name.c_str()));
    const resbuf* item = chain.get();
    for (int i = 0; i < 2 && item != nullptr; ++i)
        item = item->rbnext;
    if (item == nullptr)
        return kMissing;
    // Without format digits a real is decimal in the drawing's precision.
    const int unit = p.unitMode != 0 ? p.unitMode : 2;
    const int precision = p.unitMode != 0 ? p.precision : -1;
    char number[32];
    switch (item->restype) {
    case 1000:
        return item->resval.rstring != nullptr ? item->resval.rstring : "";
    case 1040:
    case 1041:
    case 1042:
        return realText(item->resval.rreal, unit, precision);
    case 1070:
        std::snprintf(number, sizeof number, "%i", static_cast<int>(item->resval.rint));
        return number;
    case 1071:
        std::snprintf(number, sizeof number, "%li", static_cast<long>(item->resval.rlong));
        return number;
    default:
        return kMissing;
    }
}

/// The value of an attribute placeholder: the text of the last attribute
/// of the block reference whose tag is the name (case-sensitive).
std::string attributeValue(AcDbObjectId entityId, const Placeholder& p) {
    std::string value = kMissing;
    AcDbObjectPointer<AcDbBlockReference> reference(entityId, AcDb::kForRead);
    if (!reference)
        return value;
    AcDbObjectPointer<AcDbBlockTableRecord> block(reference->blockTableRecord(), AcDb::kForRead);
    if (!block || !block->hasAttributeDefinitions())
        return value;
    std::unique_ptr<AcDbObjectIterator> it(reference->attributeIterator());
    if (!it)
        return value;
    for (it->start(); !it->done(); it->step()) {
        AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForRead);
        if (attribute && p.name == attribute->tagConst())
            value = attribute->textStringConst();
    }
    return value;
}

/// A size-table column as note text: integers and yes/no as numbers (yes
/// is -1), reals through the real-to-text conversion (decimal with 4
/// places without format digits), text as it is, anything else blank.
std::string columnText(const COleVariant& v, const Placeholder& p) {
    char number[32];
    switch (v.vt) {
    case VT_I2:
        std::snprintf(number, sizeof number, "%d", static_cast<int>(v.iVal));
        return number;
    case VT_BOOL:
        std::snprintf(number, sizeof number, "%d", static_cast<int>(v.boolVal));
        return number;
    case VT_I4:
        std::snprintf(number, sizeof number, "%d", static_cast<int>(v.lVal));
        return number;
    case VT_R4:
    case VT_R8: {
        const double value = v.vt == VT_R4 ? static_cast<double>(v.fltVal) : v.dblVal;
        if (p.unitMode == 0)
            return realText(value, 2, 4);
        return realText(value, p.unitMode, p.precision);
    }
    case VT_BSTR:
        return v.bstrVal;
    default:
        return {};
    }
}

/// The value of a size-table placeholder, or the outcome that stops the
/// expansion. `db` is the database found for the size table by an earlier
/// placeholder of the same note, or null: the table is searched once per
/// note, since the search reopens the user database.
ExpandOutcome sizeTableValue(const HoleContext& hole, const Placeholder& p, CDaoDatabase*& db,
                             std::string& value) {
    // A user-defined size has no row: its diameter answers every column.
    if (!hole.DiameterText.empty()) {
        value = hole.DiameterText;
        return ExpandOutcome::Complete;
    }
    const std::string table = hole.Prog + "_" + hole.Units;
    if (db == nullptr)
        db = FindNoteTable(table);
    if (db == nullptr) {
        ads_printf("\nCould not find \"%s\" in the database. (GetBRQData)", table.c_str());
        return ExpandOutcome::Unresolved;
    }
    try {
        // Both names come from data, so they reach the statement only as
        // the schema spells them; the size is a bound value.
        const std::string sql = "SELECT " + db->QuoteColumn(table, p.name) + " FROM " +
                                db->QuoteTable(table) + " WHERE [_siz]=?";
        CDaoRecordset rs(db);
        rs.Open(dbOpenSnapshot, sql, {COleVariant(hole.Size)}, dbReadOnly);
        if (rs.IsEOF()) {
            rs.Close();
            return ExpandOutcome::Unresolved;
        }
        value = columnText(rs.GetFieldValue(0), p);
        rs.Close();
        return ExpandOutcome::Complete;
    } catch (CDaoException* e) {
        ads_printf("%s\n", e->m_pErrorInfo->m_strDescription.c_str());
        e->Delete();
        return ExpandOutcome::EngineError;
    }
}

} // namespace

bool MarkerAt(std::string_view text, std::size_t at, PlaceholderSource& source) {
    if (at + 4 > text.size() || text[at] != '{' || text[at + 3] != '_')
        return false;
    const char a = lower(text[at + 1]);
    const char b = lower(text[at + 2]);
    if (a == 'a' && b == 't')
        source = PlaceholderSource::Attribute;
    else if (a == 'x' && b == 'd')
        source = PlaceholderSource::ExtendedData;
    else if (a == 't' && b == 'd')
        source = PlaceholderSource::SizeTable;
    else
        return false;
    return true;
}

Placeholder ParsePlaceholder(PlaceholderSource source, std::string_view body) {
    Placeholder p;
    p.source = source;
    enum class State { Name, AfterBlank, Precision, RestOfName } state = State::Name;
    for (char c : body) {
        switch (state) {
        case State::Name:
            if (c == ' ')
                state = State::AfterBlank;
            else
                p.name += c;
            break;
        case State::AfterBlank:
            if (c >= '1' && c <= '5') {
                p.unitMode = c - '0';
                state = State::Precision;
            } else {
                state = State::RestOfName;
            }
            break;
        case State::Precision:
            if (c >= '0' && c <= '9')
                p.precision = c - '0';
            break;
        case State::RestOfName:
            p.name += c;
            break;
        }
    }
    return p;
}

ExpandOutcome ExpandPlaceholders(std::string& text, AcDbObjectId entityId,
                                 const HoleContext& hole) {
    std::string out;
    out.reserve(text.size());
    CDaoDatabase* sizeTables = nullptr;
    std::size_t i = 0;
    while (i < text.size()) {
        PlaceholderSource source;
        if (!MarkerAt(text, i, source)) {
            out += text[i++];
            continue;
        }
        const std::size_t close = text.find('}', i + 4);
        if (close == std::string::npos) {
            // No closing brace: the rest is copied as typed.
            out.append(text, i, std::string::npos);
            break;
        }
        const Placeholder p =
            ParsePlaceholder(source, std::string_view(text).substr(i + 4, close - i - 4));
        std::string value;
        switch (source) {
        case PlaceholderSource::SizeTable:
            if (ExpandOutcome o = sizeTableValue(hole, p, sizeTables, value);
                o != ExpandOutcome::Complete)
                return o;
            break;
        case PlaceholderSource::ExtendedData:
            value = extendedDataValue(entityId, p);
            break;
        case PlaceholderSource::Attribute:
            value = attributeValue(entityId, p);
            break;
        }
        out += value;
        i = close + 1;
    }
    text = std::move(out);
    return ExpandOutcome::Complete;
}

bool GetBRQData(std::string& text, AcDbObjectId entityId, const std::string& prog,
                const std::string& diameterText, const std::string& units,
                const std::string& size) {
    return ExpandPlaceholders(text, entityId, HoleContext{prog, diameterText, units, size}) ==
           ExpandOutcome::Complete;
}

bool ExpandNote(std::string& text, AcDbObjectId entityId) {
    return ExpandPlaceholders(text, entityId, HoleContext{}) == ExpandOutcome::Complete;
}

} // namespace brqldr
