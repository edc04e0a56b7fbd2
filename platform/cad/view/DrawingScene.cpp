// Keeping the display list current. Notifications arrive while objects are
// still open (a selection is closed together after an edit), so the watch
// only notes ids; update() opens each once, when the command is done, finds
// the top-level entity of the space it belongs to (an attribute its block
// reference, a vertex its polyline) and records that entity again.
#include "platform/cad/view/DrawingScene.h"

#include "platform/base/Ascii.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbReactors.h"
#include "platform/cad/db/AcDbSymbolTable.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/plot/DrawingWalk.h"
#include "platform/cad/view/RecordingSink.h"
#include "platform/cad/view/TransformNotice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace cad::view {

namespace {

// Ownership deeper than this is taken for broken data.
constexpr int kMaxOwnerDepth = 16;

// Header variables that change nothing the walk draws.
constexpr std::array<std::string_view, 14> kUndrawnVariables = {
    "VIEWCTR", "VIEWSIZE", "CLAYER",  "CECOLOR", "TEXTSTYLE", "TEXTSIZE", "EXTMIN",
    "EXTMAX",  "HANDSEED", "INSBASE", "LIMMIN",  "LIMMAX",    "CELTYPE",  "CELTSCALE"};

bool drawsNothing(const char* name) {
    return std::any_of(kUndrawnVariables.begin(), kUndrawnVariables.end(),
                       [name](std::string_view v) { return base::equalsCaseless(v, name); });
}

/// What hears the commands' transform notices: every living scene's watch.
struct TransformListener {
    virtual void transformed(const AcDbDatabase& db, std::span<const AcDbObjectId> ids,
                             Point2 shift) = 0;

protected:
    ~TransformListener() = default;
};

std::vector<TransformListener*>& listeners() {
    static std::vector<TransformListener*> s_listeners;
    return s_listeners;
}

/// The plan's shift when `m` moves every point by the same vector (its
/// linear part exactly the identity); nothing for any other map.
std::optional<Point2> planShift(const AcGeMatrix3d& m) {
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (m(row, col) != (row == col ? 1.0 : 0.0))
                return std::nullopt;
        }
    }
    if (m(3, 3) != 1.0 || !std::isfinite(m(0, 3)) || !std::isfinite(m(1, 3)))
        return std::nullopt;
    return Point2{m(0, 3), m(1, 3)};
}

} // namespace

void noteTransformed(const AcDbDatabase& db, std::span<const AcDbObjectId> ids,
                     const AcGeMatrix3d& xform) {
    if (ids.empty() || listeners().empty())
        return;
    const std::optional<Point2> shift = planShift(xform);
    if (!shift)
        return;
    for (TransformListener* l : listeners())
        l->transformed(db, ids, *shift);
}

struct DrawingScene::Watch : AcDbDatabaseReactor, TransformListener {
    AcDbDatabase* db;
    /// The space recorded; an entity it owns needs no search for its top.
    AcDbObjectId spaceId;
    /// Entities of the space, and entities elsewhere (in a block, inside
    /// another entity) whose top-level entity is yet to be found.
    std::vector<AcDbObjectId> tops;
    std::vector<AcDbObjectId> changed;
    bool tablesChanged = false;
    bool viewChanged = false;
    /// Entities a command says it moved, each with the shift of its notice.
    struct Moved {
        AcDbObjectId id;
        std::uint32_t shift;
        friend bool operator<(const Moved& a, const Moved& b) { return a.id < b.id; }
    };
    std::vector<Moved> moved;
    std::vector<Point2> shifts;

