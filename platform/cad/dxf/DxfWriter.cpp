// Writing a database as an R2000 DXF file.
//
// File layout written (every section in this order):
//   HEADER    $ACADVER AC1015, $DWGCODEPAGE, the database's header variables,
//             $HANDSEED last (above every handle of the file, the handles made
//             here for the framing included)
//   CLASSES   one CLASS per registered class of a plug-in (application name
//             not "ObjectDBX Classes") and per class kept only as proxies:
//             1 DXF name, 2 class name, 3 application, 90 proxy flags,
//             280 was-a-proxy, 281 is-an-entity
//   TABLES    VPORT, LTYPE, LAYER, STYLE, VIEW, UCS, APPID, DIMSTYLE,
//             BLOCK_RECORD. The database models LAYER, STYLE, APPID and
//             BLOCK_RECORD; the others come back as a file gave them (kept
//             as proxies by the reader), or, in a drawing that never came
//             from a file, with the standard entries other readers require
//             (*ACTIVE; ByBlock, ByLayer, Continuous; STANDARD) under
//             handles made for this file.
//   BLOCKS    per block record BLOCK ... ENDBLK (handles made for this file),
//             with the entities of the blocks that are not layouts
//   ENTITIES  model space, then paper space entities (67 1)
//   OBJECTS   the named-objects dictionary first, then every other object in
//             the order the database made them
// Entities owned by an entity (attributes of a block reference) follow their
// owner and are closed by a SEQEND.
#include "platform/cad/dxf/Dxf.h"

#include "platform/base/Ascii.h"
#include "platform/base/AtomicFile.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/AcDbRegAppTable.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/FiledItem.h"
#include "platform/cad/db/HeaderVariables.h"
#include "platform/cad/db/Linetypes.h"
#include "platform/cad/dxf/ActiveViewport.h"
#include "platform/cad/dxf/DxfOutputFiler.h"
#include "platform/cad/dxf/MappedFile.h"
#include "platform/cad/dxf/ProxyData.h"
#include "platform/cad/dxf/TagWriter.h"
#include "platform/cad/rx/AcRxClass.h"
#include "platform/cad/rx/AcRxDictionary.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace cad::dxf {

