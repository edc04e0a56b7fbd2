// Reading a DXF file into an empty database.
//
// Sections are read in the order they come; HEADER values are applied at the
// end, when the records they name (CLAYER, TEXTSTYLE) exist. Every object is
// added under the handle the file gives it, and every handle a group refers
// to becomes an id at once (a forward reference until its object comes), so
// references resolve whatever the order of the file. Containers learn their
// members when they are complete: the records of each table at the end of
// TABLES (entities look layers up by name), the entities of each block and
// the attributes of each reference at the end of the file.
//
// What is kept: everything. The LAYER, STYLE, APPID and BLOCK_RECORD tables,
// the blocks, the entities and the objects become the database's own; the
// tables the database does not model (VPORT, LTYPE, VIEW, UCS, DIMSTYLE),
// their records, and entities and objects of classes not registered here
// become proxies holding their groups (a table as a proxy of DXF name
// "TABLE" and class name the table's, its records owned by it).
#include "platform/cad/dxf/Dxf.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/AcDbRegAppTable.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/HeaderVariables.h"
#include "platform/cad/db/MemoryDwgFiler.h"
#include "platform/cad/db/NoCaseLess.h"
#include "platform/cad/db/ProxyRevival.h"
#include "platform/cad/db/SymbolNames.h"
#include "platform/cad/db/XDataBuilder.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbVertex.h"
#include "platform/cad/dxf/ActiveViewport.h"
#include "platform/cad/dxf/DxfInputFiler.h"
#include "platform/cad/dxf/MappedFile.h"
#include "platform/cad/dxf/ProxyData.h"
#include "platform/cad/dxf/SubclassMarkers.h"
#include "platform/cad/dxf/TagReader.h"
#include "platform/cad/dxf/TagValue.h"
#include "platform/cad/rx/AcRxClass.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace cad::dxf {

namespace {

/// A class of the CLASSES section.
struct FileClass {
    std::string className;
    std::string appName;
    int proxyFlags = 0;
};

/// A header variable as the file gave it, applied after everything is read.
struct HeaderValue {
    const cad::HeaderVariableInfo* info = nullptr;
    std::uint32_t line = 0;
    double xyz[3] = {0.0, 0.0, 0.0};
    std::int64_t integer = 0;
    std::string text;
};

enum class Place { kTable, kBlock, kEntities, kObjects };

/// Handles above this leave too little room for the objects a drawing
/// gains while it is edited: a file whose handles reach it is refused
/// (a seed up there is ignored), and provisional handles live above it.
constexpr std::uint64_t kLastUsableHandle = 0xFFFFFFFF00000000ull;
constexpr std::uint64_t kProvisionalHandles = kLastUsableHandle + 1;
/// The notes of dropped groups kept in the report; the rest are counted.
constexpr std::size_t kMaxFilerNotes = 20;

class Reader {
public:
    Reader(std::string_view text, AcDbDatabase& db) : m_db(db), m_tags(text), m_filer(m_tags, db) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    DxfReport run();

    /// Called now and then with the number of bytes read so far; everything
    /// kept has been copied out of them (the mapped file releases them).
    void setProgress(std::function<void(std::size_t)> progress) {
        m_progress = std::move(progress);
    }

private:
    void progress() {
        if (m_progress && m_tags.offset() >= m_nextProgress) {
            // Keep a margin: the tag pushed back last still points here.
            m_progress(m_tags.offset() > kProgressStep ? m_tags.offset() - kProgressStep : 0);
            m_nextProgress = m_tags.offset() + kProgressStep;
        }
    }
    static constexpr std::size_t kProgressStep = 4 << 20;
    std::function<void(std::size_t)> m_progress;
    std::size_t m_nextProgress = 0;

    bool fail(std::uint32_t line, std::string message) {
        m_tags.fail(line, std::move(message));
        return false;
    }
    bool failFound(const Tag& tag, const std::string& expected) {
        return fail(tag.line, "expected " + expected + ", found " + std::to_string(tag.code) + " " +
                                  quoteForMessage(tag.value));
    }
    /// The next tag, or false with "found the end of the file" when there is
    /// none (and the reader did not fail already).
    bool next(Tag& tag, const char* expected) {
        if (m_tags.next(tag)) {
            return true;
        }
        if (!m_tags.failed()) {
            fail(m_tags.line(),
                 std::string("expected ") + expected + ", found the end of the file");
        }
        return false;
    }
    /// The same word, its first letter looked at before the rest: the
    /// names compared with every 0 group mostly differ there, and a call of
    /// memcmp per name cost as much as a group.
    static bool sameWord(std::string_view a, std::string_view b) {
        return a.size() == b.size() && (a.empty() || a.front() == b.front()) && a == b;
    }
    bool isZero(const Tag& tag, std::string_view value) const {
        return tag.code == 0 && sameWord(trimBlanks(tag.value), value);
    }
    /// A 0 group that frames sections and tables, never an object's name.
    bool isSectionWord(const Tag& tag) const {
        std::string_view v = trimBlanks(tag.value);
        return tag.code == 0 &&
               (sameWord(v, "SECTION") || sameWord(v, "ENDSEC") || sameWord(v, "EOF") ||
                sameWord(v, "TABLE") || sameWord(v, "ENDTAB") || sameWord(v, "BLOCK") ||
                sameWord(v, "ENDBLK"));
    }
    /// Skips groups up to the next 0 group (left unread).
    bool skipToZero();

    /// Old dxflib writes some variables after the HEADER's ENDSEC: those
    /// run up to the next 0 group.
    enum class HeaderPlace { kInSection, kAfterSection };
    bool header(HeaderPlace place = HeaderPlace::kInSection);
    bool classes();
    bool tables();
    bool table(const Tag& start);
    bool blocks();
    bool entitiesSection();
    /// One entity whose 0 group was just read, of the block `block` (null:
    /// of the ENTITIES section, its space from its owner).
    bool readEntity(const Tag& start, AcDbObjectId block);
    bool objectsSection();
    bool skipSection();

    /// Reads one object whose 0 group (its DXF name) was just read; `id`
    /// receives its id (null when it was not kept).
    bool readObject(const Tag& start, Place place, AcDbObjectId& id);
    /// Reads the object of `start` into `obj`, a new object of the reader's
    /// (deleted on failure), reported as `type`.
    bool readInto(AcDbObject* obj, bool isProxy, const Tag& start, const std::string& type,
                  AcDbObjectId& id, MarkerKind kind = MarkerKind::kNone);
    /// Puts the groups of the object about to be read in the order its
    /// class reads them (subclass markers where older writers leave them
    /// out). True when an entity says it is in paper space.
    bool prepareGroups(std::string_view type, MarkerKind kind);
    std::vector<Tag> m_groups;
    std::string m_currentTable; ///< the table whose records are being read
    /// Tables, layers and the layout blocks a file without them needs (R12
    /// files have no BLOCK_RECORD table; some files have no TABLES).
    void ensureTables();
    AcDbObjectId addRecord(AcDbObjectId tableId, AcDbSymbolTableRecord* record, const char* name);
    /// The block record of a BLOCK that names none: found or made by name.
    AcDbObjectId blockRecordByName(const std::string& name);
    /// A layer an entity names that the table lacks is made (as other hosts
    /// do), so the entity keeps it.
    void ensureLayer(std::string_view name);
    std::unordered_set<std::string, cad::NoCaseHash, cad::NoCaseEqual> m_knownLayers;
    bool m_tablesEnsured = false;
    AcDbObject* createFor(const std::string& name, Place place, bool& isProxy);
    /// For DXF names of more than one class: true when the name is one, with
    /// the class its groups ask for in `cls` (null: kept as a proxy).
    bool flaggedClass(const std::string& name, Place place, const AcRxClass*& cls);
    AcDbObject* createProxy(const std::string& name, Place place);
    /// The class to create for a DXF name in a place; null for a proxy.
    const AcRxClass* classFor(const std::string& name, Place place);
    const AcRxClass* classForUncached(const std::string& name, Place place);
    bool readXData(AcDbObject& obj, AcDbObjectId id);
    bool attach(AcDbObjectId containerId, const std::vector<AcDbObjectId>& members,
                const char* what);
    /// The application is in the APPID table (looked up once per name).
    bool regAppKnown(const std::string& name);
    /// Gives an entity the entities it owns (a block reference its
    /// attributes); false when its class keeps no such list.
    bool attachOwned(AcDbObjectId ownerId, const std::vector<AcDbObjectId>& members);
    void applyHeader();
    void defaultCurrentRecords();
    void giveObjectsTheirOwners();
    /// Entities of files without owner handles that say they are in paper
    /// space (67 1).
    std::unordered_set<AcDbObjectId> m_paperSpaceEntities;
    /// Model or paper space, for the entities that name no block of their
    /// own (R12 files): looked up by name once instead of for every such
    /// entity, and again after anything that may add or rename a block
    /// record or change the roots (forgetLayouts).
    AcDbObjectId layoutSpace(bool paper) {
        if (!m_layoutsKnown) {
            m_modelSpace = m_db.modelSpaceId();
            m_paperSpace = m_db.paperSpaceId();
            m_layoutsKnown = true;
        }
        return paper ? m_paperSpace : m_modelSpace;
    }
    void forgetLayouts() { m_layoutsKnown = false; }
    bool m_layoutsKnown = false;
    AcDbObjectId m_modelSpace;
    AcDbObjectId m_paperSpace;
    void warn(std::string text) { m_report.warnings.push_back(std::move(text)); }

