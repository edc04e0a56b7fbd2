// Finding entities: picks with an aperture, windows and crossing windows,
// the whole drawing with a filter list, the last entity, the previous
// selection set, and the selection sets the ads functions hand out by name.
// Queries go through a spatial index over the extents of the current
// drawing's entities in model and paper space, kept current by the editor's
// database reactor.
#pragma once

#include "platform/cad/ed/BlockContents.h"
#include "platform/cad/ed/SelectionSet.h"
#include "platform/cad/ed/SpatialIndex.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/rx/adsdef.h"

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

class AcDbDatabase;
class AcDbEntity;
class AcDbObject;

namespace cad::ed {

class Editor;

enum class WindowMode {
    /// Entities wholly inside.
    Window,
    /// Entities inside or crossing the border.
    Crossing,
};

class Selection {
public:
    explicit Selection(Editor& editor);
    ~Selection();

    // --- Named sets (ads names: word 0 the set's number, word 1 kSetTag) ---

    static constexpr long kSetTag = 0x55e7;
    /// Keeps a set under a new name.
    void keep(SelectionSet set, ads_name name);
    /// The set of a name, or null (freed or never made).
    SelectionSet* find(const ads_name name);
    /// False when there is no such set.
    bool free(const ads_name name);
    std::size_t liveSets() const { return m_sets.size(); }

    /// The previous selection set ("P"): what the last command that selected
    /// objects selected.
    const SelectionSet& previous() const { return m_previous; }
    void setPrevious(const SelectionSet& set) { m_previous = set; }

    /// The pick-first set: objects chosen at "Command: " before a command
    /// (with the mouse in a window). The next request for objects takes them
    /// without asking, ads_ssget "I" gives them; it empties when a command
    /// other than a transparent one ends, and with a new drawing.
    SelectionSet& pickfirst() { return m_pickfirst; }
    const SelectionSet& pickfirst() const { return m_pickfirst; }
    /// Its members not erased since they were chosen.
    std::vector<AcDbObjectId> livePickfirst() const;

    /// The set a "Select objects: " request is filling now (a window
    /// highlights it); null when none is.
    const SelectionSet* beingChosen() const { return m_beingChosen; }
    /// Marks a set as being filled for as long as it lives.
    class Choosing {
    public:
        Choosing(Selection& selection, const SelectionSet& set)
            : m_selection(selection), m_outer(selection.m_beingChosen) {
            selection.m_beingChosen = &set;
        }
        ~Choosing() { m_selection.m_beingChosen = m_outer; }
        Choosing(const Choosing&) = delete;
        Choosing& operator=(const Choosing&) = delete;

    private:
        Selection& m_selection;
        const SelectionSet* m_outer;
    };

    // --- Queries, in world coordinates ------------------------------------

    /// Half the side of the pick box in drawing units: PICKBOX pixels of a
    /// view that shows the drawing's extents (at least 9 units high) in a
    /// window 750 pixels high.
    double aperture() const;
    /// The drawing units one pixel of that view covers; object snap's
    /// target box is APERTURE pixels of it.
    double unitsPerPixel() const;
    /// The drawing units per pixel of the window that shows the drawing, so
    /// picks and snaps measure what the user sees; 0 (the default, and the
    /// case without a window) goes back to the fixed view above.
    void setViewScale(double unitsPerPixel) { m_viewScale = unitsPerPixel; }
    /// The entity nearest to the point within the aperture, among those of
    /// the current space; the one drawn last wins a tie. Null when none.
    AcDbObjectId pick(const AcGePoint3d& wcs, double aperture) const;
    /// Entities of the current space in or (Crossing) touching the box.
    std::vector<AcDbObjectId> window(const AcGePoint3d& corner1, const AcGePoint3d& corner2,
                                     WindowMode mode) const;
    /// Every entity of the drawing (model and paper space) that passes the
    /// filter (null: all), in drawing order.
    std::vector<AcDbObjectId> all(const resbuf* filter) const;
    /// The last entity of the drawing that is not erased; null when none.
    AcDbObjectId last() const;
    /// The entity after `after` in the order of all(): model space, then
    /// paper space, each in drawing order, erased ones passed over; the
    /// first with a null `after`. Null past the last, and for an `after`
    /// that is erased or in neither space. A walk from one entity to the
    /// next costs the same in any drawing.
    AcDbObjectId next(AcDbObjectId after) const;
    /// Whether the entity's DXF groups pass a filter list: groups compare
    /// by value (strings as wildcard patterns, without regard to case for
    /// names), "-4" groups "<AND" "AND>" "<OR" "OR>" "<NOT" "NOT>" "<XOR"
    /// "XOR>" combine tests, "-3" asks for extended data of the
    /// applications that follow.
    bool passes(const AcDbEntity& entity, const resbuf* filter) const;

    /// The point on the entity nearest to p (world), for the pick test and
    /// object snap "NEA"; nullopt when the entity has no geometry to offer.
    static std::optional<AcGePoint3d> nearestPoint(const AcDbEntity& entity, const AcGePoint3d& p);

    /// The entities of the drawing's block definitions, indexed in their
    /// own coordinates (object snap and crossing windows look into
    /// references to large blocks through it), kept current with the index.
    const BlockContentsCache& blockContents() const { return m_blocks; }

    // --- Keeping the index current (the editor's database reactor) -------

    void attach(AcDbDatabase* db);
    void detach();
    void entityChanged(const AcDbObject& object);
    void entityErased(const AcDbObject& object, bool erased);

    /// The index, for tests and benchmarks.
    const SpatialIndex& index() const;

private:
    void rebuild() const;
    bool inIndexedSpace(const AcDbObject& object) const;
    void noteReferencesChange(const AcDbObject& object);
    void reboxReferences() const;

    Editor& m_editor;
    AcDbDatabase* m_db = nullptr;
    mutable std::unique_ptr<SpatialIndex> m_index;
    mutable bool m_dirty = true;
    BlockContentsCache m_blocks;
    /// Where next() answered last: the entity, its space and its position
    /// there, so that a walk does not search for its place again.
    struct WalkPlace {
        AcDbObjectId entity;
        AcDbObjectId space;
        std::size_t position = 0;
    };
    mutable WalkPlace m_walk;
    /// The block references in the index, and those whose box is stale.
    mutable std::unordered_set<SpatialIndex::Key> m_references;
    mutable std::unordered_set<SpatialIndex::Key> m_staleReferences;
    mutable bool m_allReferencesStale = false;
    std::map<long, SelectionSet> m_sets;
    long m_nextSet = 1;
    SelectionSet m_previous;
    SelectionSet m_pickfirst;
    const SelectionSet* m_beingChosen = nullptr;
    double m_viewScale = 0;
};

} // namespace cad::ed
