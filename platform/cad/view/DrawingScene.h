// The display list of one drawing, kept current: recorded whole when the
// drawing is given, then entity by entity from the database's notifications
// (appended, modified, erased, unappended, reappended), which are only noted
// when they come and applied at update(), when nothing is open. A change of
// the tables (a layer's colour, a text style, a block's definition) or of a
// header variable the walk reads records the space again.
#pragma once

#include "platform/cad/plot/PlotSettings.h"
#include "platform/cad/view/DisplayList.h"

#include <memory>
#include <vector>

class AcDbDatabase;

namespace cad::plot {
class DrawingWalk;
class FontRegistry;
} // namespace cad::plot

namespace cad::view {

class DrawingScene {
public:
    /// Records the drawing's current space and watches the drawing until
    /// the scene or the drawing goes.
    DrawingScene(AcDbDatabase& db, plot::FontRegistry& fonts);
    ~DrawingScene();
    DrawingScene(const DrawingScene&) = delete;
    DrawingScene& operator=(const DrawingScene&) = delete;

    /// The drawing; null once it was destroyed.
    AcDbDatabase* database() const;
    const DisplayList& list() const { return m_list; }

    /// What update() found.
    struct Update {
        /// The boxes of what changed (before and after), for a partial
        /// repaint; meaningless when everything was recorded again.
        Box2 changedBox;
        bool rerecorded = false;
        /// VIEWCTR or VIEWSIZE changed.
        bool viewChanged = false;
        bool anything() const { return rerecorded || viewChanged || !changedBox.isEmpty(); }
    };
    /// Takes the changes noted since the last update into the display list.
    Update update();
    /// Records the whole space again (REGEN).
    void rerecord();

    /// How much recording was done: entities handed to the walk, and whole
    /// walks of the space (tests check that a small change walks little).
    std::size_t entitiesWalked() const { return m_entitiesWalked; }
    std::size_t fullWalks() const { return m_fullWalks; }
    /// Entities whose record was moved by a command's notice
    /// (noteTransformed) instead of walked again.
    std::size_t entitiesMoved() const { return m_entitiesMoved; }

private:
    struct Watch;
    void recordAll();
    /// Where a changed entity belongs: an entity of the space (noted in
    /// tops), of a block definition, or of another space.
    enum class Belongs { Space, Block, Elsewhere };
    Belongs topOf(AcDbObjectId id, AcDbObjectId spaceId, std::vector<AcDbObjectId>& tops) const;
    void recordOne(plot::DrawingWalk& walk, AcDbObjectId id, Box2& changed);

    DisplayList m_list;
    plot::FontRegistry& m_fonts;
    std::unique_ptr<Watch> m_watch;
    plot::PlotSpace m_space = plot::PlotSpace::Model;
    std::size_t m_entitiesWalked = 0;
    std::size_t m_fullWalks = 0;
    std::size_t m_entitiesMoved = 0;
};

} // namespace cad::view