    AcDbDatabase& m_db;
    TagReader m_tags;
    DxfInputFiler m_filer;
    DxfReport m_report;

    std::map<std::string, FileClass> m_classes; ///< by DXF name
    std::vector<std::string> m_classOrder;      ///< DXF names in file order
    /// A proxy read from ACAD_PROXY_OBJECT/ENTITY whose data is in native
    /// form becomes the proxy of its own class again.
    void takeNativeProxyData(AcDbObject& obj);
    std::unordered_map<std::string, bool> m_regApps;
    std::string m_lastApp; ///< the application of the last xdata read
    bool m_lastAppKnown = false;
    std::unordered_map<std::string, const AcRxClass*> m_classCache; ///< by DXF name and place
    /// The classes of the last names asked for, looked at before the map:
    /// a drawing has a handful of entity types, one after another.
    struct RecentClass {
        std::string name;
        Place place = Place::kEntities;
        const AcRxClass* cls = nullptr;
    };
    RecentClass m_recentClasses[8];
    std::size_t m_nextRecent = 0;
    cad::XDataBuilder m_xdata; ///< the current object's xdata, kept from object to object
    std::vector<HeaderValue> m_header;
    /// The view of the first *ACTIVE viewport record; it wins over
    /// $VIEWCTR/$VIEWSIZE, which writers do not always keep up to date.
    std::optional<ActiveView> m_activeView;
    std::uint64_t m_fileSeed = 0;
    DbInternals::RootIds m_roots;
    std::vector<std::pair<AcDbObjectId, std::vector<AcDbObjectId>>> m_tableRecords;
    std::unordered_map<AcDbObjectId, std::vector<AcDbObjectId>> m_blockEntities; ///< by record
    std::vector<AcDbObjectId> m_blockOrder;
    /// The members of the block the last entity went to (entities come in
    /// runs of one block).
    AcDbObjectId m_lastOwner;
    std::vector<AcDbObjectId>* m_lastMembers = nullptr;
    std::map<std::string, std::size_t> m_proxyKinds; ///< proxies by DXF name
    /// The entity whose attributes or vertices are being read, and their
    /// DXF name.
    AcDbObjectId m_sequenceOwner;
    std::string_view m_sequenceChild;
    /// The entities owned by entities (attributes, vertices), in file
    /// order, as runs of one owner: they follow their owner, so a map by
    /// owner (a node and a list per block reference) is not needed while
    /// reading; an owner given members in more than one run is rare.
    struct OwnedRun {
        AcDbObjectId owner;
        std::size_t first = 0; ///< in m_ownedMembers
        std::size_t count = 0;
        /// The block the members were read in; null for the ENTITIES section.
        AcDbObjectId readIn;
    };
    std::vector<OwnedRun> m_ownedRuns;
    std::vector<AcDbObjectId> m_ownedMembers;
    void addOwned(AcDbObjectId owner, AcDbObjectId member, AcDbObjectId readIn) {
        if (m_ownedRuns.empty() || m_ownedRuns.back().owner != owner ||
            m_ownedRuns.back().readIn != readIn) {
            m_ownedRuns.push_back({owner, m_ownedMembers.size(), 0, readIn});
        }
        m_ownedMembers.push_back(member);
        ++m_ownedRuns.back().count;
    }
    /// Gives every owner its members, the runs of one owner joined in order.
    void attachOwnedRuns();
    /// The members an owner did not take, in runs [firstRun, endRun).
    void keepRefusedMembers(AcDbObjectId owner, std::size_t firstRun, std::size_t endRun);
    /// Objects that came without a handle of their own (R12 files, an empty
    /// 5, a handle another object has): added at once under provisional
    /// handles from kProvisionalHandles up, and given real ones when every
    /// handle of the file is known, so they cannot take one that a later
    /// object carries.
    std::vector<AcDbObjectId> m_provisional;
    Acad::ErrorStatus addProvisional(AcDbObject* obj, AcDbObjectId& id) {
        Acad::ErrorStatus es = DbInternals::addObjectWithHandle(
            m_db, obj, AcDbHandle(kProvisionalHandles + m_provisional.size()), id);
        if (es == Acad::eOk) {
            m_provisional.push_back(id);
        }
        return es;
    }
    /// Gives the provisional objects their handles; false (the reader
    /// stopped) when the file's handles leave no room for them.
    bool renumberProvisional();
    /// The records of the modelled tables renamed where their names break
    /// the rules (empty, repeated, characters names may not hold).
    void repairRecordNames();
    /// The line each table record began on, for the notes about its name.
    std::unordered_map<AcDbObjectId, std::uint32_t> m_recordLines;
    /// Room in the database for the objects the file will bring, from its
    /// $HANDSEED (the handles it gave out) when that is believable for its
    /// size, else from its size; before the first section of objects.
    void reserveObjects() {
        m_reserved = true;
        // Even a bare LINE takes over a hundred bytes; a seed above a
        // handle per 32 bytes is some other writer's numbering.
        const std::size_t bySize = m_tags.size() / 128;
        const bool seedBelievable = m_fileSeed != 0 && m_fileSeed <= m_tags.size() / 32;
        DbInternals::reserveObjects(m_db,
                                    seedBelievable ? static_cast<std::size_t>(m_fileSeed) : bySize);
    }
    bool m_reserved = false;
    /// Set when a proxy is made, cleared when readInto has added it to
    /// m_proxies.
    bool m_proxyPending = false;
    std::vector<AcDbObjectId> m_proxies;
    /// The dictionaries read, whose entries may lack their owner.
    std::vector<AcDbObjectId> m_dictionaries;
    /// Notes of the groups the filer dropped, and how many beyond them.
    void takeFilerNotes();
    std::size_t m_filerNotes = 0;
};

bool Reader::skipToZero() {
    Tag tag;
    while (m_tags.next(tag)) {
        if (tag.code == 0) {
            m_tags.pushBack();
            return true;
        }
    }
    return !m_tags.failed();
}

bool Reader::skipSection() {
    Tag tag;
    while (next(tag, "0 ENDSEC")) {
        if (isZero(tag, "ENDSEC")) {
            return true;
        }
    }
    return false;
}

bool Reader::header(HeaderPlace place) {
    Tag tag;
    if (!next(tag, "a header variable (9) or 0 ENDSEC")) {
        return false;
    }
    while (true) {
        if (place == HeaderPlace::kAfterSection && tag.code == 0) {
            // Older dxflib writers end the HEADER after $HANDSEED, write the
            // rest of the variables and end the section a second time.
            if (!isZero(tag, "ENDSEC")) {
                m_tags.pushBack();
            }
            return true;
        }
        if (isZero(tag, "ENDSEC")) {
            return true;
        }
        if (tag.code != 9) {
            return failFound(tag, "a header variable (9) or 0 ENDSEC");
        }
        std::string name(trimBlanks(tag.value));
        HeaderValue value;
        value.line = tag.line;
        value.info = cad::findHeaderVariable(name.c_str());
        bool isCodePage = name == "$DWGCODEPAGE";
        bool isVersion = name == "$ACADVER";
        bool isSeed = name == "$HANDSEED";
        bool first = true;
        while (true) {
            if (!next(tag, "a header value or 0 ENDSEC")) {
                return false;
            }
            if (tag.code == 9 || tag.code == 0) {
                break;
            }
            if (isSeed && tag.code == 5) {
                if (!parseHandle(tag.value, m_fileSeed)) {
                    // A seed that does not read is as bad as a low one: the
                    // seed is raised above the largest handle at the end.
                    warn("line " + std::to_string(tag.line) + ": $HANDSEED " +
                         quoteForMessage(tag.value) + " is not a handle; ignored");
                    m_fileSeed = 0;
                }
                continue;
            }
            if (isCodePage && first) {
                CodePage page;
                if (CodePage::fromName(trimBlanks(tag.value), page)) {
                    if (!m_filer.codePage().isUtf8()) {
                        m_filer.setCodePage(page);
                    }
                } else {
                    warn("the code page " + std::string(trimBlanks(tag.value)) +
                         " is not supported; texts were read as ANSI_1252");
                }
            }
            if (isVersion && first) {
                // From AutoCAD 2007 (AC1021) on, DXF texts are UTF-8 whatever
                // $DWGCODEPAGE says.
                if (trimBlanks(tag.value) >= std::string_view("AC1021")) {
                    m_filer.setCodePage(CodePage::utf8());
                }
            }
            first = false;
            if (!value.info) {
                continue;
            }
            const int base = value.info->groupCode;
            const int type = value.info->resultType;
            if (type == RTPOINT || type == RT3DPOINT) {
                int axis = tag.code == base        ? 0
                           : tag.code == base + 10 ? 1
                           : tag.code == base + 20 ? 2
                                                   : -1;
                if (axis < 0) {
                    continue;
                }
                if (!parseReal(tag.value, value.xyz[axis])) {
                    return failFound(tag, "a real number for " + name);
                }
            } else if (type == RTREAL) {
                if (!parseReal(tag.value, value.xyz[0])) {
                    return failFound(tag, "a real number for " + name);
                }
            } else if (type == RTSHORT || type == RTLONG) {
                if (!parseInteger(tag.value, value.integer)) {
                    return failFound(tag, "an integer for " + name);
                }
            } else {
                value.text = std::string(m_filer.text(tag.value));
            }
        }
        if (value.info && !isSeed) {
            m_header.push_back(std::move(value));
        }
    }
}

bool Reader::classes() {
    Tag tag;
    if (!next(tag, "0 CLASS or 0 ENDSEC")) {
        return false;
    }
    while (!isZero(tag, "ENDSEC")) {
        if (!isZero(tag, "CLASS")) {
            return failFound(tag, "0 CLASS or 0 ENDSEC");
        }
        std::string dxfName;
        FileClass cls;
        while (next(tag, "the groups of a CLASS")) {
            if (tag.code == 0) {
                break;
            }
            std::int64_t v = 0;
            switch (tag.code) {
            case 1:
                dxfName = std::string(trimBlanks(tag.value));
                break;
            case 2:
                cls.className = std::string(trimBlanks(tag.value));
                break;
            case 3:
                cls.appName = std::string(m_filer.text(tag.value));
                break;
            case 90:
                if (!parseInteger(tag.value, v)) {
                    return failFound(tag, "the proxy flags (an integer)");
                }
                cls.proxyFlags = static_cast<int>(v);
                break;
            default:
                break;
            }
        }
        if (m_tags.failed()) {
            return false;
        }
        if (!dxfName.empty()) {
            m_classes[dxfName] = std::move(cls);
            m_classOrder.push_back(dxfName);
        }
    }
    return true;
}

const AcRxClass* Reader::classFor(const std::string& name, Place place) {
    for (const RecentClass& recent : m_recentClasses) {
        if (recent.place == place && recent.name == name && !recent.name.empty()) {
            return recent.cls;
        }
    }
    RecentClass& recent = m_recentClasses[m_nextRecent++ % std::size(m_recentClasses)];
    recent.name = name;
    recent.place = place;
    recent.cls = classForUncached(name, place);
    return recent.cls;
}

const AcRxClass* Reader::classForUncached(const std::string& name, Place place) {
    // Asked once per DXF name and place: the class system looks classes up
    // by name, which costs more than reading a small entity.
    std::string key = name;
    key.push_back(static_cast<char>('0' + static_cast<int>(place)));
    auto cached = m_classCache.find(key);
    if (cached != m_classCache.end()) {
        return cached->second;
    }
    const AcRxClass* cls = nullptr;
    auto known = m_classes.find(name);
    if (known != m_classes.end()) {
        cls = cad::rx::findClass(known->second.className.c_str());
    }
    if (!cls) {
        cls = cad::rx::findClassByDxfName(name.c_str());
    }
    if (cls &&
        (!cls->isDerivedFrom(AcDbObject::desc()) || cls->isDerivedFrom(AcDbProxyObject::desc()) ||
         cls->isDerivedFrom(AcDbProxyEntity::desc()) || !cls->constructor())) {
        cls = nullptr;
    }
    if (cls && place != Place::kTable) {
        // An entity where only objects belong (or the reverse) is not
        // created as what it claims: it is kept as a proxy of its place.
        bool entityClass = cls->isDerivedFrom(AcDbEntity::desc());
        bool entityPlace = place == Place::kBlock || place == Place::kEntities;
        if (entityClass != entityPlace) {
            cls = nullptr;
        }
    }
    m_classCache.emplace(std::move(key), cls);
    return cls;
}

AcDbObject* Reader::createFor(const std::string& name, Place place, bool& isProxy) {
    isProxy = false;
    const AcRxClass* cls = nullptr;
    if (!flaggedClass(name, place, cls))
        cls = classFor(name, place);
    if (cls) {
        if (AcRxObject* made = cls->create()) {
            // The factory of an object class makes an object of it.
            return static_cast<AcDbObject*>(made);
        }
    }
    isProxy = true;
    return createProxy(name, place);
}

AcDbObject* Reader::createProxy(const std::string& name, Place place) {
    auto known = m_classes.find(name);
    cad::ProxyData* data = nullptr;
    AcDbObject* proxy = nullptr;
    if (place == Place::kBlock || place == Place::kEntities) {
        auto* p = new AcDbProxyEntity();
        m_proxyPending = true;
        data = &p->proxyData();
        proxy = p;
    } else {
        auto* p = new AcDbProxyObject();
        m_proxyPending = true;
        data = &p->proxyData();
        proxy = p;
    }
    data->dxfName = name;
    if (known != m_classes.end()) {
        data->className = known->second.className;
        data->appName = known->second.appName;
        data->proxyFlags = known->second.proxyFlags;
    } else {
        // A name without a CLASSES record is an entity or object type of the
        // format itself (ELLIPSE, HATCH, ...) that this host does not model,
        // not a plug-in class with restrictions: the user may erase it and
        // change its layer, colour and linetype. Moving it would need its
        // geometry, which a proxy does not understand.
        data->className = name;
        data->proxyFlags = AcRxClass::kEraseAllowed | AcRxClass::kColorChangeAllowed |
                           AcRxClass::kLayerChangeAllowed | AcRxClass::kLinetypeChangeAllowed;
    }
    return proxy;
}

bool Reader::flaggedClass(const std::string& name, Place place, const AcRxClass*& cls) {
    // POLYLINE and VERTEX each name two classes; the entity's own 70 flags
    // say which: 8 a 3D polyline, 32 a vertex of one. Meshes and polyface
    // meshes (16, 64) are not modelled and stay proxies.
    if ((!sameWord(name, "POLYLINE") && !sameWord(name, "VERTEX")) ||
        (place != Place::kEntities && place != Place::kBlock))
        return false;
    TagReader probe = m_tags;
    Tag tag;
    long flags = 0;
    while (probe.next(tag) && tag.code != 0) {
        if (tag.code == 70) {
            flags = std::strtol(std::string(trimBlanks(tag.value)).c_str(), nullptr, 10);
            break;
        }
    }
    const char* className = nullptr;
    if (name == "POLYLINE")
        className = (flags & (16 | 64)) != 0 ? nullptr
                    : (flags & 8) != 0       ? "AcDb3dPolyline"
                                             : "AcDb2dPolyline";
    else
        className = (flags & (64 | 128)) != 0 ? nullptr
                    : (flags & 32) != 0       ? "AcDb3dPolylineVertex"
                                              : "AcDb2dVertex";
    cls = className ? cad::rx::findClass(className) : nullptr;
    return true;
}

bool Reader::regAppKnown(const std::string& name) {
    auto known = m_regApps.find(name);
    if (known != m_regApps.end()) {
        return known->second;
    }
    bool found = false;
    AcDbSymbolTable* table = nullptr;
    if (acdbOpenObject(table, m_roots.regAppTable, AcDb::kForRead) == Acad::eOk) {
        found = table->has(name.c_str());
        table->close();
    }
    m_regApps.emplace(name, found);
    return found;
}

bool Reader::readXData(AcDbObject& obj, AcDbObjectId id) {
    // Whatever the class left of its own data is skipped up to the xdata.
    Tag tag;
    bool found = false;
    while (m_tags.next(tag)) {
        if (tag.code == 0 || tag.code == 1001) {
            m_tags.pushBack();
            found = true;
            break;
        }
    }
    if (m_tags.failed()) {
        return false;
    }
    if (!found || tag.code != 1001) {
        return true;
    }
    m_filer.startObject();
    m_filer.setStopAtExtendedData(false);
    m_xdata.clear();
    bool keep = false; // the current application's section is kept
    resbuf item{};
    while (m_filer.readItem(&item) == Acad::eOk) {
        if (item.restype == 1001) {
            const std::string_view app = item.resval.rstring ? item.resval.rstring : "";
            // Most objects name the application the one before named.
            if (app != m_lastApp || !m_lastAppKnown) {
                m_lastApp.assign(app);
                m_lastAppKnown = regAppKnown(m_lastApp);
            }
            keep = m_lastAppKnown;
            if (!keep) {
                warn("extended data of the unregistered application " + std::string(app) +
                     " on the object with handle " + id.handle().text() + " was not kept");
            }
        }
        if (!keep || item.restype < 1000 || item.restype > 1071) {
            continue;
        }
        m_xdata.add(item);
    }
    m_filer.setStopAtExtendedData(true);
    bool ok = m_filer.filerStatus() == Acad::eOk;
    if (ok && !m_xdata.empty()) {
        Acad::ErrorStatus es = m_xdata.giveTo(obj);
        if (es != Acad::eOk) {
            warn("the extended data of the object with handle " + id.handle().text() +
                 " was not kept (status " + std::to_string(es) + ")");
        }
    }
    return ok;
}

bool Reader::readObject(const Tag& start, Place place, AcDbObjectId& id) {
    std::string type(trimBlanks(start.value));
    bool isProxy = false;
    AcDbObject* obj = createFor(type, place, isProxy);
    const MarkerKind kind = place == Place::kTable     ? MarkerKind::kTableRecord
                            : place == Place::kObjects ? MarkerKind::kNone
                                                       : MarkerKind::kEntity;
    return readInto(obj, isProxy, start, type, id, kind);
}

bool Reader::prepareGroups(std::string_view type, MarkerKind kind) {
    if (kind == MarkerKind::kNone) {
        return false;
    }
    m_groups.clear();
    Tag tag;
    bool in102 = false;
    bool fast = false;
    bool paper = false;
    // Most files have their markers: the head, then a 100 (for an entity
    // "100 AcDbEntity" followed by its common groups). Only those few
    // groups are read ahead and given back.
    while (m_tags.next(tag)) {
        m_groups.push_back(tag);
        if (tag.code == 0) {
            fast = true;
            break;
        }
        if (tag.code == 102) {
            in102 = !in102 && trimBlanks(tag.value) != "}";
            continue;
        }
        if (in102 || isHeadCode(tag.code)) {
            continue;
        }
        if (kind != MarkerKind::kEntity) {
            fast = tag.code == 100;
            break;
        }
        if (tag.code != 100 || trimBlanks(tag.value) != "AcDbEntity") {
            break;
        }
        Tag after;
        if (m_tags.next(after)) {
            m_groups.push_back(after);
            fast = after.code != 100;
            paper = after.code == 67 && trimBlanks(after.value) == "1";
        }
        break;
    }
    if (m_tags.failed()) {
        return false;
    }
    if (fast || m_groups.empty()) {
        m_tags.replay(m_groups);
        return paper;
    }
    Tag end;
    bool haveEnd = false;
    while (m_tags.next(tag)) {
        if (tag.code == 0) {
            end = tag;
            haveEnd = true;
            break;
        }
        m_groups.push_back(tag);
    }
    if (m_tags.failed()) {
        return false;
    }
    std::vector<Tag> groups = withSubclassMarkers(type, m_currentTable, kind, m_groups);
    if (kind == MarkerKind::kEntity) {
        for (const Tag& t : groups) {
            if (t.code == 67 && trimBlanks(t.value) == "1") {
                paper = true;
            } else if (t.code == 8) {
                ensureLayer(m_filer.text(t.value));
            }
        }
    }
    if (haveEnd) {
        groups.push_back(end);
    }
    m_tags.replay(groups);
    return paper;
}

bool Reader::readInto(AcDbObject* obj, bool isProxy, const Tag& start, const std::string& type,
                      AcDbObjectId& id, MarkerKind kind) {
    id = AcDbObjectId::kNull;
    const bool paper = prepareGroups(type, kind);
    Tag tag;
    std::uint64_t handle = 0;
    if (m_tags.next(tag)) {
        // An own handle (5) is the reader's alone: the object's fields skip
        // it, so it is not given back to be parsed again. A 105 (the
        // DIMSTYLE's) is, as its proxy keeps it.
        if (tag.code != 5) {
            m_tags.pushBack();
        }
        // An empty 5 (FreeCAD writes some) is no handle.
        if ((tag.code == 5 || tag.code == 105) && !trimBlanks(tag.value).empty()) {
            if (!parseHandle(tag.value, handle)) {
                delete obj;
                return failFound(tag, "the handle of the " + type + " (hexadecimal)");
            }
        }
    }
    if (m_tags.failed()) {
        delete obj;
        return false;
    }
    if (handle != 0) {
        Acad::ErrorStatus es = DbInternals::addObjectWithHandle(m_db, obj, AcDbHandle(handle), id);
        if (es == Acad::eHandleInUse) {
            // What refers to the handle goes to the first object that has
            // it; this one is kept under a new handle.
            warn("line " + std::to_string(tag.line) + ": the " + type + " has the handle " +
                 AcDbHandle(handle).text() + " of another object; it was given a new one");
        } else if (es != Acad::eOk) {
            delete obj;
            return fail(tag.line, "expected a handle of its own for the " + type + ", found " +
                                      AcDbHandle(handle).text() + ", which cannot be used");
        }
        m_filer.noteHandle(handle);
    }
    if (id.isNull() && addProvisional(obj, id) != Acad::eOk) {
        delete obj;
        return fail(start.line, "internal error: no provisional handle for the " + type);
    }
    m_filer.startObject();
    const TagReader::Mark groupsStart = m_tags.mark();
    Acad::ErrorStatus es = obj->dxfInFields(&m_filer);
    // An entity or object its class cannot read (a dimension of a type the
    // class does not model, groups in an order it does not expect) is kept
    // as a proxy of its groups, written back as it came. Not the first
    // dictionary of the objects: it is the root the drawing is built on.
    const bool rootDictionary = sameWord(type, "DICTIONARY") && m_roots.namedObjects.isNull();
    if (es != Acad::eOk && !m_tags.failed() && !isProxy &&
        (kind == MarkerKind::kEntity || (kind == MarkerKind::kNone && !rootDictionary))) {
        const bool entity = kind == MarkerKind::kEntity;
        AcDbObject* proxy = createProxy(type, entity ? Place::kEntities : Place::kObjects);
        if (DbInternals::replaceObject(id, proxy) == Acad::eOk) {
            warn("line " + std::to_string(start.line) + ": the " + type +
                 " could not be read as one (status " + std::to_string(es) +
                 "); it is kept unchanged as " + (entity ? "an entity" : "an object") +
                 " of a kind this host does not model");
            obj = proxy;
            isProxy = true;
            m_tags.rewind(groupsStart);
            m_filer.startObject();
            es = obj->dxfInFields(&m_filer);
        } else {
            delete proxy;
        }
    }
    if (es != Acad::eOk || m_tags.failed()) {
        if (!m_tags.failed()) {
            fail(m_tags.lastLine() ? m_tags.lastLine() : start.line,
                 "expected the data of a " + type + " (the object of line " +
                     std::to_string(start.line) + "; its class answered status " +
                     std::to_string(es) + ")");
        }
        DbInternals::closeQuietly(*obj);
        return false;
    }
    if (isProxy && (type == "ACAD_PROXY_OBJECT" || type == "ACAD_PROXY_ENTITY")) {
        takeNativeProxyData(*obj);
    }
    bool ok = readXData(*obj, id);
    if (kind != MarkerKind::kEntity && AcDbDictionary::cast(obj)) {
        m_dictionaries.push_back(id);
    }
    if (m_proxyPending) {
        m_proxies.push_back(id);
        m_proxyPending = false;
    }
    DbInternals::closeQuietly(*obj);
    if (paper) {
        m_paperSpaceEntities.insert(id);
    }
    if (m_filer.hasNotes()) {
        takeFilerNotes();
    }
    if (isProxy) {
        ++m_report.proxies;
        ++m_proxyKinds[type];
    }
    ++m_report.objects;
    return ok;
}

void Reader::takeNativeProxyData(AcDbObject& obj) {
    cad::ProxyData* data = nullptr;
    if (auto* p = AcDbProxyObject::cast(&obj)) {
        data = &p->proxyData();
    } else if (auto* p = AcDbProxyEntity::cast(&obj)) {
        data = &p->proxyData();
    }
    if (!data) {
        return;
    }
    std::int64_t classNumber = -1;
    std::int64_t format = -1;
    std::string bytes;
    for (const cad::DxfItem& item : data->dxfItems) {
        if (item.code == 91) {
            classNumber = item.integer;
        } else if (item.code == 70) {
            format = item.integer;
        } else if (item.code == 310) {
            bytes += item.text;
        }
    }
    const std::int64_t index = classNumber - kFirstClassNumber;
    std::vector<cad::DwgItem> items;
    if (format != 0 || index < 0 || index >= static_cast<std::int64_t>(m_classOrder.size()) ||
        !decodeDwgItems(bytes, m_db, items)) {
        return; // another program's proxy: kept as its groups
    }
    const std::string& dxfName = m_classOrder[static_cast<std::size_t>(index)];
    const FileClass& cls = m_classes[dxfName];
    data->className = cls.className;
    data->dxfName = dxfName;
    data->appName = cls.appName;
    data->proxyFlags = cls.proxyFlags;
    data->dwgItems = std::move(items);
    data->hasDwgData = true;
    data->dxfItems.clear();
    data->hasDxfData = false;
}

bool Reader::renumberProvisional() {
    const std::uint64_t largest = m_filer.largestHandleSeen();
    if (largest > kLastUsableHandle) {
        return fail(0, "the handles of the file reach " + AcDbHandle(largest).text() +
                           ", which leaves no room for new objects");
    }
    if (m_provisional.empty()) {
        return true;
    }
    if (DbInternals::renumber(m_db, m_provisional, largest + 1) != Acad::eOk) {
        return fail(0, "internal error: the objects without a handle could not be numbered");
    }
    m_filer.noteHandle(largest + m_provisional.size());
    return true;
}

void Reader::repairRecordNames() {
    forgetLayouts();
    for (const auto& [tableId, records] : m_tableRecords) {
        const auto* table = AcDbSymbolTable::cast(DbInternals::peek(tableId));
        if (!table) {
            continue;
        }
        std::vector<cad::SymbolRecordRepair> repairs =
            cad::checkSymbolTableNames(records, cad::symbolNameRuleOf(*table));
        for (const cad::SymbolRecordRepair& r : repairs) {
            const AcDbObject* record = DbInternals::peek(r.record);
            const char* type = record->isA()->dxfName() ? record->isA()->dxfName() : "record";
            warn("line " + std::to_string(m_recordLines[r.record]) + ": the " + type + " " +
                 quoteForMessage(r.repair.oldName) + " " +
                 cad::describeSymbolNameFault(r.repair.fault) + "; it was renamed " +
                 quoteForMessage(r.repair.newName));
        }
        if (cad::applySymbolNameRepairs(repairs) != Acad::eOk) {
            warn("a record of a table could not be renamed");
        }
    }
    m_recordLines.clear();
}

void Reader::takeFilerNotes() {
    for (std::string& note : m_filer.takeNotes()) {
        if (++m_filerNotes <= kMaxFilerNotes) {
            warn(std::move(note));
        }
    }
}

bool Reader::attach(AcDbObjectId containerId, const std::vector<AcDbObjectId>& members,
                    const char* what) {
    forgetLayouts();
    AcDbObject* container = DbInternals::peek(containerId);
    if (auto* table = AcDbSymbolTable::cast(container)) {
        for (AcDbObjectId member : members) {
            DbInternals::appendRecord(*table, member);
        }
        return true;
    }
    if (auto* block = AcDbBlockTableRecord::cast(container)) {
        for (AcDbObjectId member : members) {
            DbInternals::appendEntity(*block, member);
        }
        return true;
    }
    return fail(0, std::string("internal error: the ") + what + " is not a container");
}

void Reader::attachOwnedRuns() {
    // Runs of one owner become neighbours, in file order among themselves.
    std::stable_sort(m_ownedRuns.begin(), m_ownedRuns.end(),
                     [](const OwnedRun& a, const OwnedRun& b) { return a.owner < b.owner; });
    std::vector<AcDbObjectId> members;
    for (std::size_t i = 0; i < m_ownedRuns.size();) {
        const AcDbObjectId owner = m_ownedRuns[i].owner;
        const std::size_t firstRun = i;
        members.clear();
        for (; i < m_ownedRuns.size() && m_ownedRuns[i].owner == owner; ++i) {
            const auto from =
                m_ownedMembers.begin() + static_cast<std::ptrdiff_t>(m_ownedRuns[i].first);
            members.insert(members.end(), from,
                           from + static_cast<std::ptrdiff_t>(m_ownedRuns[i].count));
        }
        if (!attachOwned(owner, members)) {
            keepRefusedMembers(owner, firstRun, i);
        }
    }
}

void Reader::keepRefusedMembers(AcDbObjectId owner, std::size_t firstRun, std::size_t endRun) {
    // An entity that names as its owner an entity that keeps no members (a
    // line, itself) would be reachable from nowhere and lost at the next
    // save: it goes where it was read instead. Attributes and vertices
    // cannot stand alone in a block and stay with their owner.
    std::size_t kept = 0;
    for (std::size_t run = firstRun; run < endRun; ++run) {
        const OwnedRun& r = m_ownedRuns[run];
        for (std::size_t k = r.first; k < r.first + r.count; ++k) {
            const AcDbObjectId member = m_ownedMembers[k];
            AcDbObject* obj = DbInternals::peek(member);
            if (!obj || AcDbAttribute::cast(obj) || AcDbVertex::cast(obj)) {
                continue;
            }
            AcDbObjectId space = r.readIn;
            if (space.isNull()) {
                space = layoutSpace(m_paperSpaceEntities.count(member) != 0);
            }
            auto* block = AcDbBlockTableRecord::cast(DbInternals::peek(space));
            if (!block) {
                continue;
            }
            DbInternals::setOwnerQuietly(*obj, space);
            DbInternals::appendEntity(*block, member);
            ++kept;
        }
    }
    if (kept > 0) {
        warn(std::to_string(kept) + (kept == 1 ? " entity" : " entities") +
             " named as owner the entity with handle " + owner.handle().text() +
             ", which keeps no entities; kept where read");
    }
}

bool Reader::attachOwned(AcDbObjectId ownerId, const std::vector<AcDbObjectId>& members) {
    // An entity that owns entities files them last in its DWG data: an
    // Int32 count and the ids as hard owners (a block reference its
    // attributes). DXF names no member in the owner, so the owner is filed
    // out through a copy filer, its empty list replaced by the members, and
    // filed back in: its own code takes them. An owner whose data does not
    // end in an empty list keeps its members by their owner ids only.
    AcDbObject* owner = DbInternals::peek(ownerId);
    if (!owner || AcDbProxyEntity::cast(owner)) {
        return false;
    }
    AcDbObject* open = nullptr;
    if (acdbOpenAcDbObject(open, ownerId, AcDb::kForWrite) != Acad::eOk) {
        return false;
    }
    // A block reference (not a class derived from it) without attributes
    // yet takes the list straight; what the round trip below would do.
    if (open->isA() == AcDbBlockReference::desc() &&
        static_cast<AcDbBlockReference*>(open)->attributeIds().empty()) {
        bool taken = DbInternals::setAttributeIds(*static_cast<AcDbBlockReference*>(open),
                                                  members) == Acad::eOk;
        DbInternals::closeQuietly(*open);
        return taken;
    }
    cad::MemoryDwgFiler out(&m_db, AcDb::kCopyFiler);
    bool ok = open->dwgOutFields(&out) == Acad::eOk;
    std::vector<std::uint8_t> bytes = out.buffer();
    const std::uint8_t emptyList[5] = {static_cast<std::uint8_t>(cad::DwgItemType::kInt32), 0, 0, 0,
                                       0};
    ok = ok && bytes.size() >= 5 &&
         std::memcmp(bytes.data() + bytes.size() - 5, emptyList, sizeof emptyList) == 0;
    if (ok) {
        bytes.resize(bytes.size() - 5);
        cad::MemoryDwgFiler tail(&m_db, AcDb::kCopyFiler);
        tail.writeInt32(static_cast<Adesk::Int32>(members.size()));
        for (AcDbObjectId member : members) {
            tail.writeHardOwnershipId(member);
        }
        bytes.insert(bytes.end(), tail.buffer().begin(), tail.buffer().end());
        cad::MemoryDwgFiler in(&m_db, AcDb::kCopyFiler);
        in.setBuffer(std::move(bytes));
        ok = open->dwgInFields(&in) == Acad::eOk;
    }
    DbInternals::closeQuietly(*open);
    return ok;
}

bool Reader::tables() {
    Tag tag;
    while (next(tag, "0 TABLE or 0 ENDSEC")) {
        if (isZero(tag, "ENDSEC")) {
            return true;
        }
        if (!isZero(tag, "TABLE")) {
            return failFound(tag, "0 TABLE or 0 ENDSEC");
        }
        if (!table(tag)) {
            return false;
        }
    }
    return false;
}

bool Reader::table(const Tag& start) {
    Tag tag;
    if (!next(tag, "the table name (2)")) {
        return false;
    }
    if (tag.code != 2) {
        return failFound(tag, "the table name (2)");
    }
    std::string name(trimBlanks(tag.value));
    AcDbObject* tableObj = nullptr;
    AcDbObjectId* root = nullptr;
    if (name == "LAYER") {
        tableObj = new AcDbLayerTable();
        root = &m_roots.layerTable;
    } else if (name == "STYLE") {
        tableObj = new AcDbTextStyleTable();
        root = &m_roots.textStyleTable;
    } else if (name == "APPID") {
        tableObj = new AcDbRegAppTable();
        root = &m_roots.regAppTable;
    } else if (name == "BLOCK_RECORD") {
        tableObj = new AcDbBlockTable();
        root = &m_roots.blockTable;
    }
    if (!tableObj) {
        // A table the database does not model (VPORT, LTYPE, VIEW, UCS,
        // DIMSTYLE): the table and its records are kept as proxies, whose
        // groups the writer gives back in the same table.
        auto* header = new AcDbProxyObject();
        m_proxyPending = true;
        header->proxyData().dxfName = "TABLE";
        header->proxyData().className = name;
        AcDbObjectId headerId;
        m_filer.setQuietRange(true);
        m_currentTable = name;
        bool headOk =
            readInto(header, false, start, "TABLE " + name, headerId, MarkerKind::kTableHead);
        m_filer.setQuietRange(false);
        if (!headOk) {
            return false;
        }
        while (next(tag, "a table record or 0 ENDTAB")) {
            if (isZero(tag, "ENDTAB")) {
                return true;
            }
            if (tag.code != 0 || isSectionWord(tag)) {
                return failFound(tag, "a table record or 0 ENDTAB");
            }
            // The type outlives the record: readInto deletes a record it
            // cannot read and then names its type in the message.
            const std::string type(trimBlanks(tag.value));
            auto* record = new AcDbProxyObject();
            m_proxyPending = true;
            record->proxyData().dxfName = type;
            record->proxyData().className = type;
            AcDbObjectId recordId;
            if (!readInto(record, false, tag, type, recordId, MarkerKind::kTableRecord)) {
                return false;
            }
            ++m_report.tableRecordsKept;
            if (!m_activeView && name == "VPORT") {
                if (const auto* kept = AcDbProxyObject::cast(DbInternals::peek(recordId)))
                    m_activeView = activeViewOf(kept->proxyData().dxfItems);
            }
            // Records name their table in 330; one that does not is
            // given to the table it stands in.
            if (DbInternals::peek(recordId)->ownerId() != headerId) {
                DbInternals::setOwnerQuietly(*DbInternals::peek(recordId), headerId);
            }
        }
        return false;
    }
    if (!root->isNull()) {
        delete tableObj;
        return fail(start.line, "expected one " + name + " table, found a second one");
    }
    // The table object itself: handle, owner, its own groups.
    m_currentTable = name;
    prepareGroups("TABLE", MarkerKind::kTableHead);
    std::uint64_t handle = 0;
    if (m_tags.next(tag)) {
        m_tags.pushBack();
        if (tag.code == 5 && !trimBlanks(tag.value).empty() && !parseHandle(tag.value, handle)) {
            delete tableObj;
            return failFound(tag, "the handle of the " + name + " table");
        }
    }
    AcDbObjectId tableId;
    Acad::ErrorStatus es =
        handle ? DbInternals::addObjectWithHandle(m_db, tableObj, AcDbHandle(handle), tableId)
               : addProvisional(tableObj, tableId);
    if (es != Acad::eOk) {
        delete tableObj;
        return fail(start.line, "expected a handle of its own for the " + name + " table");
    }
    m_filer.noteHandle(handle);
    m_filer.startObject();
    // The entry count is a hint (ezdxf writes counts past 16 bits).
    m_filer.setQuietRange(true);
    es = tableObj->dxfInFields(&m_filer);
    m_filer.setQuietRange(false);
    bool ok = es == Acad::eOk && !m_tags.failed() && readXData(*tableObj, tableId);
    DbInternals::closeQuietly(*tableObj);
    if (!ok) {
        return m_tags.failed() ? false
                               : fail(start.line, "expected the data of the " + name + " table");
    }
    *root = tableId;
    std::vector<AcDbObjectId> records;
    while (next(tag, "a table record or 0 ENDTAB")) {
        if (isZero(tag, "ENDTAB")) {
            m_tableRecords.emplace_back(tableId, std::move(records));
            if (name == "BLOCK_RECORD") {
                m_blockOrder = m_tableRecords.back().second;
            }
            return true;
        }
        if (tag.code != 0 || isSectionWord(tag)) {
            return failFound(tag, "a table record or 0 ENDTAB");
        }
        AcDbObjectId id;
        const std::uint32_t line = tag.line;
        if (!readObject(tag, Place::kTable, id)) {
            return false;
        }
        if (!id.isNull()) {
            records.push_back(id);
            m_recordLines.emplace(id, line);
        }
    }
    return false;
}

bool Reader::blocks() {
    Tag tag;
    while (next(tag, "0 BLOCK or 0 ENDSEC")) {
        if (isZero(tag, "ENDSEC")) {
            return true;
        }
        if (!isZero(tag, "BLOCK")) {
            return failFound(tag, "0 BLOCK or 0 ENDSEC");
        }
        const std::uint32_t blockLine = tag.line;
        AcDbObjectId recordId;
        std::string name;
        double origin[3] = {0.0, 0.0, 0.0};
        while (next(tag, "the groups of a BLOCK")) {
            if (tag.code == 0) {
                m_tags.pushBack();
                break;
            }
            switch (tag.code) {
            case 5: {
                std::uint64_t h = 0;
                if (trimBlanks(tag.value).empty()) {
                    break;
                }
                if (!parseHandle(tag.value, h)) {
                    return failFound(tag, "the handle of the BLOCK");
                }
                m_filer.noteHandle(h);
                break;
            }
            case 330: {
                // An owner that is not a handle leaves the block to be
                // found by its name.
                std::uint64_t h = 0;
                if (parseHandle(tag.value, h) &&
                    !m_filer.idForHandle(tag.value, tag.line, recordId)) {
                    return false;
                }
                break;
            }
            case 2:
                name = std::string(m_filer.text(tag.value));
                break;
            case 10:
            case 20:
            case 30:
                if (!parseReal(tag.value, origin[tag.code / 10 - 1])) {
                    return failFound(tag, "a real number");
                }
                break;
            default:
                break;
            }
        }
        if (m_tags.failed()) {
            return false;
        }
        const auto* record = AcDbBlockTableRecord::cast(DbInternals::peek(recordId));
        if (!record && !name.empty()) {
            // Files without owner handles name the block only.
            if (const auto* table = AcDbBlockTable::cast(DbInternals::peek(m_roots.blockTable))) {
                for (AcDbObjectId rec : table->recordIds()) {
                    const auto* r = AcDbBlockTableRecord::cast(DbInternals::peek(rec));
                    if (r && r->nameRef() == name) {
                        recordId = rec;
                        record = r;
                    }
                }
            }
        }
        if (!record && !name.empty()) {
            // R12 has no BLOCK_RECORD table: the block makes its record.
            recordId = blockRecordByName(name);
            record = AcDbBlockTableRecord::cast(DbInternals::peek(recordId));
        }
        if (!record) {
            return fail(blockLine, "expected the BLOCK " + quoteForMessage(name) +
                                       " to belong to a BLOCK_RECORD, found none");
        }
        AcDbBlockTableRecord* writable = nullptr;
        if (acdbOpenObject(writable, recordId, AcDb::kForWrite) == Acad::eOk) {
            writable->setOrigin(AcGePoint3d(origin[0], origin[1], origin[2]));
            DbInternals::closeQuietly(*writable);
        }
        while (next(tag, "an entity or 0 ENDBLK")) {
            if (isZero(tag, "ENDBLK")) {
                break;
            }
            if (tag.code != 0 || isSectionWord(tag)) {
                return failFound(tag, "an entity or 0 ENDBLK");
            }
            if (!readEntity(tag, recordId)) {
                return false;
            }
        }
        if (m_tags.failed() || !skipToZero()) {
            return false;
        }
    }
    return false;
}

bool Reader::entitiesSection() {
    Tag tag;
    while (next(tag, "an entity or 0 ENDSEC")) {
        if (isZero(tag, "ENDSEC")) {
            return true;
        }
        if (tag.code != 0 || isSectionWord(tag)) {
            return failFound(tag, "an entity or 0 ENDSEC");
        }
        if (!readEntity(tag, AcDbObjectId::kNull)) {
            return false;
        }
    }
    return false;
}

bool Reader::readEntity(const Tag& start, AcDbObjectId block) {
    progress();
    std::string_view type = trimBlanks(start.value);
    // SEQEND only closes the entities an entity owns (attributes, vertices);
    // the writer makes it again.
    if (sameWord(type, "SEQEND")) {
        m_sequenceOwner = AcDbObjectId::kNull;
        Tag tag;
        if (m_tags.next(tag)) {
            std::uint64_t h = 0;
            if (tag.code == 5 && parseHandle(tag.value, h)) {
                m_filer.noteHandle(h);
            }
            m_tags.pushBack();
        }
        return skipToZero();
    }
    AcDbObjectId id;
    if (!readObject(start, block.isNull() ? Place::kEntities : Place::kBlock, id)) {
        return false;
    }
    if (id.isNull()) {
        return true;
    }
    AcDbObject* obj = DbInternals::peek(id);
    // The attributes of a block reference and the vertices of a polyline
    // follow their owner up to a SEQEND. Writers differ in what they put in
    // their 330 (the owner entity, or the block of the owner), so the order
    // of the file decides.
    if (!m_sequenceOwner.isNull() && sameWord(type, m_sequenceChild)) {
        DbInternals::setOwnerQuietly(*obj, m_sequenceOwner);
        addOwned(m_sequenceOwner, id, block);
        return true;
    }
    m_sequenceOwner = AcDbObjectId::kNull;
    AcDbObjectId owner = obj->ownerId();
    const AcDbObject* ownerObj = DbInternals::peek(owner);
    if (ownerObj && AcDbEntity::cast(ownerObj)) {
        addOwned(owner, id, block);
        return true;
    }
    if (sameWord(type, "INSERT") || sameWord(type, "POLYLINE")) {
        m_sequenceOwner = id;
        m_sequenceChild = sameWord(type, "INSERT") ? "ATTRIB" : "VERTEX";
    }
    if (!block.isNull()) {
        owner = block;
    } else if (!AcDbBlockTableRecord::cast(ownerObj)) {
        // Files without owner handles: model space, or paper space for
        // what is flagged so (67 1).
        const auto* entity = AcDbEntity::cast(obj);
        owner = layoutSpace(entity && m_paperSpaceEntities.count(id) != 0);
    }
    if (obj->ownerId() != owner) {
        DbInternals::setOwnerQuietly(*obj, owner);
    }
    if (owner != m_lastOwner || !m_lastMembers) {
        m_lastOwner = owner;
        m_lastMembers = &m_blockEntities[owner];
    }
    m_lastMembers->push_back(id);
    return true;
}

bool Reader::objectsSection() {
    Tag tag;
    while (next(tag, "an object or 0 ENDSEC")) {
        if (isZero(tag, "ENDSEC")) {
            return true;
        }
        if (tag.code != 0 || isSectionWord(tag)) {
            return failFound(tag, "an object or 0 ENDSEC");
        }
        progress();
        AcDbObjectId id;
        if (!readObject(tag, Place::kObjects, id)) {
            return false;
        }
        // The first dictionary of the section is the root of the drawing.
        if (m_roots.namedObjects.isNull() && !id.isNull() &&
            AcDbDictionary::cast(DbInternals::peek(id))) {
            m_roots.namedObjects = id;
        }
    }
    return false;
}

AcDbObjectId Reader::addRecord(AcDbObjectId tableId, AcDbSymbolTableRecord* record,
                               const char* name) {
    auto* table = AcDbSymbolTable::cast(DbInternals::peek(tableId));
    AcDbObjectId id;
    if (!table || record->setName(name) != Acad::eOk || addProvisional(record, id) != Acad::eOk) {
        delete record;
        return AcDbObjectId::kNull;
    }
    DbInternals::setOwnerQuietly(*record, tableId);
    DbInternals::closeQuietly(*record);
    DbInternals::appendRecord(*table, id);
    forgetLayouts();
    if (tableId == m_roots.blockTable) {
        m_blockOrder.push_back(id);
    }
    return id;
}

void Reader::ensureTables() {
    m_tablesEnsured = true;
    auto ensureTable = [&](AcDbObjectId& root, AcDbObject* made) {
        if (!root.isNull()) {
            delete made;
            return;
        }
        AcDbObjectId id;
        if (addProvisional(made, id) != Acad::eOk) {
            delete made;
            return;
        }
        DbInternals::closeQuietly(*made);
        root = id;
    };
    ensureTable(m_roots.layerTable, new AcDbLayerTable());
    ensureTable(m_roots.textStyleTable, new AcDbTextStyleTable());
    ensureTable(m_roots.regAppTable, new AcDbRegAppTable());
    ensureTable(m_roots.blockTable, new AcDbBlockTable());
    auto has = [](AcDbObjectId tableId, std::string_view name) {
        const auto* table = AcDbSymbolTable::cast(DbInternals::peek(tableId));
        if (!table) {
            return true;
        }
        for (AcDbObjectId id : table->recordIds()) {
            const auto* r = AcDbSymbolTableRecord::cast(DbInternals::peek(id));
            if (r && cad::sameNoCase(r->nameRef(), name)) {
                return true;
            }
        }
        return false;
    };
    if (!has(m_roots.layerTable, "0")) {
        addRecord(m_roots.layerTable, new AcDbLayerTableRecord(), "0");
    }
    if (const auto* styles = AcDbSymbolTable::cast(DbInternals::peek(m_roots.textStyleTable));
        styles && styles->recordIds().empty()) {
        addRecord(m_roots.textStyleTable, new AcDbTextStyleTableRecord(), "Standard");
    }
    if (!has(m_roots.regAppTable, "ACAD")) {
        addRecord(m_roots.regAppTable, new AcDbRegAppTableRecord(), "ACAD");
    }
    for (const char* layout : {"*Model_Space", "*Paper_Space"}) {
        if (!has(m_roots.blockTable, layout)) {
            addRecord(m_roots.blockTable, new AcDbBlockTableRecord(), layout);
        }
    }
    DbInternals::setRootIds(m_db, m_roots);
    forgetLayouts();
}

AcDbObjectId Reader::blockRecordByName(const std::string& name) {
    // R12 names the layouts' blocks $MODEL_SPACE and $PAPER_SPACE.
    std::string wanted = cad::sameNoCase(name, "$MODEL_SPACE")   ? std::string("*Model_Space")
                         : cad::sameNoCase(name, "$PAPER_SPACE") ? std::string("*Paper_Space")
                                                                 : name;
    if (m_roots.blockTable.isNull()) {
        ensureTables();
    }
    const auto* table = AcDbBlockTable::cast(DbInternals::peek(m_roots.blockTable));
    if (!table) {
        return AcDbObjectId::kNull;
    }
    for (AcDbObjectId rec : table->recordIds()) {
        const auto* r = AcDbBlockTableRecord::cast(DbInternals::peek(rec));
        if (r && cad::sameNoCase(r->nameRef(), wanted)) {
            return rec;
        }
    }
    if (cad::checkSymbolName(wanted, cad::SymbolNameRule::kBlock) != cad::SymbolNameFault::kNone) {
        return AcDbObjectId::kNull;
    }
    return addRecord(m_roots.blockTable, new AcDbBlockTableRecord(), wanted.c_str());
}

void Reader::ensureLayer(std::string_view raw) {
    std::string name(trimBlanks(raw));
    if (name.empty() || m_roots.layerTable.isNull()) {
        return;
    }
    if (m_knownLayers.empty()) {
        if (const auto* table = AcDbSymbolTable::cast(DbInternals::peek(m_roots.layerTable))) {
            for (AcDbObjectId id : table->recordIds()) {
                if (const auto* r = AcDbSymbolTableRecord::cast(DbInternals::peek(id))) {
                    m_knownLayers.insert(r->nameRef());
                }
            }
        }
    }
    if (m_knownLayers.count(name) ||
        cad::checkSymbolName(name, cad::SymbolNameRule::kRecord) != cad::SymbolNameFault::kNone) {
        return;
    }
    if (!addRecord(m_roots.layerTable, new AcDbLayerTableRecord(), name.c_str()).isNull()) {
        m_knownLayers.insert(name);
    }
}

void Reader::giveObjectsTheirOwners() {
    // Some writers leave the owner of the objects out (330 0, or no 330):
    // the dictionary that lists an object owns it. The named-objects
    // dictionary alone has no owner.
    // Dictionaries come only from the file: the ones read, in the order of
    // their ids (an entry listed twice goes to the first).
    std::sort(m_dictionaries.begin(), m_dictionaries.end(),
              [](AcDbObjectId a, AcDbObjectId b) { return a.asOldId() < b.asOldId(); });
    for (AcDbObjectId id : m_dictionaries) {
        const auto* dict = AcDbDictionary::cast(DbInternals::peek(id));
        if (!dict) {
            continue;
        }
        for (AcDbDictionaryIterator it(*dict); !it.done(); it.next()) {
            AcDbObject* entry = DbInternals::peek(it.objectId());
            if (entry && entry->ownerId().isNull() && it.objectId() != m_roots.namedObjects &&
                !AcDbEntity::cast(entry)) {
                DbInternals::setOwnerQuietly(*entry, id);
            }
        }
    }
}

void Reader::defaultCurrentRecords() {
    // A drawing always has a current layer and text style: a file that names
    // none (or one it lacks) gets layer "0" and the standard style, or the
    // first of its table.
    auto firstOr = [](AcDbObjectId tableId, const char* preferred) {
        const auto* table = AcDbSymbolTable::cast(DbInternals::peek(tableId));
        if (!table) {
            return AcDbObjectId::kNull;
        }
        AcDbObjectId first;
        for (AcDbObjectId id : table->recordIds()) {
            const auto* record = AcDbSymbolTableRecord::cast(DbInternals::peek(id));
            if (!record || id.isErased()) {
                continue;
            }
            if (cad::sameNoCase(record->nameRef(), preferred)) {
                return id;
            }
            if (first.isNull()) {
                first = id;
            }
        }
        return first;
    };
    if (m_db.clayer().isNull()) {
        AcDbObjectId layer = firstOr(m_roots.layerTable, "0");
        if (!layer.isNull()) {
            (void)m_db.setClayer(layer);
        }
    }
    if (m_db.textstyle().isNull()) {
        AcDbObjectId style = firstOr(m_roots.textStyleTable, "Standard");
        if (!style.isNull()) {
            (void)m_db.setTextstyle(style);
        }
    }
}

void Reader::applyHeader() {
    for (const HeaderValue& value : m_header) {
        resbuf rb{};
        rb.restype = value.info->resultType;
        switch (value.info->resultType) {
        case RTREAL:
            rb.resval.rreal = value.xyz[0];
            break;
        case RTPOINT:
        case RT3DPOINT:
            rb.resval.rpoint[0] = value.xyz[0];
            rb.resval.rpoint[1] = value.xyz[1];
            rb.resval.rpoint[2] = value.xyz[2];
            break;
        case RTSHORT:
            rb.resval.rint = static_cast<short>(value.integer);
            break;
        case RTLONG:
            rb.resval.rlong = static_cast<std::int32_t>(value.integer);
            break;
        default:
            rb.resval.rstring = const_cast<char*>(value.text.c_str());
            break;
        }
        Acad::ErrorStatus es = Acad::eOk;
        if (!std::strcmp(value.info->name, "DWGCODEPAGE")) {
            es = m_db.setDwgcodepage(value.text.c_str());
        } else if (!value.info->writable) {
            continue;
        } else {
            es = cad::setHeaderVariable(m_db, value.info->name, rb);
        }
        if (es != Acad::eOk) {
            warn("line " + std::to_string(value.line) + ": $" + value.info->name +
                 " was not taken (status " + std::to_string(es) + ")");
        }
    }
}

DxfReport Reader::run() {
    bool ok = true;
    Tag tag;
    bool sawEof = false;
    while (ok && m_tags.next(tag)) {
        if (tag.code == 999) {
            continue;
        }
        if (isZero(tag, "EOF")) {
            sawEof = true;
            break;
        }
        if (tag.code == 9) {
            m_tags.pushBack();
            ok = header(HeaderPlace::kAfterSection);
            continue;
        }
        if (!isZero(tag, "SECTION")) {
            ok = failFound(tag, "0 SECTION or 0 EOF");
            break;
        }
        if (!next(tag, "the section name (2)")) {
            ok = false;
            break;
        }
        if (tag.code != 2) {
            ok = failFound(tag, "the section name (2)");
            break;
        }
        std::string_view section = trimBlanks(tag.value);
        // A section may bring block records (BLOCKS names them in R12).
        forgetLayouts();
        if (!m_reserved && section != "HEADER" && section != "CLASSES") {
            reserveObjects();
        }
        if (section == "HEADER") {
            ok = header();
        } else if (section == "CLASSES") {
            ok = classes();
        } else if (section == "TABLES") {
            ok = tables();
            if (ok) {
                repairRecordNames();
                // Entities look their layers and styles up by name while
                // they are read: the tables are complete from here on.
                for (const auto& [tableId, records] : m_tableRecords) {
                    ok = ok && attach(tableId, records, "table");
                }
                m_tableRecords.clear();
                DbInternals::setRootIds(m_db, m_roots);
                forgetLayouts();
                ensureTables();
            }
        } else if (section == "BLOCKS") {
            if (!m_tablesEnsured) {
                ensureTables();
            }
            ok = blocks();
        } else if (section == "ENTITIES") {
            if (!m_tablesEnsured) {
                ensureTables();
            }
            ok = entitiesSection();
        } else if (section == "OBJECTS") {
            ok = objectsSection();
        } else {
            warn("the section " + std::string(section) + " was skipped");
            ok = skipSection();
        }
    }
    if (ok && !m_tags.failed() && !sawEof) {
        fail(m_tags.line(), "expected 0 EOF, found the end of the file");
    }
    if (m_tags.failed()) {
        m_report.message = m_tags.error().text();
        return m_report;
    }
    if (!m_tablesEnsured) {
        ensureTables();
    }
    if (m_roots.blockTable.isNull() || m_db.modelSpaceId().isNull()) {
        m_report.message = "expected a BLOCK_RECORD table with *MODEL_SPACE, found none";
        return m_report;
    }
    for (AcDbObjectId rec : m_blockOrder) {
        auto found = m_blockEntities.find(rec);
        if (found != m_blockEntities.end() && !attach(rec, found->second, "block")) {
            m_report.message = m_tags.error().text();
            return m_report;
        }
    }
    attachOwnedRuns();
    if (!renumberProvisional()) {
        m_report.message = m_tags.error().text();
        return m_report;
    }
    DbInternals::setRootIds(m_db, m_roots);
    forgetLayouts();
    giveObjectsTheirOwners();
    applyHeader();
    if (m_activeView &&
        (m_db.setViewctr(AcGePoint3d(m_activeView->x, m_activeView->y, 0.0)) != Acad::eOk ||
         m_db.setViewsize(m_activeView->height) != Acad::eOk)) {
        warn("the view of the *ACTIVE viewport was not taken");
    }
    defaultCurrentRecords();
    // A seed at or below a handle in use would make the next new object
    // collide with an existing one. Files from other writers get this wrong
    // (a stale $HANDSEED after hand editing, or none at all), so the seed is
    // raised above the largest handle the file used or referred to. A seed
    // that leaves no room for new objects is no seed.
    std::uint64_t largest =
        std::max(m_filer.largestHandleSeen(), DbInternals::maxHandle(m_db).value());
    if (m_fileSeed > kLastUsableHandle) {
        warn("$HANDSEED " + AcDbHandle(m_fileSeed).text() +
             " leaves no room for new objects; new objects are numbered from " +
             AcDbHandle(largest + 1).text());
        m_fileSeed = 0;
    }
    std::uint64_t seed = std::max(m_fileSeed, largest + 1);
    if (seed > m_db.handseed().value()) {
        (void)m_db.setHandseed(AcDbHandle(seed));
    }
    // Proxies of classes registered here (the native data of a loaded
    // plug-in's class in ACAD_PROXY_OBJECT) become objects of their class.
    // Only the proxies read here can be new to revival: the walk goes over
    // them, not over every object.
    const std::size_t revived = cad::reviveProxies(m_db, m_proxies);
    m_report.proxies -= std::min(revived, m_report.proxies);
    takeFilerNotes();
    if (m_filerNotes > kMaxFilerNotes) {
        warn("and " + std::to_string(m_filerNotes - kMaxFilerNotes) +
             " more groups were dropped in the same way");
    }
    // One line for all of them: which kinds, how many of each.
    if (!m_proxyKinds.empty()) {
        std::size_t total = 0;
        std::string kinds;
        for (const auto& [type, count] : m_proxyKinds) {
            total += count;
            kinds += (kinds.empty() ? "" : ", ") + type +
                     (count == 1 ? std::string() : " x" + std::to_string(count));
        }
        warn(std::to_string(total) + (total == 1 ? " object" : " objects") +
             " of kinds this host does not model " + (total == 1 ? "is" : "are") +
             " kept unchanged: " + kinds);
    }
    m_report.ok = true;
    return m_report;
}

} // namespace