namespace {

constexpr const char* kBuiltInApp = "ObjectDBX Classes";

/// Closes an object opened for read when the scope ends.
struct ReadGuard {
    AcDbObject* obj = nullptr;
    ~ReadGuard() {
        if (obj) {
            obj->close();
        }
    }
};

/// The DXF name a proxy's class is listed under: its own, or for a class
/// known only from a native drawing its name in capitals.
std::string classDxfName(const cad::ProxyData& data) {
    if (!data.dxfName.empty()) {
        return data.dxfName;
    }
    std::string name = data.className;
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

/// Data kept from a native drawing only: written as ACAD_PROXY_OBJECT or
/// ACAD_PROXY_ENTITY.
bool hasOnlyDwgData(const cad::ProxyData& data) {
    return data.hasDwgData && !data.hasDxfData;
}

/// Asks for the first lines of an object, which its filing reads first.
void prefetchObject(AcDbObjectId id) {
    if (const AcDbObject* obj = DbInternals::peek(id)) {
        __builtin_prefetch(obj);
        __builtin_prefetch(reinterpret_cast<const char*>(obj) + 64);
    }
}

const cad::ProxyData* proxyDataOf(const AcDbObject& obj) {
    if (const auto* proxy = AcDbProxyObject::cast(&obj)) {
        return &proxy->proxyData();
    }
    if (const auto* proxy = AcDbProxyEntity::cast(&obj)) {
        return &proxy->proxyData();
    }
    return nullptr;
}

class Writer {
public:
    Writer(const AcDbDatabase& db, TagWriter& out) : m_db(db), m_out(out), m_filer(out, db) {}

    DxfReport run();

private:
    void plan();
    void header();
    void classes();
    void tables();
    void blocks();
    void entities();
    void objects();

    void beginSection(const char* name) {
        m_out.writeString(0, "SECTION");
        m_out.writeString(2, name);
    }
    void endSection() { m_out.writeString(0, "ENDSEC"); }
    std::uint64_t newHandle() { return m_nextHandle++; }

    /// One object: 0 with its DXF name, then its own filing. False (and
    /// the report says why) when it cannot be opened or filed.
    bool writeObject(AcDbObjectId id);
    /// An entity and the entities it owns, closed by a SEQEND.
    bool writeEntity(AcDbObjectId id, bool paperSpace);
    void writeTableHead(const char* name, std::uint64_t handle, std::size_t count,
                        const char* subclass = nullptr);
    void writeStandardTable(const char* name);
    bool writeDbTable(const char* name, AcDbObjectId tableId);
    void fail(std::string message) {
        if (m_report.message.empty()) {
            m_report.message = std::move(message);
        }
        m_failed = true;
    }

    const AcDbDatabase& m_db;
    TagWriter& m_out;
    DxfOutputFiler m_filer;
    DxfReport m_report;
    bool m_failed = false;

    DbInternals::RootIds m_roots;
    std::uint64_t m_nextHandle = 0;
    std::uint64_t m_finalSeed = 0;
    std::vector<AcDbObjectId> m_blockRecords;
    /// Entities owned by entities, as (owner, child) in the order of the
    /// database, then grouped by owner (stable_sort): one allocation for
    /// them all, looked up by binary search.
    std::vector<std::pair<AcDbObjectId, AcDbObjectId>> m_children;
    std::size_t m_childOwners = 0; ///< distinct owners in m_children
    static bool ownerBefore(const std::pair<AcDbObjectId, AcDbObjectId>& a,
                            const std::pair<AcDbObjectId, AcDbObjectId>& b) {
        return std::less<const void*>()(a.first.stub(), b.first.stub());
    }
    /// The classes of the entities that own entities (a handful), so that
    /// most entities are not looked up in m_children.
    std::vector<const AcRxClass*> m_ownerClasses;
    /// What the objects of a class are to the writer, by class: asking the
    /// class system for every object of a large drawing costs more than
    /// writing it.
    enum class Kind { kObject, kEntity, kProxyObject, kProxyEntity, kBlock, kTable };
    /// A drawing has a few dozen classes at most: a short list beats a hash.
    std::vector<std::pair<const AcRxClass*, Kind>> m_kinds;
    Kind kindOf(const AcDbObject& obj) { return kindOf(obj.isA()); }
    Kind kindOf(const AcRxClass* cls) {
        for (const auto& [known, kind] : m_kinds) {
            if (known == cls) {
                return kind;
            }
        }
        Kind kind = Kind::kObject;
        if (cls->isDerivedFrom(AcDbProxyEntity::desc())) {
            kind = Kind::kProxyEntity;
        } else if (cls->isDerivedFrom(AcDbProxyObject::desc())) {
            kind = Kind::kProxyObject;
        } else if (cls->isDerivedFrom(AcDbEntity::desc())) {
            kind = Kind::kEntity;
        } else if (cls->isDerivedFrom(AcDbBlockTableRecord::desc())) {
            kind = Kind::kBlock;
        } else if (cls->isDerivedFrom(AcDbSymbolTable::desc()) ||
                   cls->isDerivedFrom(AcDbSymbolTableRecord::desc())) {
            kind = Kind::kTable;
        }
        m_kinds.emplace_back(cls, kind);
        return kind;
    }
    std::vector<AcDbObjectId> m_objects;    ///< the OBJECTS section, in order
    const AcRxClass* m_lastClass = nullptr; ///< of the object writeObject opened last
    /// The number of each class of CLASSES (500 for the first).
    std::map<std::string, int> m_classNumbers;
    /// A proxy of data from a native drawing, as ACAD_PROXY_OBJECT/ENTITY.
    bool writeAcadProxy(AcDbObjectId id, const AcDbObject& obj, Kind kind);
    /// Proxy classes to list in CLASSES: DXF name -> data.
    std::map<std::string, const cad::ProxyData*> m_proxyClasses;
    std::set<std::string> m_proxyEntityClasses;
    /// Tables kept as proxies: the header by table name, the records by header.
    std::map<std::string, AcDbObjectId> m_tableHeaders;
    std::unordered_map<AcDbObjectId, std::vector<AcDbObjectId>> m_tableRecords;
    bool writeKeptTable(const char* name, AcDbObjectId header);
    /// Linetypes that layers, entities or CELTYPE name, by upper-case name
    /// (special names left out): each is written as a record unless the
    /// drawing has its own.
    std::map<std::string, std::string> m_usedLinetypes;
    std::unordered_set<const std::string*> m_seenLinetypes;
    void noteLinetype(std::string_view name);
    void writeStandardLinetypes(std::uint64_t table, const std::set<std::string>& defined);
    bool m_inKeptTable = false; ///< its records are not counted as proxies
    /// A kept record whose handle is not a 5 group (DIMSTYLE's 105): its
    /// groups as they came, without the framing of the base object.
    bool writeKeptRecordAsFiled(AcDbObjectId id);
    /// A kept *ACTIVE viewport record, showing the drawing's view now.
    bool writeActiveViewport(AcDbObjectId id);
    /// A kept record's xdata after its groups, and whether all went out.
    bool endKeptRecord(const AcDbObject& record);
};

void Writer::noteLinetype(std::string_view name) {
    if (name.empty() || cad::isSpecialLinetype(name))
        return;
    const cad::StandardLinetype* lt = cad::standardLinetype(name);
    m_usedLinetypes.emplace(base::upperAscii(name), lt ? lt->name : std::string(name));
}

/// A record for each linetype in use that `defined` (upper-case names of
/// the drawing's own records) lacks, so that no layer or entity names a
/// linetype the file does not define: a standard one with its pattern, any
/// other (an entity brought from a drawing that defined it) continuous, as
/// it is drawn here.
void Writer::writeStandardLinetypes(std::uint64_t table, const std::set<std::string>& defined) {
    static const cad::DashPattern kNone;
    for (const auto& [key, name] : m_usedLinetypes) {
        if (defined.count(key))
            continue;
        const cad::StandardLinetype* lt = cad::standardLinetype(name);
        const cad::DashPattern& pattern = lt ? lt->pattern : kNone;
        m_out.writeString(0, "LTYPE");
        m_out.writeHandle(5, newHandle());
        m_out.writeHandle(330, table);
        m_out.writeString(100, "AcDbSymbolTableRecord");
        m_out.writeString(100, "AcDbLinetypeTableRecord");
        m_out.writeString(2, name);
        m_out.writeInteger(70, 0);
        m_out.writeString(3, lt ? lt->description : "");
        m_out.writeInteger(72, 65);
        m_out.writeInteger(73, static_cast<std::int64_t>(pattern.size()));
        double total = 0.0;
        for (double dash : pattern)
            total += dash < 0.0 ? -dash : dash;
        m_out.writeReal(40, total);
        for (double dash : pattern) {
            m_out.writeReal(49, dash);
            m_out.writeInteger(74, 0);
        }
    }
}

void Writer::plan() {
    m_roots = DbInternals::rootIds(m_db);
    noteLinetype(m_db.celtype());
    if (const auto* layers = AcDbLayerTable::cast(DbInternals::peek(m_roots.layerTable))) {
        for (AcDbObjectId rec : layers->recordIds()) {
            if (rec.isErased())
                continue;
            AcDbObjectPointer<AcDbLayerTableRecord> layer(rec, AcDb::kForRead);
            if (layer)
                noteLinetype(layer->linetypeName());
        }
    }
    std::uint64_t seed = m_db.handseed().value();
    std::uint64_t maxUsed = DbInternals::maxHandle(m_db).value();
    m_nextHandle = seed > maxUsed ? seed : maxUsed + 1;

    if (const auto* bt = AcDbBlockTable::cast(DbInternals::peek(m_roots.blockTable))) {
        for (AcDbObjectId rec : bt->recordIds()) {
            if (!rec.isErased()) {
                m_blockRecords.push_back(rec);
            }
        }
    }
    // Entities owned by other entities, and the objects section. Tables,
    // their records and the entities of blocks are written in their places.
    // Each object is asked for a few ids ahead of its turn, through a ring
    // of those ids: the objects lie wherever they were allocated, and
    // waiting for each in turn was the largest part of this pass.
    constexpr std::size_t kAhead = 12;
    AcDbObjectId lastOwner;
    const AcDbObject* owner = nullptr;
    Kind ownerKind = Kind::kObject;
    auto take = [&](AcDbObjectId id) {
        const AcDbObject* obj = DbInternals::peek(id);
        if (!obj) {
            return;
        }
        const Kind kind = kindOf(*obj);
        if (kind == Kind::kTable || kind == Kind::kBlock) {
            return;
        }
        if (kind == Kind::kProxyObject) {
            // Tables the database does not model, kept from a file.
            const cad::ProxyData* data = proxyDataOf(*obj);
            if (data->dxfName == "TABLE") {
                m_tableHeaders.emplace(data->className, id);
                m_tableRecords[id];
                return;
            }
            auto table = m_tableRecords.find(obj->ownerId());
            if (table != m_tableRecords.end()) {
                table->second.push_back(id);
                return;
            }
        }
        if (kind == Kind::kProxyObject || kind == Kind::kProxyEntity) {
            const cad::ProxyData* data = proxyDataOf(*obj);
            m_proxyClasses.emplace(classDxfName(*data), data);
            if (kind == Kind::kProxyEntity) {
                m_proxyEntityClasses.insert(data->dxfName);
            }
        }
        if (kind == Kind::kEntity || kind == Kind::kProxyEntity) {
            // Both kinds are derived from AcDbEntity.
            const auto* entity = static_cast<const AcDbEntity*>(obj);
            if (const std::string* linetype = entity->linetypeRef()) {
                // Names are interned: each is looked at once.
                if (m_seenLinetypes.insert(linetype).second)
                    noteLinetype(*linetype);
            }
            // Runs of entities share their owner (a block, a reference
            // with its attributes).
            if (obj->ownerId() != lastOwner) {
                lastOwner = obj->ownerId();
                owner = DbInternals::peek(lastOwner);
                ownerKind = owner ? kindOf(*owner) : Kind::kObject;
            }
            if (ownerKind == Kind::kEntity || ownerKind == Kind::kProxyEntity) {
                m_children.emplace_back(lastOwner, id);
                if (std::find(m_ownerClasses.begin(), m_ownerClasses.end(), owner->isA()) ==
                    m_ownerClasses.end()) {
                    m_ownerClasses.push_back(owner->isA());
                }
            } else if (ownerKind != Kind::kBlock) {
                ++m_report.skipped;
                m_report.warnings.push_back("an entity (handle " + id.handle().text() +
                                            ") without a block was not written");
            }
            return;
        }
        if (id == m_roots.namedObjects) {
            m_objects.insert(m_objects.begin(), id);
        } else {
            m_objects.push_back(id);
        }
    };
    std::array<AcDbObjectId, kAhead> ahead;
    std::size_t seen = 0;
    DbInternals::forEachObject(m_db, [&](AcDbObjectId id) {
        if (id.isErased())
            return;
        prefetchObject(id);
        if (seen >= kAhead)
            take(ahead[seen % kAhead]);
        ahead[seen % kAhead] = id;
        ++seen;
    });
    for (std::size_t i = seen > kAhead ? seen - kAhead : 0; i < seen; ++i)
        take(ahead[i % kAhead]);
    std::stable_sort(m_children.begin(), m_children.end(), ownerBefore);
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (i == 0 || m_children[i].first != m_children[i - 1].first)
            ++m_childOwners;
    }
    // Handles made for the framing: 2 per block (BLOCK, ENDBLK), 1 per
    // SEQEND, and the standard tables with their entries. They are handed
    // out from the seed up, so the header can name the final seed now.
    std::size_t framing = 2 * m_blockRecords.size() + m_childOwners + 12 + m_usedLinetypes.size();
    m_finalSeed = m_nextHandle + framing;
}

void Writer::header() {
    beginSection("HEADER");
    m_out.writeString(9, "$ACADVER");
    m_out.writeString(1, "AC1015");
    m_out.writeString(9, "$ACADMAINTVER");
    m_out.writeInteger(70, 6);
    m_out.writeString(9, "$DWGCODEPAGE");
    m_out.writeString(3, m_out.codePage().name());
    for (const cad::HeaderVariableInfo& info : cad::headerVariables()) {
        if (!std::strcmp(info.name, "HANDSEED") || !std::strcmp(info.name, "DWGCODEPAGE") ||
            !std::strcmp(info.name, "ACADVER") || !std::strcmp(info.name, "ACADMAINTVER")) {
            continue;
        }
        resbuf* rb = cad::getHeaderVariable(m_db, info.name);
        if (!rb) {
            continue;
        }
        // A current layer or style the drawing lacks is left out, not
        // written as a name no record has.
        if (rb->restype == RTSTR && (info.groupCode == 7 || info.groupCode == 8) &&
            (!rb->resval.rstring || !*rb->resval.rstring)) {
            acutRelRb(rb);
            continue;
        }
        m_out.writeString(9, std::string("$") + info.name);
        switch (rb->restype) {
        case RTREAL:
            m_out.writeReal(info.groupCode, rb->resval.rreal);
            break;
        case RTSHORT:
            m_out.writeInteger(info.groupCode, rb->resval.rint);
            break;
        case RTLONG:
            m_out.writeInteger(info.groupCode, rb->resval.rlong);
            break;
        case RTSTR:
            m_out.writeString(info.groupCode, rb->resval.rstring ? rb->resval.rstring : "");
            break;
        case RTPOINT:
            m_out.writePoint2d(info.groupCode, rb->resval.rpoint[0], rb->resval.rpoint[1]);
            break;
        case RT3DPOINT:
            m_out.writePoint(info.groupCode, rb->resval.rpoint[0], rb->resval.rpoint[1],
                             rb->resval.rpoint[2]);
            break;
        default:
            m_out.writeString(info.groupCode, "");
            break;
        }
        acutRelRb(rb);
    }
    m_out.writeString(9, "$HANDSEED");
    m_out.writeHandle(5, m_finalSeed);
    endSection();
}

void Writer::classes() {
    beginSection("CLASSES");
    std::set<std::string> written;
    auto writeClass = [&](const char* dxfName, const char* className, const char* app,
                          int proxyFlags, bool wasProxy, bool isEntity) {
        if (!written.insert(dxfName).second) {
            return;
        }
        m_classNumbers.emplace(dxfName,
                               kFirstClassNumber + static_cast<int>(m_classNumbers.size()));
        m_out.writeString(0, "CLASS");
        m_out.writeString(1, dxfName);
        m_out.writeString(2, className);
        m_out.writeString(3, app);
        m_out.writeInteger(90, proxyFlags);
        m_out.writeInteger(280, wasProxy ? 1 : 0);
        m_out.writeInteger(281, isEntity ? 1 : 0);
    };
    std::unique_ptr<AcRxDictionaryIterator> it(acrxClassDictionary->newIterator());
    for (; !it->done(); it->next()) {
        const AcRxClass* cls = AcRxClass::cast(it->object());
        if (!cls || !cls->isRegistered() || !cls->dxfName() || !*cls->dxfName() ||
            !cls->appName() || !*cls->appName() || !std::strcmp(cls->appName(), kBuiltInApp)) {
            continue;
        }
        if (!cls->isDerivedFrom(AcDbObject::desc())) {
            continue;
        }
        writeClass(cls->dxfName(), cls->name(), cls->appName(), cls->proxyFlags(), false,
                   cls->isDerivedFrom(AcDbEntity::desc()));
    }
    for (const auto& [dxfName, data] : m_proxyClasses) {
        // A class kept only as proxies is listed as it came, so that its own
        // application recognises its objects again.
        writeClass(dxfName.c_str(), data->className.c_str(), data->appName.c_str(),
                   data->proxyFlags, true, m_proxyEntityClasses.count(dxfName) != 0);
    }
    endSection();
}

void Writer::writeTableHead(const char* name, std::uint64_t handle, std::size_t count,
                            const char* subclass) {
    m_out.writeString(0, "TABLE");
    m_out.writeString(2, name);
    m_out.writeHandle(5, handle);
    m_out.writeHandle(330, 0);
    m_out.writeString(100, "AcDbSymbolTable");
    m_out.writeInteger(70, static_cast<std::int64_t>(count));
    if (subclass) {
        m_out.writeString(100, subclass);
        m_out.writeInteger(71, static_cast<std::int64_t>(count));
    }
}

/// The tables the database does not model, with the entries every drawing
/// has; other readers (and AutoCAD) refuse or repair a file without them.
void Writer::writeStandardTable(const char* name) {
    const std::uint64_t table = newHandle();
    auto recordHead = [&](const char* type, const char* subclass, const char* recordName,
                          int handleCode) {
        m_out.writeString(0, type);
        m_out.writeHandle(handleCode, newHandle());
        m_out.writeHandle(330, table);
        m_out.writeString(100, "AcDbSymbolTableRecord");
        m_out.writeString(100, subclass);
        m_out.writeString(2, recordName);
        m_out.writeInteger(70, 0);
    };
    if (!std::strcmp(name, "VPORT")) {
        writeTableHead(name, table, 1);
        recordHead("VPORT", "AcDbViewportTableRecord", "*ACTIVE", 5);
        m_out.writePoint2d(10, 0.0, 0.0);
        m_out.writePoint2d(11, 1.0, 1.0);
        // The drawing's view, so it opens where it was left.
        const AcGePoint3d center = m_db.viewctr();
        m_out.writePoint2d(12, center.x, center.y);
        m_out.writePoint2d(13, 0.0, 0.0);
        m_out.writePoint2d(14, 0.5, 0.5);
        m_out.writePoint2d(15, 0.5, 0.5);
        m_out.writePoint(16, 0.0, 0.0, 1.0);
        m_out.writePoint(17, 0.0, 0.0, 0.0);
        m_out.writeReal(40, m_db.viewsize());
        m_out.writeReal(41, 1.5);
        m_out.writeReal(42, 50.0);
        m_out.writeReal(43, 0.0);
        m_out.writeReal(44, 0.0);
        m_out.writeReal(50, 0.0);
        m_out.writeReal(51, 0.0);
        m_out.writeInteger(71, 0);
        m_out.writeInteger(72, 100);
        m_out.writeInteger(73, 1);
        m_out.writeInteger(74, 3);
        m_out.writeInteger(75, 0);
        m_out.writeInteger(76, 0);
        m_out.writeInteger(77, 0);
        m_out.writeInteger(78, 0);
    } else if (!std::strcmp(name, "LTYPE")) {
        writeTableHead(name, table, 3 + m_usedLinetypes.size());
        for (const char* lt : {"ByBlock", "ByLayer", "Continuous"}) {
            recordHead("LTYPE", "AcDbLinetypeTableRecord", lt, 5);
            m_out.writeString(3, std::strcmp(lt, "Continuous") ? "" : "Solid line");
            m_out.writeInteger(72, 65);
            m_out.writeInteger(73, 0);
            m_out.writeReal(40, 0.0);
        }
        writeStandardLinetypes(table, {});
    } else if (!std::strcmp(name, "DIMSTYLE")) {
        writeTableHead(name, table, 1, "AcDbDimStyleTable");
        recordHead("DIMSTYLE", "AcDbDimStyleTableRecord", "STANDARD", 105);
    } else {
        writeTableHead(name, table, 0);
    }
    m_out.writeString(0, "ENDTAB");
}

bool Writer::writeDbTable(const char* name, AcDbObjectId tableId) {
    if (tableId.isNull()) {
        writeStandardTable(name);
        return true;
    }
    const auto* table = AcDbSymbolTable::cast(DbInternals::peek(tableId));
    if (!table) {
        fail(std::string("the ") + name + " table is not a symbol table");
        return false;
    }
    std::vector<AcDbObjectId> records;
    for (AcDbObjectId rec : table->recordIds()) {
        if (!rec.isErased()) {
            records.push_back(rec);
        }
    }
    m_out.writeString(0, "TABLE");
    m_out.writeString(2, name);
    {
        ReadGuard guard;
        Acad::ErrorStatus es = acdbOpenAcDbObject(guard.obj, tableId, AcDb::kForRead);
        if (es != Acad::eOk) {
            fail(std::string("cannot open the ") + name + " table (" + std::to_string(es) + ")");
            return false;
        }
        es = guard.obj->dxfOut(&m_filer);
        if (es != Acad::eOk) {
            fail(std::string("the ") + name + " table could not be written (" + std::to_string(es) +
                 ")");
            return false;
        }
    }
    for (AcDbObjectId rec : records) {
        if (!writeObject(rec)) {
            return false;
        }
    }
    m_out.writeString(0, "ENDTAB");
    return true;
}

bool Writer::endKeptRecord(const AcDbObject& record) {
    resbuf* xdata = record.xData();
    for (resbuf* rb = xdata; rb; rb = rb->rbnext) {
        m_filer.writeItem(*rb);
    }
    acutRelRb(xdata);
    ++m_report.objects;
    return m_filer.filerStatus() == Acad::eOk && !m_out.failed();
}

bool Writer::writeKeptRecordAsFiled(AcDbObjectId id) {
    ReadGuard guard;
    if (acdbOpenAcDbObject(guard.obj, id, AcDb::kForRead) != Acad::eOk) {
        fail("cannot open the table record with handle " + id.handle().text());
        return false;
    }
    const cad::ProxyData* data = proxyDataOf(*guard.obj);
    m_out.writeString(0, data->dxfName);
    for (const cad::DxfItem& item : data->dxfItems) {
        if (item.code == 105 && &item == &data->dxfItems.front()) {
            // The record's handle now: a reader may have given it a new one.
            m_out.writeHandle(105, id.handle().value());
            continue;
        }
        resbuf rb{};
        cad::dxfItemToResbufView(item, rb);
        m_filer.writeItem(rb);
    }
    return endKeptRecord(*guard.obj);
}

bool Writer::writeActiveViewport(AcDbObjectId id) {
    ReadGuard guard;
    if (acdbOpenAcDbObject(guard.obj, id, AcDb::kForRead) != Acad::eOk) {
        fail("cannot open the viewport record with handle " + id.handle().text());
        return false;
    }
    const cad::ProxyData* data = proxyDataOf(*guard.obj);
    m_out.writeString(0, data->dxfName);
    if (guard.obj->AcDbObject::dxfOutFields(&m_filer) != Acad::eOk) {
        fail("the viewport record with handle " + id.handle().text() + " could not be written");
        return false;
    }
    const AcGePoint3d center = m_db.viewctr();
    for (const cad::DxfItem& item :
         withActiveView(data->dxfItems, {center.x, center.y, m_db.viewsize()})) {
        resbuf rb{};
        cad::dxfItemToResbufView(item, rb);
        m_filer.writeItem(rb);
    }
    return endKeptRecord(*guard.obj);
}

bool Writer::writeKeptTable(const char* name, AcDbObjectId header) {
    m_out.writeString(0, "TABLE");
    m_out.writeString(2, name);
    {
        ReadGuard guard;
        if (acdbOpenAcDbObject(guard.obj, header, AcDb::kForRead) != Acad::eOk ||
            guard.obj->dxfOut(&m_filer) != Acad::eOk) {
            fail(std::string("the ") + name + " table could not be written");
            return false;
        }
    }
    m_inKeptTable = true;
    bool activeWritten = false;
    for (AcDbObjectId rec : m_tableRecords[header]) {
        const auto* proxy = AcDbProxyObject::cast(DbInternals::peek(rec));
        const bool ownHandleCode = proxy && !proxy->proxyData().dxfItems.empty() &&
                                   proxy->proxyData().dxfItems.front().code == 105;
        // The first *ACTIVE record is the one readers take the view from.
        const bool active = !activeWritten && proxy && !ownHandleCode &&
                            !std::strcmp(name, "VPORT") &&
                            isActiveViewport(proxy->proxyData().dxfItems);
        activeWritten = activeWritten || active;
        if (!(active          ? writeActiveViewport(rec)
              : ownHandleCode ? writeKeptRecordAsFiled(rec)
                              : writeObject(rec))) {
            m_inKeptTable = false;
            return false;
        }
    }
    m_inKeptTable = false;
    if (!std::strcmp(name, "LTYPE")) {
        std::set<std::string> defined;
        for (AcDbObjectId rec : m_tableRecords[header])
            defined.insert(base::upperAscii(cad::linetypeRecordName(rec)));
        writeStandardLinetypes(header.handle().value(), defined);
    }
    m_out.writeString(0, "ENDTAB");
    return true;
}

void Writer::tables() {
    beginSection("TABLES");
    auto standard = [&](const char* name) {
        auto kept = m_tableHeaders.find(name);
        if (kept != m_tableHeaders.end()) {
            writeKeptTable(name, kept->second);
        } else {
            writeStandardTable(name);
        }
    };
    standard("VPORT");
    standard("LTYPE");
    writeDbTable("LAYER", m_roots.layerTable);
    writeDbTable("STYLE", m_roots.textStyleTable);
    standard("VIEW");
    standard("UCS");
    writeDbTable("APPID", m_roots.regAppTable);
    standard("DIMSTYLE");
    writeDbTable("BLOCK_RECORD", m_roots.blockTable);
    endSection();
}

bool Writer::writeObject(AcDbObjectId id) {
    ReadGuard guard;
    Acad::ErrorStatus es = acdbOpenAcDbObject(guard.obj, id, AcDb::kForRead);
    if (es != Acad::eOk) {
        fail("cannot open the object with handle " + id.handle().text() + " (" +
             std::to_string(es) + ")");
        return false;
    }
    // Asked once: isA() goes through the class registry each time.
    const AcRxClass* cls = guard.obj->isA();
    m_lastClass = cls;
    const Kind kind = kindOf(cls);
    const bool proxy = kind == Kind::kProxyObject || kind == Kind::kProxyEntity;
    if (proxy && hasOnlyDwgData(*proxyDataOf(*guard.obj))) {
        return writeAcadProxy(id, *guard.obj, kind);
    }
    const char* dxfName =
        proxy ? proxyDataOf(*guard.obj)->dxfName.c_str() : (cls->dxfName() ? cls->dxfName() : "");
    if (!*dxfName) {
        ++m_report.skipped;
        std::string className =
            proxy ? proxyDataOf(*guard.obj)->className : std::string(cls->name());
        m_report.warnings.push_back("an object of class " + className + " (handle " +
                                    id.handle().text() +
                                    (proxy ? ", its application is not loaded)" : ")") +
                                    " has no DXF form and was not written");
        return true;
    }
    m_out.writeString(0, dxfName);
    es = guard.obj->dxfOut(&m_filer);
    if (es != Acad::eOk) {
        fail(std::string("the ") + dxfName + " with handle " + id.handle().text() +
             " could not be written (" + std::to_string(es) + ")");
        return false;
    }
    if (proxy && !m_inKeptTable) {
        ++m_report.proxies;
    }
    ++m_report.objects;
    return !m_out.failed();
}

bool Writer::writeAcadProxy(AcDbObjectId id, const AcDbObject& obj, Kind kind) {
    // The layout other readers keep: the base object's (or entity's)
    // groups, the proxy subclass with its class number, the class's data
    // (in the form ProxyData.h describes) and no separate id list.
    const cad::ProxyData& data = *proxyDataOf(obj);
    const bool entity = kind == Kind::kProxyEntity;
    m_out.writeString(0, entity ? "ACAD_PROXY_ENTITY" : "ACAD_PROXY_OBJECT");
    Acad::ErrorStatus es =
        entity ? static_cast<const AcDbEntity&>(obj).AcDbEntity::dxfOutFields(&m_filer)
               : obj.AcDbObject::dxfOutFields(&m_filer);
    if (es != Acad::eOk) {
        fail("the proxy with handle " + id.handle().text() + " could not be written (" +
             std::to_string(es) + ")");
        return false;
    }
    m_out.writeString(100, entity ? "AcDbProxyEntity" : "AcDbProxyObject");
    m_out.writeInteger(90, entity ? kProxyEntityClassId : kProxyObjectClassId);
    auto number = m_classNumbers.find(classDxfName(data));
    m_out.writeInteger(91, number != m_classNumbers.end() ? number->second : 0);
    if (entity) {
        m_out.writeInteger(92, 0); // no graphics
    }
    m_out.writeInteger(95, 0);
    m_out.writeInteger(70, 0); // the data is in its native form
    const std::string bytes = encodeDwgItems(data.dwgItems);
    m_out.writeInteger(93, static_cast<std::int64_t>(bytes.size()) * 8);
    static const char* const kHex = "0123456789ABCDEF";
    for (std::size_t at = 0; at < bytes.size(); at += 127) {
        std::string hex;
        for (std::size_t i = at; i < std::min(bytes.size(), at + 127); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            hex.push_back(kHex[b >> 4]);
            hex.push_back(kHex[b & 15]);
        }
        m_out.writeRaw(310, hex);
    }
    m_out.writeInteger(94, 0);
    resbuf* xdata = obj.xData();
    for (resbuf* rb = xdata; rb; rb = rb->rbnext) {
        m_filer.writeItem(*rb);
    }
    acutRelRb(xdata);
    ++m_report.proxies;
    ++m_report.objects;
    return m_filer.filerStatus() == Acad::eOk && !m_out.failed();
}

bool Writer::writeEntity(AcDbObjectId id, bool paperSpace) {
    if (!writeObject(id)) {
        return false;
    }
    // The class writeObject found for this id.
    const AcRxClass* cls = m_lastClass;
    if (!cls ||
        std::find(m_ownerClasses.begin(), m_ownerClasses.end(), cls) == m_ownerClasses.end()) {
        return true;
    }
    auto child = std::lower_bound(m_children.begin(), m_children.end(),
                                  std::pair{id, AcDbObjectId()}, ownerBefore);
    if (child == m_children.end() || child->first != id) {
        return true;
    }
    for (; child != m_children.end() && child->first == id; ++child) {
        if (!writeEntity(child->second, paperSpace)) {
            return false;
        }
    }
    // The owner was written just above; should it not open now, the SEQEND
    // still closes the run, on layer "0".
    AcDbEntity* owner = nullptr;
    if (acdbOpenObject(owner, id, AcDb::kForRead) != Acad::eOk)
        owner = nullptr;
    ReadGuard guard{owner};
    m_out.writeString(0, "SEQEND");
    m_out.writeHandle(5, newHandle());
    m_out.writeHandle(330, id.handle().value());
    m_out.writeString(100, "AcDbEntity");
    if (paperSpace) {
        m_out.writeInteger(67, 1);
    }
    char* layer = owner ? owner->layer() : nullptr;
    m_out.writeString(8, layer ? layer : "0");
    if (layer) {
        acutDelString(layer);
    }
    return true;
}

void Writer::blocks() {
    beginSection("BLOCKS");
    for (AcDbObjectId recId : m_blockRecords) {
        AcDbBlockTableRecord* btr = nullptr;
        if (acdbOpenObject(btr, recId, AcDb::kForRead) != Acad::eOk) {
            fail("cannot open the block record with handle " + recId.handle().text());
            return;
        }
        ReadGuard guard{btr};
        const bool paper = recId == m_db.paperSpaceId();
        const bool layout = recId == m_db.modelSpaceId() || paper;
        const std::string& name = btr->nameRef();
        m_out.writeString(0, "BLOCK");
        m_out.writeHandle(5, newHandle());
        m_out.writeHandle(330, recId.handle().value());
        m_out.writeString(100, "AcDbEntity");
        if (paper) {
            m_out.writeInteger(67, 1);
        }
        m_out.writeString(8, "0");
        m_out.writeString(100, "AcDbBlockBegin");
        m_out.writeString(2, name);
        int flags = (!name.empty() && name[0] == '*' && !layout ? 1 : 0) |
                    (!layout && btr->hasAttributeDefinitions() ? 2 : 0);
        m_out.writeInteger(70, flags);
        AcGePoint3d origin = btr->origin();
        m_out.writePoint(10, origin.x, origin.y, origin.z);
        m_out.writeString(3, name);
        m_out.writeString(1, "");
        if (!layout) {
            for (AcDbObjectId ent : btr->entityIds()) {
                if (!ent.isErased() && !writeEntity(ent, false)) {
                    return;
                }
            }
        }
        m_out.writeString(0, "ENDBLK");
        m_out.writeHandle(5, newHandle());
        m_out.writeHandle(330, recId.handle().value());
        m_out.writeString(100, "AcDbEntity");
        if (paper) {
            m_out.writeInteger(67, 1);
        }
        m_out.writeString(8, "0");
        m_out.writeString(100, "AcDbBlockEnd");
    }
    endSection();
}

void Writer::entities() {
    beginSection("ENTITIES");
    // Looked up once: the lookup walks the block table.
    const AcDbObjectId paperId = m_db.paperSpaceId();
    for (AcDbObjectId space : {m_db.modelSpaceId(), paperId}) {
        const auto* btr = AcDbBlockTableRecord::cast(DbInternals::peek(space));
        if (!btr) {
            continue;
        }
        const auto& ids = btr->entityIds();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i + 4 < ids.size())
                prefetchObject(ids[i + 4]);
            if (!ids[i].isErased() && !writeEntity(ids[i], space == paperId)) {
                return;
            }
        }
    }
    endSection();
}