    explicit Watch(AcDbDatabase& d) : db(&d) {
        db->addReactor(this);
        listeners().push_back(this);
    }
    ~Watch() override {
        std::erase(listeners(), static_cast<TransformListener*>(this));
        if (db)
            db->removeReactor(this);
    }
    void transformed(const AcDbDatabase& of, std::span<const AcDbObjectId> ids,
                     Point2 shift) override {
        if (&of != db)
            return;
        const auto index = static_cast<std::uint32_t>(shifts.size());
        shifts.push_back(shift);
        moved.reserve(moved.size() + ids.size());
        for (AcDbObjectId id : ids)
            moved.push_back({id, index});
    }
    void forgetChanges() {
        tops.clear();
        changed.clear();
        moved.clear();
        shifts.clear();
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    void note(const AcDbObject* obj) {
        if (obj == nullptr)
            return;
        // Entities first: they are nearly every change (a MOVE of 100,000),
        // and no entity is a table record.
        if (AcDbEntity::cast(obj)) {
            (obj->ownerId() == spaceId ? tops : changed).push_back(obj->objectId());
            return;
        }
        // A layer, style or block record changes how entities elsewhere look;
        // the space's own record changes with every entity added to it.
        if (AcDbSymbolTableRecord::cast(obj) && !AcDbBlockTableRecord::cast(obj))
            tablesChanged = true;
    }
    void objectAppended(const AcDbDatabase*, const AcDbObject* obj) override { note(obj); }
    void objectUnAppended(const AcDbDatabase*, const AcDbObject* obj) override { note(obj); }
    void objectReAppended(const AcDbDatabase*, const AcDbObject* obj) override { note(obj); }
    void objectModified(const AcDbDatabase*, const AcDbObject* obj) override { note(obj); }
    void objectErased(const AcDbDatabase*, const AcDbObject* obj, Adesk::Boolean) override {
        note(obj);
    }
    void headerSysVarChanged(const AcDbDatabase*, const char* name, Adesk::Boolean) override {
        if (name == nullptr)
            return;
        if (base::equalsCaseless(name, "VIEWCTR") || base::equalsCaseless(name, "VIEWSIZE"))
            viewChanged = true;
        else if (!drawsNothing(name))
            tablesChanged = true;
    }
    void goodbye(const AcDbDatabase*) override {
        // The database removes its reactors itself after this.
        db = nullptr;
        forgetChanges();
    }
};

DrawingScene::DrawingScene(AcDbDatabase& db, plot::FontRegistry& fonts)
    : m_fonts(fonts), m_watch(std::make_unique<Watch>(db)) {
    recordAll();
}

DrawingScene::~DrawingScene() = default;

AcDbDatabase* DrawingScene::database() const {
    return m_watch->db;
}

void DrawingScene::rerecord() {
    recordAll();
}

void DrawingScene::recordAll() {
    const std::size_t before = m_list.size();
    m_list.clear();
    m_watch->forgetChanges();
    m_watch->tablesChanged = false;
    AcDbDatabase* db = m_watch->db;
    if (db == nullptr)
        return;
    ++m_fullWalks;
    m_space = db->tilemode() ? plot::PlotSpace::Model : plot::PlotSpace::Paper;
    AcDbObjectId spaceId =
        m_space == plot::PlotSpace::Paper ? db->paperSpaceId() : db->modelSpaceId();
    m_watch->spaceId = spaceId;
    // Most objects of a large drawing are entities of its model space.
    m_list.reserve(std::max<std::size_t>(
        before, static_cast<std::size_t>(std::max(db->approxNumObjects(), 0))));
    AcDbObjectPointer<AcDbBlockTableRecord> space(spaceId, AcDb::kForRead);
    if (!space)
        return;
    AcDbBlockTableRecordIterator* raw = nullptr;
    if (space->newIterator(raw) != Acad::eOk)
        return;
    std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
    plot::DrawingWalk walk(*db, m_space, m_fonts);
    RecordingSink sink(m_list);
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk)
            continue;
        AcDbObjectPointer<AcDbEntity> open(entity);
        sink.begin(entity->objectId());
        walk.entity(*entity, sink);
        sink.end();
        ++m_entitiesWalked;
    }
}

