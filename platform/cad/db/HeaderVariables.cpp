// The header variables by name: one table drives the editor's system
// variables and the DXF HEADER section.
#include "platform/cad/db/HeaderVariables.h"

#include "platform/base/Ascii.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/DatabaseImpl.h"
#include "platform/cad/db/NoCaseLess.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cad {

namespace {

// Ties each variable name to a getter that wraps a database value in a new result buffer and a
// setter that checks the buffer's type before it calls the database. The builder functions turn
// pairs of member-function pointers into entries, entries() collects them once in a fixed order,
// and findEntry() indexes them by name. The public functions work from these rows, so a variable's
// description, reading and writing cannot drift apart. The index and the pointers from
// findHeaderVariable() refer into the static list, which must therefore stay unchanged once built.
struct Entry {
    HeaderVariableInfo info;
    std::function<resbuf*(const AcDbDatabase&)> get;
    std::function<Acad::ErrorStatus(AcDbDatabase&, const resbuf&)> set;
};

resbuf* realRb(double v) {
    resbuf* rb = acutNewRb(RTREAL);
    rb->resval.rreal = v;
    return rb;
}

resbuf* shortRb(int v) {
    resbuf* rb = acutNewRb(RTSHORT);
    // Unsigned values above 32767 come out negative: 40000 becomes -25536. The setter made by
    // intVar() takes negative input and casts it back to the database's type, so a UInt16 variable
    // returns to 40000.
    rb->resval.rint = static_cast<short>(v);
    return rb;
}

resbuf* stringRb(const std::string& s) {
    resbuf* rb = acutNewRb(RTSTR);
    // The text is duplicated because callers pass temporaries, such as the result of recordName(),
    // which are gone before the buffer is read.
    rb->resval.rstring = acutNewString(s.c_str());
    return rb;
}

// The type is a parameter because 2D and 3D points share the rpoint storage. Callers building an
// RTPOINT pass 0 for z, so the third slot is never left undefined.
resbuf* pointRb(int type, double x, double y, double z) {
    resbuf* rb = acutNewRb(type);
    rb->resval.rpoint[0] = x;
    rb->resval.rpoint[1] = y;
    rb->resval.rpoint[2] = z;
    return rb;
}

/// An integer from RTSHORT or RTLONG input; false for other types.
bool integerOf(const resbuf& rb, long& out) {
    if (rb.restype == RTSHORT) {
        out = rb.resval.rint;
        return true;
    }
    if (rb.restype == RTLONG) {
        out = rb.resval.rlong;
        return true;
    }
    return false;
}

// An id that does not lead to a symbol table record gives empty text, so reading CLAYER or
// TEXTSTYLE still yields a string buffer instead of failing.
std::string recordName(AcDbObjectId id) {
    auto* rec = AcDbSymbolTableRecord::cast(DbInternals::peek(id));
    return rec != nullptr ? rec->nameRef() : std::string();
}

// Walks the table in record order and compares names without regard to case; the first match wins.
// A null name, an id that is not a symbol table and an unmatched name all give a null id, which
// recordVar() turns into eKeyNotFound.
AcDbObjectId recordByName(AcDbObjectId tableId, const char* name) {
    auto* table = AcDbSymbolTable::cast(DbInternals::peek(tableId));
    if (table == nullptr || name == nullptr)
        return AcDbObjectId();
    for (AcDbObjectId id : table->recordIds()) {
        auto* rec = AcDbSymbolTableRecord::cast(DbInternals::peek(id));
        // An erased record is passed over, so a live record of the same name further on can still
        // be found.
        if (rec != nullptr && !id.isErased() && NoCaseEqual()(rec->nameRef(), name))
            return id;
    }
    return AcDbObjectId();
}

// The lambdas capture the member pointers and no database, so one static entry serves every open
// drawing. Only RTREAL is taken: an integer buffer is refused, not converted.
Entry realVar(const char* name, double (AcDbDatabase::*get)() const,
              Acad::ErrorStatus (AcDbDatabase::*set)(double)) {
    return {{name, 40, RTREAL, true},
            [get](const AcDbDatabase& db) { return realRb((db.*get)()); },
            [set](AcDbDatabase& db, const resbuf& rb) {
                if (rb.restype != RTREAL)
                    return Acad::eInvalidInput;
                return (db.*set)(rb.resval.rreal);
            }};
}

// T is the database's own integer type, named at the call so that getter and setter must agree on
// it. The value travels as RTSHORT whatever T is.
template <typename T>
Entry intVar(const char* name, short code, T (AcDbDatabase::*get)() const,
             Acad::ErrorStatus (AcDbDatabase::*set)(T)) {
    return {{name, code, RTSHORT, true},
            [get](const AcDbDatabase& db) { return shortRb(static_cast<int>((db.*get)())); },
            [set](AcDbDatabase& db, const resbuf& rb) {
                long v = 0;
                // The limits cover signed and unsigned 16-bit values together, since T may be
                // either. Without them the cast would cut a large number down unnoticed: 70000
                // would be stored as 4464.
                if (!integerOf(rb, v) || v < -32768 || v > 65535)
                    return Acad::eInvalidInput;
                return (db.*set)(static_cast<T>(v));
            }};
}

Entry boolVar(const char* name, Adesk::Boolean (AcDbDatabase::*get)() const,
              Acad::ErrorStatus (AcDbDatabase::*set)(Adesk::Boolean)) {
    return {{name, 70, RTSHORT, true},
            [get](const AcDbDatabase& db) { return shortRb((db.*get)() ? 1 : 0); },
            [set](AcDbDatabase& db, const resbuf& rb) {
                long v = 0;
                // Only 0 and 1 pass; a 2 is refused instead of counting as true.
                if (!integerOf(rb, v) || (v != 0 && v != 1))
                    return Acad::eInvalidInput;
                return (db.*set)(v != 0);
            }};
}

Entry point3Var(const char* name, AcGePoint3d (AcDbDatabase::*get)() const,
                Acad::ErrorStatus (AcDbDatabase::*set)(const AcGePoint3d&)) {
    return {{name, 10, RT3DPOINT, true},
            [get](const AcDbDatabase& db) {
                const AcGePoint3d p = (db.*get)();
                return pointRb(RT3DPOINT, p.x, p.y, p.z);
            },
            [set](AcDbDatabase& db, const resbuf& rb) {
                if (rb.restype != RT3DPOINT && rb.restype != RTPOINT)
                    return Acad::eInvalidInput;
                const double* p = rb.resval.rpoint;
                // A 2D buffer has no z of its own, so zero is used and rpoint[2], which the sender
                // may not have filled, is not read.
                return (db.*set)(AcGePoint3d(p[0], p[1], rb.restype == RTPOINT ? 0.0 : p[2]));
            }};
}

Entry point2Var(const char* name, AcGePoint2d (AcDbDatabase::*get)() const,
                Acad::ErrorStatus (AcDbDatabase::*set)(const AcGePoint2d&)) {
    return {{name, 10, RTPOINT, true},
            [get](const AcDbDatabase& db) {
                const AcGePoint2d p = (db.*get)();
                return pointRb(RTPOINT, p.x, p.y, 0.0);
            },
            [set](AcDbDatabase& db, const resbuf& rb) {
                if (rb.restype != RT3DPOINT && rb.restype != RTPOINT)
                    return Acad::eInvalidInput;
                // A 3D point is accepted and its z dropped: (3, 4, 5) is stored as (3, 4).
                return (db.*set)(AcGePoint2d(rb.resval.rpoint[0], rb.resval.rpoint[1]));
            }};
}

// The database keeps an id while callers deal in record names, so this entry translates both ways.
// The table is passed as a getter and asked at each set, so the name is resolved in the very
// drawing being changed.
Entry recordVar(const char* name, short code, AcDbObjectId (AcDbDatabase::*table)() const,
                AcDbObjectId (AcDbDatabase::*get)() const,
                Acad::ErrorStatus (AcDbDatabase::*set)(AcDbObjectId)) {
    return {{name, code, RTSTR, true},
            [get](const AcDbDatabase& db) { return stringRb(recordName((db.*get)())); },
            [table, set](AcDbDatabase& db, const resbuf& rb) {
                if (rb.restype != RTSTR)
                    return Acad::eInvalidInput;
                const AcDbObjectId id = recordByName((db.*table)(), rb.resval.rstring);
                // The lookup comes before the setter, so an unknown name leaves the database as it
                // was.
                if (id.isNull())
                    return Acad::eKeyNotFound;
                return (db.*set)(id);
            }};
}

const std::vector<Entry>& entries() {
    // Built on the first call by the lambda; initialization of a local static runs once even if
    // several threads arrive together. The vector does not grow afterwards, which keeps pointers
    // to its elements valid. The order of the push_back calls is the order headerVariables()
    // reports.
    static const std::vector<Entry> s_entries = [] {
        std::vector<Entry> e;
        e.push_back({{"DWGCODEPAGE", 3, RTSTR, true},
                     [](const AcDbDatabase& db) { return stringRb(db.dwgcodepage()); },
                     [](AcDbDatabase& db, const resbuf& rb) {
                         if (rb.restype != RTSTR)
                             return Acad::eInvalidInput;
                         return db.setDwgcodepage(rb.resval.rstring);
                     }});
        e.push_back(point3Var("INSBASE", &AcDbDatabase::insbase, &AcDbDatabase::setInsbase));
        e.push_back(point3Var("EXTMIN", &AcDbDatabase::extmin, &AcDbDatabase::setExtmin));
        e.push_back(point3Var("EXTMAX", &AcDbDatabase::extmax, &AcDbDatabase::setExtmax));
        e.push_back(point2Var("LIMMIN", &AcDbDatabase::limmin, &AcDbDatabase::setLimmin));
        e.push_back(point2Var("LIMMAX", &AcDbDatabase::limmax, &AcDbDatabase::setLimmax));
        // The active view, as the *ACTIVE viewport record also holds it;
        // files carry it so a drawing opens where it was left.
        e.push_back({{"VIEWCTR", 10, RTPOINT, true, false},
                     [](const AcDbDatabase& db) {
                         const AcGePoint3d c = db.viewctr();
                         // The database holds a 3D centre, but the variable is 2D, so z is
                         // reported as 0; the setter likewise stores 0 for z.
                         return pointRb(RTPOINT, c.x, c.y, 0.0);
                     },
                     [](AcDbDatabase& db, const resbuf& rb) {
                         if (rb.restype != RT3DPOINT && rb.restype != RTPOINT)
                             return Acad::eInvalidInput;
                         return db.setViewctr(
                             AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], 0.0));
                     }});
        e.push_back({{"VIEWSIZE", 40, RTREAL, true, false},
                     [](const AcDbDatabase& db) { return realRb(db.viewsize()); },
                     [](AcDbDatabase& db, const resbuf& rb) {
                         if (rb.restype != RTREAL)
                             return Acad::eInvalidInput;
                         return db.setViewsize(rb.resval.rreal);
                     }});
        e.push_back(realVar("LTSCALE", &AcDbDatabase::ltscale, &AcDbDatabase::setLtscale));
        e.push_back(boolVar("MIRRTEXT", &AcDbDatabase::mirrtext, &AcDbDatabase::setMirrtext));
        e.push_back(realVar("TEXTSIZE", &AcDbDatabase::textsize, &AcDbDatabase::setTextsize));
        e.push_back(recordVar("TEXTSTYLE", 7, &AcDbDatabase::textStyleTableId,
                              &AcDbDatabase::textstyle, &AcDbDatabase::setTextstyle));
        e.push_back(recordVar("CLAYER", 8, &AcDbDatabase::layerTableId, &AcDbDatabase::clayer,
                              &AcDbDatabase::setClayer));
        e.push_back(intVar<Adesk::UInt16>("CECOLOR", 62, &AcDbDatabase::cecolor,
                                          &AcDbDatabase::setCecolor));
        // Unlike TEXTSTYLE and CLAYER, the name goes to the database as text and not through
        // recordByName(), so whether it is acceptable is up to setCeltype().
        e.push_back({{"CELTYPE", 6, RTSTR, true},
                     [](const AcDbDatabase& db) { return stringRb(db.celtype()); },
                     [](AcDbDatabase& db, const resbuf& rb) {
                         if (rb.restype != RTSTR)
                             return Acad::eInvalidInput;
                         return db.setCeltype(rb.resval.rstring);
                     }});
        e.push_back(realVar("CELTSCALE", &AcDbDatabase::celtscale, &AcDbDatabase::setCeltscale));
        e.push_back(realVar("DIMSCALE", &AcDbDatabase::dimscale, &AcDbDatabase::setDimscale));
        e.push_back(realVar("DIMASZ", &AcDbDatabase::dimasz, &AcDbDatabase::setDimasz));
        e.push_back(realVar("DIMTXT", &AcDbDatabase::dimtxt, &AcDbDatabase::setDimtxt));
        e.push_back(realVar("DIMGAP", &AcDbDatabase::dimgap, &AcDbDatabase::setDimgap));
        e.push_back(intVar<Adesk::UInt16>("DIMCLRT", 70, &AcDbDatabase::dimclrt,
                                          &AcDbDatabase::setDimclrt));
        e.push_back(
            intVar<Adesk::Int16>("LUNITS", 70, &AcDbDatabase::lunits, &AcDbDatabase::setLunits));
        e.push_back(
            intVar<Adesk::Int16>("LUPREC", 70, &AcDbDatabase::luprec, &AcDbDatabase::setLuprec));
        e.push_back(
            intVar<Adesk::Int16>("AUNITS", 70, &AcDbDatabase::aunits, &AcDbDatabase::setAunits));
        e.push_back(
            intVar<Adesk::Int16>("AUPREC", 70, &AcDbDatabase::auprec, &AcDbDatabase::setAuprec));
        e.push_back(boolVar("TILEMODE", &AcDbDatabase::tilemode, &AcDbDatabase::setTilemode));
        // setHeaderVariable() stops at the writable flag before it reaches this setter. The setter
        // gives the same eNotApplicable, so the answer does not depend on which of the two is
        // asked.
        e.push_back({{"HANDSEED", 5, RTSTR, false},
                     [](const AcDbDatabase& db) { return stringRb(db.handseed().text()); },
                     [](AcDbDatabase&, const resbuf&) { return Acad::eNotApplicable; }});
        return e;
    }();
    return s_entries;
}

