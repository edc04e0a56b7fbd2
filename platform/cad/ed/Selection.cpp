// Picks, windows, filters and named selection sets over the spatial index.
#include "platform/cad/ed/Selection.h"

#include "platform/base/Ascii.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/FiledItem.h"
#include "platform/cad/db/MemoryDxfFiler.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/EntityGeometry.h"
#include "platform/cad/ed/WcMatch.h"
#include "platform/cad/rx/AcRxClass.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace cad::ed {

namespace {

// Finds entities by point, by box, by filter list or by walking model and paper space, and keeps
// numbered selection sets. Change notices from the database only patch the spatial index or mark
// parts of it stale; index() does the postponed work, so pick and window call it before reading
// any box. The index covers both spaces and proposes candidates by bounding box; the owner and
// then the real geometry decide. all(), next() and last() read the space records directly. Filters
// turn an entity into DXF groups and run the resbuf chain over them.
SpatialIndex::Key keyOf(AcDbObjectId id) {
    return static_cast<SpatialIndex::Key>(reinterpret_cast<std::uintptr_t>(id.stub()));
}

// Exact inverse of keyOf: the key is the address of the id's stub, so it converts back without a
// lookup but means something only while that stub exists.
AcDbObjectId idOf(SpatialIndex::Key key) {
    return AcDbObjectId(reinterpret_cast<cad::ObjectStub*>(static_cast<std::uintptr_t>(key)));
}

// Visits the entities of model and paper space, in that order and in
// drawing order within each.
template <typename F>
void forEachSpaceEntity(AcDbDatabase& db, F&& f) {
    for (AcDbObjectId spaceId : {db.modelSpaceId(), db.paperSpaceId()}) {
        AcDbObjectPointer<AcDbBlockTableRecord> space(spaceId, AcDb::kForRead);
        if (!space)
            continue;
        for (AcDbObjectId id : space->entityIds())
            if (!id.isErased())
                f(id);
    }
}

// The entity's groups as a filter sees them: 0 its DXF name, then what its
// DXF filing writes (8 layer, 62 colour, 1 text, 2 block name...).
std::vector<DxfItem> groupsOf(const AcDbEntity& entity) {
    MemoryDxfFiler filer(entity.database());
    DxfItem type;
    type.code = 0;
    type.text = entity.isA() ? entity.isA()->dxfName() : "";
    std::vector<DxfItem> items{type};
    // When filing fails the list still holds group 0, so a filter on the entity type alone keeps
    // working.
    if (entity.dxfOutFields(&filer) == Acad::eOk)
        items.insert(items.end(), filer.items().begin(), filer.items().end());
    return items;
}

// Group 0 comes as RTDXF0 from chains built with acutBuildList (where a 0
// would end the list) and as 0 from AutoLISP's dotted pairs.
short groupOf(const resbuf& rb) {
    return rb.restype == RTDXF0 ? 0 : rb.restype;
}

// The wanted group's code picks which field of the item is compared. The caller has already paired
// equal codes, so only values are tested here.
bool itemMatches(const DxfItem& have, const resbuf& want) {
    short code = groupOf(want);
    switch (acutResbufKind(code)) {
    case ResbufKind::kString: {
        if (!want.resval.rstring)
            return false;
        // Names compare without regard to case (the host keeps them upper
        // case); other texts keep their case.
        bool isName = code == 0 || code == 8 || code == 2 || code == 7 || code == 6;
        if (isName)
            return wcMatch(base::upperAscii(have.text), base::upperAscii(want.resval.rstring));
        return wcMatch(have.text, want.resval.rstring);
    }
    case ResbufKind::kReal:
        // Reals match within 1e-10, so 2.5 matches 2.50000000001 but not 2.500001. Points apply
        // the same tolerance to each coordinate separately.
        return std::fabs(have.real[0] - want.resval.rreal) <= 1e-10;
    case ResbufKind::kPoint:
        return std::fabs(have.real[0] - want.resval.rpoint[0]) <= 1e-10 &&
               std::fabs(have.real[1] - want.resval.rpoint[1]) <= 1e-10 &&
               std::fabs(have.real[2] - want.resval.rpoint[2]) <= 1e-10;
    case ResbufKind::kShort:
        return have.integer == want.resval.rint;
    case ResbufKind::kLong:
        return have.integer == want.resval.rlong;
    default:
        return false;
    }
}

// Holds references only, so the group list and the entity must outlive it; passes() keeps both
// alive for the whole evaluation.
struct FilterEval {
    const std::vector<DxfItem>& groups;
    const AcDbEntity& entity;