DrawingScene::Update DrawingScene::update() {
    Update result;
    AcDbDatabase* db = m_watch->db;
    if (db == nullptr) {
        // The drawing went: nothing is left to show.
        if (m_list.size() > 0) {
            m_list.clear();
            result.rerecorded = true;
        }
        return result;
    }
    result.viewChanged = m_watch->viewChanged;
    m_watch->viewChanged = false;
    if (m_watch->tablesChanged) {
        recordAll();
        result.rerecorded = true;
        return result;
    }
    std::vector<AcDbObjectId> changed;
    changed.swap(m_watch->changed);
    std::vector<AcDbObjectId> tops;
    tops.swap(m_watch->tops);
    std::vector<Watch::Moved> moved;
    moved.swap(m_watch->moved);
    std::vector<Point2> shifts;
    shifts.swap(m_watch->shifts);
    if (changed.empty() && tops.empty())
        return result;
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());

    const AcDbObjectId spaceId = m_watch->spaceId;
    for (AcDbObjectId id : changed) {
        switch (topOf(id, spaceId, tops)) {
        case Belongs::Space:
        case Belongs::Elsewhere:
            break;
        case Belongs::Block:
            // An entity of a block definition: every reference to the
            // block, wherever it stands, draws it.
            recordAll();
            result.rerecorded = true;
            return result;
        }
    }
    // The usual MOVE: the changes noted are exactly the entities the notices
    // name, in the same order (each closed once, nothing else changed), so
    // each record moves by its notice's shift, without sorting.
    if (changed.empty() && tops.size() == moved.size() &&
        std::equal(tops.begin(), tops.end(), moved.begin(),
                   [](AcDbObjectId id, const Watch::Moved& m) { return id == m.id; })) {
        if (moved.size() > m_list.size() / 8)
            m_list.forgetIndex();
        std::optional<plot::DrawingWalk> walk;
        for (const Watch::Moved& m : moved) {
            if (m_list.translate(m.id, shifts[m.shift], result.changedBox)) {
                ++m_entitiesMoved;
                continue;
            }
            if (!walk)
                walk.emplace(*db, m_space, m_fonts);
            recordOne(*walk, m.id, result.changedBox);
        }
        return result;
    }
    // An entity noted once, for the change of the one notice that says it
    // moved, only moves its record; anything else about it (a second
    // change, two notices) walks it again.
    std::sort(tops.begin(), tops.end());
    std::sort(moved.begin(), moved.end());
    if (moved.size() > m_list.size() / 8)
        m_list.forgetIndex();
    std::optional<plot::DrawingWalk> walk;
    auto nextMoved = moved.begin();
    for (auto at = tops.begin(); at != tops.end();) {
        const AcDbObjectId id = *at;
        const auto end = std::find_if(at, tops.end(), [id](AcDbObjectId o) { return o != id; });
        const bool once = end - at == 1;
        at = end;
        while (nextMoved != moved.end() && nextMoved->id < id)
            ++nextMoved;
        auto movedEnd = nextMoved;
        while (movedEnd != moved.end() && movedEnd->id == id)
            ++movedEnd;
        const bool movedOnce = movedEnd - nextMoved == 1;
        const std::uint32_t shift = movedOnce ? nextMoved->shift : 0;
        nextMoved = movedEnd;
        if (once && movedOnce && m_list.translate(id, shifts[shift], result.changedBox)) {
            ++m_entitiesMoved;
            continue;
        }
        if (!walk)
            walk.emplace(*db, m_space, m_fonts);
        recordOne(*walk, id, result.changedBox);
    }
    return result;
}

DrawingScene::Belongs DrawingScene::topOf(AcDbObjectId id, AcDbObjectId spaceId,
                                          std::vector<AcDbObjectId>& tops) const {
    AcDbObjectId at = id;
    for (int depth = 0; depth < kMaxOwnerDepth; ++depth) {
        AcDbObjectId owner;
        {
            AcDbObjectPointer<AcDbObject> obj(at, AcDb::kForRead);
            if (!obj) {
                // Erased or taken out: if it had a record, the record goes.
                if (at == id)
                    tops.push_back(id);
                return Belongs::Space;
            }
            owner = obj->ownerId();
        }
        if (owner == spaceId) {
            tops.push_back(at);
            return Belongs::Space;
        }
        AcDbObjectPointer<AcDbObject> container(owner, AcDb::kForRead);
        if (!container)
            return Belongs::Elsewhere;
        if (auto* block = AcDbBlockTableRecord::cast(container.object()))
            return block->isLayout() ? Belongs::Elsewhere : Belongs::Block;
        if (!AcDbEntity::cast(container.object()))
            return Belongs::Elsewhere;
        // An attribute of a reference, a vertex of a polyline.
        at = owner;
    }
    return Belongs::Elsewhere;
}

void DrawingScene::recordOne(plot::DrawingWalk& walk, AcDbObjectId id, Box2& changed) {
    if (const DisplayList::Record* old = m_list.find(id))
        changed.add(old->box);
    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
    if (!entity) {
        m_list.erase(id);
        return;
    }
    RecordingSink sink(m_list);
    sink.begin(id);
    walk.entity(*entity.object(), sink);
    sink.end();
    ++m_entitiesWalked;
    if (const DisplayList::Record* now = m_list.find(id))
        changed.add(now->box);
}

} // namespace cad::view