namespace {

DxfReport readDrawing(std::string_view text, AcDbDatabase& db,
                      std::function<void(std::size_t)> progress) {
    DxfReport report;
    if (text.substr(0, 18) == "AutoCAD Binary DXF") {
        report.message = "binary DXF files cannot be read; save the drawing as ASCII DXF";
        return report;
    }
    if (text.size() >= 6 && text.substr(0, 4) == "AC10" && text[4] >= '0' && text[4] <= '9') {
        report.message = "this is an AutoCAD DWG file, not DXF; save it as DXF to open it here";
        return report;
    }
    bool undo = db.undoRecording();
    db.disableUndoRecording(true);
    Reader reader(text, db);
    reader.setProgress(std::move(progress));
    report = reader.run();
    db.disableUndoRecording(!undo);
    return report;
}

} // namespace

DxfReport readDxfText(std::string_view text, AcDbDatabase& db) {
    return readDrawing(text, db, {});
}

DxfReport readDxf(const std::filesystem::path& path, AcDbDatabase& db) {
    MappedFile file;
    std::string error;
    if (!file.open(path, error)) {
        DxfReport report;
        report.message = error;
        return report;
    }
    DxfReport report =
        readDrawing(file.bytes(), db, [&](std::size_t done) { file.releaseBefore(done); });
    if (file.cutShort()) {
        report.ok = false;
        report.message = "was cut short by another program while it was read";
    }
    if (!report.ok) {
        report.message = "\"" + path.filename().string() + "\" " + report.message;
    }
    return report;
}

std::unique_ptr<AcDbDatabase> loadDxf(const std::filesystem::path& path, DxfReport& report) {
    auto db = std::make_unique<AcDbDatabase>(false);
    report = readDxf(path, *db);
    if (!report.ok) {
        db.reset();
    }
    return db;
}

} // namespace cad::dxf