    bool single(const resbuf& want) const {
        if (want.restype == -3)
            return true; // handled by the caller with the applications after it
        // An entity may file several groups with one code, and one matching item is enough. seen
        // separates "has the group with another value" from "has no such group", which matters for
        // colour below.
        bool seen = false;
        for (const DxfItem& item : groups)
            if (item.code == groupOf(want)) {
                seen = true;
                if (itemMatches(item, want))
                    return true;
            }
        // Colour by layer is not filed; a filter for 256 asks for it.
        if (!seen && want.restype == 62)
            return want.resval.rint == 256 && entity.colorIndex() == 256;
        return false;
    }

    // Evaluates from rb until the end of the chain or the closing operator
    // of the group it is in; returns the result and advances rb.
    bool group(const resbuf*& rb, std::string_view op) const {
        // The operator arrives in upper case without its '<', and empty for the outermost level,
        // which therefore behaves as AND. A name that is none of the four leaves every flag false,
        // and the result stays false.
        bool isAnd = op.empty() || op == "AND";
        bool isOr = op == "OR";
        bool isXor = op == "XOR";
        bool isNot = op == "NOT";
        // AND starts true so that the first failing test can turn it false; an empty filter chain
        // therefore passes every entity.
        bool result = isAnd;
        int count = 0;
        while (rb) {
            if (rb->restype == -4 && rb->resval.rstring) {
                std::string_view text = rb->resval.rstring;
                if (text.size() > 1 && text.front() == '<') {
                    std::string inner = base::upperAscii(text.substr(1));
                    rb = rb->rbnext;
                    // rb is shared by reference: the nested call returns with it just past the
                    // group's closing operator, and its whole result counts as one operand here.
                    // For "<OR" 8=A 8=B "OR>" 62=1, the OR yields one value, which is then ANDed
                    // with the colour test.
                    bool value = group(rb, inner);
                    result = combine(result, value, isAnd, isOr, isXor, isNot, count);
                    continue;
                }
                if (text.size() > 1 && text.back() == '>') {
                    // Stepping over the closing operator before leaving lets the enclosing level
                    // resume with the test that follows the group.
                    rb = rb->rbnext;
                    break;
                }
                rb = rb->rbnext;
                continue;
            }
            bool value;
            if (rb->restype == -3) {
                // Each 1001 entry after the -3 names an application whose extended data must be
                // present. With -3, 1001 "A", 1001 "B", 8 "0", the value is true only if both A
                // and B have data, and the loop stops at the 8, which is then tested on its own.
                value = true;
                rb = rb->rbnext;
                while (rb && rb->restype == 1001) {
                    const char* app = rb->resval.rstring;
                    resbuf* x = app ? entity.xData(app) : nullptr;
                    if (!x)
                        value = false;
                    // xData hands back a chain that is needed only for the presence test, so it is
                    // released in each round.
                    acutRelRb(x);
                    rb = rb->rbnext;
                }
            } else {
                value = single(*rb);
                rb = rb->rbnext;
            }
            result = combine(result, value, isAnd, isOr, isXor, isNot, count);
        }
        return isNot ? !result : result;
    }

    static bool combine(bool acc, bool value, bool isAnd, bool isOr, bool isXor, bool isNot,
                        int& count) {
        ++count;
        if (isNot)
            return value;
        if (isOr)
            return count == 1 ? value : (acc || value);
        // The running value flips with each true operand: true, true, true gives true, false,
        // true.
        if (isXor)
            return count == 1 ? value : (acc != value);
        return isAnd ? (acc && value) : acc;
    }
};

// The size of one window pixel, and the window: the view shows the drawing's
// extents, at least 9 units high, in a window 750 pixels high (a headless
// host has no real view).
constexpr double kViewPixels = 750.0;
constexpr double kMinViewHeight = 9.0;

} // namespace

