// Walks a space of a drawing and hands every visible entity to a plot sink
// as strokes in the plan view: block references through their transforms,
// texts through the stroke fonts, colours and layers resolved.
#pragma once

#include "platform/cad/plot/Plot.h"
#include "platform/cad/plot/PlotSink.h"

#include <memory>

class AcDbDatabase;
class AcDbEntity;

namespace cad::plot {

class FontRegistry;

class DrawingWalk {
public:
    DrawingWalk(const AcDbDatabase& db, PlotSpace space, FontRegistry& fonts);
    ~DrawingWalk();
    DrawingWalk(const DrawingWalk&) = delete;
    DrawingWalk& operator=(const DrawingWalk&) = delete;

    /// Hands the space's entities to the sink; the counts start afresh.
    void operator()(PlotSink& sink);
    /// Hands one entity of the space to the sink as the whole walk would:
    /// a display list records the space entity by entity. Layers and styles
    /// are looked up once per walk object, so after a change of the tables
    /// a new walk is needed. Adds to the counts.
    void entity(const AcDbEntity& entity, PlotSink& sink);
    const PlotCounts& counts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace cad::plot