const Entry* findEntry(const char* name) {
    if (name == nullptr)
        return nullptr;
    // One leading "$" is skipped, so "$LTSCALE" and "LTSCALE" find the same entry. A lone "$"
    // leaves an empty name, which matches nothing.
    if (name[0] == '$')
        ++name;
    // By name, the first entry of a name as a walk would find it: a DXF
    // header asks for each of its hundreds of variables, most unknown here.
    static const auto s_byName = [] {
        // The keys are views of the literal names and the values point into the static list, so
        // nothing is copied and both outlive the map. Hash and equality must ignore case in the
        // same way, or equal names could land in different buckets.
        std::unordered_map<std::string_view, const Entry*, NoCaseHash, NoCaseEqual> byName;
        for (const Entry& e : entries())
            byName.emplace(e.info.name, &e);
        return byName;
    }();
    const auto found = s_byName.find(std::string_view(name));
    return found != s_byName.end() ? found->second : nullptr;
}

} // namespace

// Copies the descriptions out of the entries, so callers can list the variables without seeing the
// accessors. The order of entries() is kept.
const std::vector<HeaderVariableInfo>& headerVariables() {
    static const std::vector<HeaderVariableInfo> s_infos = [] {
        std::vector<HeaderVariableInfo> infos;
        for (const Entry& e : entries())
            infos.push_back(e.info);
        return infos;
    }();
    return s_infos;
}

// The result points into the static entry and needs no release. It is not the address of the
// matching element of headerVariables(), which holds copies, so compare names and not pointers.
const HeaderVariableInfo* findHeaderVariable(const char* name) {
    const Entry* e = findEntry(name);
    return e != nullptr ? &e->info : nullptr;
}

resbuf* getHeaderVariable(const AcDbDatabase& db, const char* name) {
    const Entry* e = findEntry(name);
    return e != nullptr ? e->get(db) : nullptr;
}

// The checks run from name to writability to value, so a HANDSEED write gives eNotApplicable
// whatever type the buffer has. Past them, the result of the entry's setter is returned unchanged.
Acad::ErrorStatus setHeaderVariable(AcDbDatabase& db, const char* name, const resbuf& value) {
    const Entry* e = findEntry(name);
    if (e == nullptr)
        return Acad::eKeyNotFound;
    if (!e->info.writable)
        return Acad::eNotApplicable;
    return e->set(db, value);
}

} // namespace cad