Selection::Selection(Editor& editor) : m_editor(editor) {}
Selection::~Selection() = default;

// --- Named sets --------------------------------------------------------------

void Selection::keep(SelectionSet set, ads_name name) {
    // Numbers only go up, so the name of a freed set is not handed out again and a stale name
    // finds nothing. The first set gets {1, kSetTag}.
    long number = m_nextSet++;
    m_sets.emplace(number, std::move(set));
    name[0] = number;
    name[1] = kSetTag;
}

// The tag is checked before the number, which rejects names that were not made by keep(). The
// returned pointer goes into a std::map node, so it survives keeping or freeing other sets but not
// freeing this one.
SelectionSet* Selection::find(const ads_name name) {
    if (!name || name[1] != kSetTag)
        return nullptr;
    auto it = m_sets.find(name[0]);
    return it == m_sets.end() ? nullptr : &it->second;
}

bool Selection::free(const ads_name name) {
    if (!name || name[1] != kSetTag)
        return false;
    // Freeing the same name twice gives true, then false.
    return m_sets.erase(name[0]) != 0;
}

// --- The index ---------------------------------------------------------------

void Selection::attach(AcDbDatabase* db) {
    // Nothing is read from the drawing yet: the index is only marked dirty and gets built at the
    // first query. The block cache and the walk position hold ids of the previous database, so
    // they must go too.
    m_db = db;
    m_index.reset();
    m_dirty = true;
    m_blocks.clear();
    m_walk = {};
}

void Selection::detach() {
    // Without a database the next query builds an empty index, so pick and window find nothing,
    // and all(), next() and last() return early.
    m_db = nullptr;
    m_index.reset();
    m_dirty = true;
    m_blocks.clear();
    m_walk = {};
}

// Ownership decides: an entity inside a block definition, or an attribute owned by its reference,
// is not in the index itself and affects only the boxes of references.
bool Selection::inIndexedSpace(const AcDbObject& object) const {
    if (!m_db)
        return false;
    AcDbObjectId owner = object.ownerId();
    return owner == m_db->modelSpaceId() || owner == m_db->paperSpaceId();
}

// The index keeps a block reference's box, which its block's entities and
// its attributes make: a change of a block definition (an entity of it, or
// the record) marks every reference's box stale, a change of an attribute
// its own reference's. They are taken again at the next query.
void Selection::noteReferencesChange(const AcDbObject& object) {
    if (!m_db || m_references.empty())
        return;
    AcDbObjectId owner = object.ownerId();
    if (AcDbBlockTableRecord::cast(&object)) {
        // Model and paper space are block table records too, but a change of those records alters
        // no reference's box, so they are left out.
        if (object.objectId() != m_db->modelSpaceId() && object.objectId() != m_db->paperSpaceId())
            m_allReferencesStale = true;
    } else if (AcDbEntity::cast(&object) && !inIndexedSpace(object)) {
        // An owner that is an indexed reference means the object is one of its attributes, and one
        // box is stale. Otherwise the object belongs to some block definition, and since blocks
        // can nest, every reference is marked rather than working out which ones contain it.
        if (m_references.count(keyOf(owner)))
            m_staleReferences.insert(keyOf(owner));
        else
            m_allReferencesStale = true;
    }
}

void Selection::entityChanged(const AcDbObject& object) {
    // Must come before the early return: rebuilding the index does not touch the block cache, so a
    // notice skipped here would leave old block contents in it.
    m_blocks.forget(object);
    if (m_dirty || !m_index)
        return; // built on first use
    noteReferencesChange(object);
    const AcDbEntity* entity = AcDbEntity::cast(&object);
    if (!entity || !inIndexedSpace(object))
        return;
    const SpatialIndex::Key key = keyOf(object.objectId());
    // A change notice can arrive for an object that is already erased; it must leave the index
    // instead of being boxed again.
    if (object.isErased()) {
        m_index->remove(key);
        m_references.erase(key);
        return;
    }
    // Recorded even when the reference has no box now, because a later change to its block can
    // give it one and reboxReferences() visits only the keys in this set.
    if (AcDbBlockReference::cast(entity))
        m_references.insert(key);
    if (auto box = planBox(*entity))
        m_index->insert(key, *box);
    else
        m_index->remove(key);
}