void Writer::objects() {
    beginSection("OBJECTS");
    for (AcDbObjectId id : m_objects) {
        if (!writeObject(id)) {
            return;
        }
    }
    endSection();
}

DxfReport Writer::run() {
    CodePage codePage;
    const char* name = m_db.dwgcodepage();
    if (name && *name && !CodePage::fromName(name, codePage)) {
        m_report.warnings.push_back(std::string("the code page ") + name +
                                    " is not supported; texts were written as ANSI_1252");
    }
    m_out.setCodePage(codePage);
    plan();
    header();
    classes();
    tables();
    if (!m_failed) {
        blocks();
    }
    if (!m_failed) {
        entities();
    }
    if (!m_failed) {
        objects();
    }
    if (!m_failed) {
        m_out.writeString(0, "EOF");
    }
    if (!m_failed && m_nextHandle > m_finalSeed) {
        fail("internal error: more handles were made for the framing than planned");
    }
    m_report.ok = !m_failed;
    return m_report;
}

} // namespace

DxfReport writeDxfText(const AcDbDatabase& db, std::string& out) {
    TagWriter writer;
    DxfReport report = Writer(db, writer).run();
    out = writer.takeBuffer();
    return report;
}

DxfReport writeDxf(const AcDbDatabase& db, const std::filesystem::path& path, DxfBackup backup) {
    base::AtomicFile file(path);
    DxfReport report;
    auto failure = [&] {
        report.ok = false;
        report.message = file.reason();
        return report;
    };
    if (!file.ok())
        return failure();
    if (backup == DxfBackup::Keep) {
        std::filesystem::path kept = file.target();
        kept += ".bak";
        file.setBackup(kept);
    }
    TagWriter writer(CodePage(), [&](std::string_view bytes) { return file.write(bytes); });
    report = Writer(db, writer).run();
    // A write the disk refused stops the writer with a message of its own;
    // the file holds the system's reason ("No space left on device").
    if (!report.ok && file.ok())
        return report;
    if (!file.ok() || !writer.finish() || file.commit())
        return failure();
    return report;
}

} // namespace cad::dxf