void Selection::entityErased(const AcDbObject& object, bool erased) {
    m_blocks.forget(object);
    if (m_dirty || !m_index)
        return;
    // Undoing an erase is handled as a change, which puts the entity and, for a reference, its key
    // back.
    if (!erased) {
        entityChanged(object);
        return;
    }
    noteReferencesChange(object);
    m_index->remove(keyOf(object.objectId()));
    m_references.erase(keyOf(object.objectId()));
}

// Runs from index() before a query, so many edits inside one block cost a single pass over the
// references. It is const because the index and the stale marks are mutable.
void Selection::reboxReferences() const {
    auto rebox = [&](SpatialIndex::Key key) {
        AcDbObjectPointer<AcDbEntity> ref(idOf(key), AcDb::kForRead);
        std::optional<Box2> box;
        if (ref)
            box = planBox(*ref.object());
        // An empty box means the reference could not be opened or has no extents; it is taken out
        // of the index but stays in m_references.
        if (box)
            m_index->insert(key, *box);
        else
            m_index->remove(key);
    };
    if (m_allReferencesStale) {
        for (SpatialIndex::Key key : m_references)
            rebox(key);
    } else {
        // A reference can be erased after one of its attributes was noted. m_references has
        // dropped it by then, so its leftover stale key is skipped.
        for (SpatialIndex::Key key : m_staleReferences)
            if (m_references.count(key))
                rebox(key);
    }
    m_allReferencesStale = false;
    m_staleReferences.clear();
}

void Selection::rebuild() const {
    m_index = std::make_unique<SpatialIndex>();
    // Cleared before the database check, so that without a drawing the empty index stands and is
    // not rebuilt at each call. The reference sets are emptied as well, since the pass below takes
    // every box afresh.
    m_dirty = false;
    m_references.clear();
    m_staleReferences.clear();
    m_allReferencesStale = false;
    if (!m_db)
        return;
    std::vector<std::pair<SpatialIndex::Key, Box2>> boxes;
    forEachSpaceEntity(*m_db, [&](AcDbObjectId id) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (!entity)
            return;
        if (AcDbBlockReference::cast(entity.object()))
            m_references.insert(keyOf(id));
        if (auto box = planBox(*entity.object()))
            boxes.emplace_back(keyOf(id), *box);
    });
    // The boxes are collected first and handed over in one go instead of being inserted one at a
    // time.
    m_index->fill(boxes);
}

const SpatialIndex& Selection::index() const {
    // A rebuild boxes the references too, so the two kinds of work exclude each other. Callers
    // must take the index through this method; reading m_index directly could give stale boxes.
    if (m_dirty || !m_index)
        rebuild();
    else if (m_allReferencesStale || !m_staleReferences.empty())
        reboxReferences();
    return *m_index;
}

// --- Queries -------------------------------------------------------------------

double Selection::unitsPerPixel() const {
    if (m_viewScale > 0)
        return m_viewScale;
    double height = kMinViewHeight;
    if (m_db) {
        AcGePoint3d lo = m_db->extmin(), hi = m_db->extmax();
        // Extents that are empty, reversed or not finite fail this test and leave the 9-unit
        // minimum. That gives 9 / 750 = 0.012 units per pixel, while a drawing 1500 units high
        // gives 2.
        if (hi.y > lo.y && std::isfinite(hi.y - lo.y))
            height = std::max(height, hi.y - lo.y);
    }
    return height / kViewPixels;
}

double Selection::aperture() const {
    double pickbox = static_cast<double>(m_editor.sysvars().getInt("PICKBOX", 3));
    // At least one pixel is used, so a PICKBOX of 0 can still hit something. With the default of 3
    // and 0.012 units per pixel the aperture is 0.036.
    return std::max(pickbox, 1.0) * unitsPerPixel();
}

AcDbObjectId Selection::pick(const AcGePoint3d& wcs, double aperture) const {
    const SpatialIndex& idx = index();
    Box2 query{wcs.x - aperture, wcs.y - aperture, wcs.x + aperture, wcs.y + aperture};
    AcDbObjectId best;
    double bestDistance = std::numeric_limits<double>::max();
    AcDbObjectId current = m_db ? m_db->currentSpaceId() : AcDbObjectId();
    for (SpatialIndex::Key key : idx.query(query)) {
        AcDbObjectId id = idOf(key);
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (!entity || entity->ownerId() != current)
            continue;
        // The pick box is a square with half side aperture, so its corners lie aperture * sqrt(2)
        // from the centre. With an aperture of 1, a point at (0.9, 0.9) is 1.27 away and still
        // counts.
        std::optional<AcGePoint3d> near =
            nearestPointWithin(*entity.object(), wcs, aperture * std::sqrt(2.0), &m_blocks);
        if (!near)
            continue;
        double d = std::hypot(near->x - wcs.x, near->y - wcs.y);
        // The entity drawn last (highest handle) wins a tie, as it is the
        // one on top.
        bool better = d < bestDistance - 1e-12 || (std::fabs(d - bestDistance) <= 1e-12 &&
                                                   !best.isNull() && best.handle() < id.handle());
        // The first hit is taken whatever its distance; from then on a candidate must be closer by
        // more than 1e-12, or level with a higher handle. The outcome of a tie therefore does not
        // depend on the order in which the index returns keys.
        if (best.isNull() || better) {
            best = id;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<AcDbObjectId> Selection::window(const AcGePoint3d& c1, const AcGePoint3d& c2,
                                            WindowMode mode) const {
    const SpatialIndex& idx = index();
    // The corners may come in any order; the box is normalised first.
    Box2 box{std::min(c1.x, c2.x), std::min(c1.y, c2.y), std::max(c1.x, c2.x),
             std::max(c1.y, c2.y)};
    AcDbObjectId current = m_db ? m_db->currentSpaceId() : AcDbObjectId();
    std::vector<AcDbObjectId> found;
    for (SpatialIndex::Key key : idx.query(box)) {
        const Box2* b = idx.boxOf(key);
        if (!b)
            continue;
        // Window mode is settled by the bounding box alone, so rejected entities are not even
        // opened.
        if (mode == WindowMode::Window && !box.contains(*b))
            continue;
        AcDbObjectId id = idOf(key);
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (!entity || entity->ownerId() != current)
            continue;
        // Overlapping boxes do not prove a crossing: a line from (0,0) to (10,10) has a box that
        // overlaps the window (6,0)-(9,3), yet the line misses it. The costly geometry test is
        // skipped when the entity's box lies wholly inside.
        if (mode == WindowMode::Crossing && !box.contains(*b) &&
            !crossesBox(*entity.object(), box, &m_blocks))
            continue;
        found.push_back(id);
    }
    // The index returns keys in its own order; sorting by handle makes the result repeatable,
    // oldest entity first.
    std::sort(found.begin(), found.end(),
              [](AcDbObjectId a, AcDbObjectId b) { return a.handle() < b.handle(); });
    return found;
}

std::vector<AcDbObjectId> Selection::all(const resbuf* filter) const {
    std::vector<AcDbObjectId> found;
    if (!m_db)
        return found;
    // Bypasses the index, so entities without a plan box are found as well, in both spaces and not
    // just the current one.
    forEachSpaceEntity(*m_db, [&](AcDbObjectId id) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity && (!filter || passes(*entity.object(), filter)))
            found.push_back(id);
    });
    return found;
}

AcDbObjectId Selection::next(AcDbObjectId after) const {
    if (!m_db)
        return {};
    const AcDbObjectId spaces[2] = {m_db->modelSpaceId(), m_db->paperSpaceId()};
    int space = 0;
    std::size_t from = 0;
    if (!after.isNull()) {
        if (after.isErased() || after.database() != m_db)
            return {};
        AcDbObjectId owner;
        std::size_t position = 0;
        bool placed = false;
        // The remembered place is only a hint. Entities may have been added or removed since, so
        // it is used only if the record still has this entity at that position; otherwise the
        // slower search below finds it.
        if (m_walk.entity == after) {
            AcDbObjectPointer<AcDbBlockTableRecord> record(m_walk.space, AcDb::kForRead);
            placed = record && m_walk.position < record->entityIds().size() &&
                     record->entityIds()[m_walk.position] == after;
            owner = m_walk.space;
            position = m_walk.position;
        }
        if (!placed) {
            AcDbObjectPointer<AcDbEntity> entity(after, AcDb::kForRead);
            if (!entity)
                return {};
            owner = entity->ownerId();
            AcDbObjectPointer<AcDbBlockTableRecord> record(owner, AcDb::kForRead);
            if (!record)
                return {};
            const std::vector<AcDbObjectId>& ids = record->entityIds();
            auto found = std::find(ids.begin(), ids.end(), after);
            if (found == ids.end())
                return {};
            position = static_cast<std::size_t>(found - ids.begin());
        }
        if (owner == spaces[0])
            space = 0;
        else if (owner == spaces[1])
            space = 1;
        else
            return {};
        from = position + 1;
    }
    // from applies only to the space that holds after; moving on to paper space starts at 0. With
    // model space A, B (erased), C and after = A, from is 1, B is passed over and C is returned.
    for (; space < 2; ++space, from = 0) {
        AcDbObjectPointer<AcDbBlockTableRecord> record(spaces[space], AcDb::kForRead);
        if (!record)
            continue;
        const std::vector<AcDbObjectId>& ids = record->entityIds();
        for (std::size_t i = from; i < ids.size(); ++i) {
            if (ids[i].isErased())
                continue;
            AcDbObjectPointer<AcDbEntity> entity(ids[i], AcDb::kForRead);
            if (!entity)
                continue;
            // Saved for the usual follow-up call with this very entity, which then needs no
            // search.
            m_walk = {ids[i], spaces[space], i};
            return ids[i];
        }
    }
    return {};
}

// Erased members are left out of the copy but stay in the pick-first set, so one whose erase is
// undone counts again.
std::vector<AcDbObjectId> Selection::livePickfirst() const {
    std::vector<AcDbObjectId> live;
    for (AcDbObjectId id : m_pickfirst.ids())
        if (!id.isNull() && !id.isErased())
            live.push_back(id);
    return live;
}

AcDbObjectId Selection::last() const {
    AcDbObjectId lastId;
    if (!m_db)
        return lastId;
    // The last live entity of each space, walking back from its end; the
    // newer of the two (handles grow with every new object) is the last.
    for (AcDbObjectId spaceId : {m_db->modelSpaceId(), m_db->paperSpaceId()}) {
        AcDbObjectPointer<AcDbBlockTableRecord> space(spaceId, AcDb::kForRead);
        if (!space)
            continue;
        const std::vector<AcDbObjectId>& ids = space->entityIds();
        // Only the erased entries at the end of a space are walked over, and the first live one
        // ends the search there. If model space ends with handle 2A and paper space with 31, the
        // paper space entity is the last.
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            if (!it->isErased()) {
                if (lastId.isNull() || lastId.handle() < it->handle())
                    lastId = *it;
                break;
            }
    }
    return lastId;
}

bool Selection::passes(const AcDbEntity& entity, const resbuf* filter) const {
    std::vector<DxfItem> groups = groupsOf(entity);
    FilterEval eval{groups, entity};
    // group() advances its pointer, so it gets a copy; the caller's chain is neither changed nor
    // freed. A null filter runs no test and passes.
    const resbuf* rb = filter;
    return eval.group(rb, "");
}

std::optional<AcGePoint3d> Selection::nearestPoint(const AcDbEntity& entity, const AcGePoint3d& p) {
    // Unlike pick(), this sets no distance limit and, being static, does not use the cached block
    // contents.
    return nearestPointOn(entity, p);
}

} // namespace cad::ed
