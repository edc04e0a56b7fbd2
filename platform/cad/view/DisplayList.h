// What the view draws, kept between frames: the primitives the drawing walk
// handed on for each top-level entity, with the entity's box, in the order
// of the space. Frames draw from here and never from the drawing, so a
// paint in the middle of a command sees the drawing as it was at the last
// refresh, whole. A grid index over the boxes finds what a part of the
// screen needs; it is built at the first query that does not take
// everything, so a first view of the whole drawing does not wait for it.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/ed/SpatialIndex.h"
#include "platform/cad/plot/Box2.h"
#include "platform/cad/plot/ColorIndex.h"
#include "platform/cad/plot/Point2.h"
#include "platform/cad/view/IdSlots.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace cad::view {

using plot::Box2;
using plot::Point2;
using plot::Rgb;

enum class OpKind : std::uint8_t {
    /// An open polyline through `count` points; one point is a dot.
    Line,
    /// A closed polyline.
    Loop,
    /// An arc: 3 points hold the map of the unit circle (x axis, y axis,
    /// centre), the 4th its start and end angle.
    Arc,
    /// A filled polygon of `count` points.
    Fill,
    /// Loops filled together even-odd: `count` Part ops follow.
    Loops,
    /// Loops filled together by the non-zero winding rule (the outline
    /// glyphs of a text): `count` Part ops follow.
    WindingLoops,
    /// One loop of a Loops op.
    Part,
    /// A line of text: 4 points, its box's corners in the plan (lower left,
    /// lower right, upper right, upper left); the `count` ops that follow
    /// are its own (stroke Lines, and WindingLoops with their Parts).
    Text,
};

struct Op {
    OpKind kind;
    Rgb color;
    std::uint32_t count;
};

/// Points an op takes from the record's points.
inline std::uint32_t pointsOf(const Op& op) {
    switch (op.kind) {
    case OpKind::Arc:
    case OpKind::Text:
        return 4;
    case OpKind::Loops:
    case OpKind::WindingLoops:
        return 0;
    default:
        return op.count;
    }
}

class DisplayList {
public:
    using Index = std::uint32_t;

    struct Record {
        AcDbObjectId id;
        Box2 box;
        std::uint32_t firstOp = 0;
        std::uint32_t opCount = 0;
        std::uint32_t firstPoint = 0;
        std::uint32_t pointCount = 0;
        bool live = false;
    };

    DisplayList();
    ~DisplayList();
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;

    // --- recording: begin, add ops and points, end ---------------------------
    /// Starts the record of an entity; a record it had is replaced at end().
    void begin(AcDbObjectId id);
    void addOp(OpKind kind, Rgb color, std::uint32_t count);
    void addPoint(Point2 p) { m_points.push_back(p); }
    /// Changes the count of the last op added (a Text's or Loops' parts are
    /// known only after them).
    void setLastCount(std::size_t op, std::uint32_t count) { m_ops[op].count = count; }
    std::size_t opCount() const { return m_ops.size(); }
    /// Ends the record with its box. An entity that drew nothing keeps no
    /// record.
    void end(const Box2& box);

    /// Room for this many records (a drawing about to be recorded whole).
    void reserve(std::size_t records);
    /// Drops the entity's record.
    void erase(AcDbObjectId id);
    /// Moves the entity's record by `d` in the plan, as a walk of the entity
    /// moved by `d` would record it: every point moves, but the axes of arcs
    /// and their angles stay. Adds the old and new boxes to `changed`; false
    /// when the entity has no record.
    bool translate(AcDbObjectId id, Point2 d, Box2& changed);
    /// Forgets the grid index, to be built again at the next query that
    /// needs it (cheaper than moving each of many records in it).
    void forgetIndex() { m_index.reset(); }
    void clear();

    /// Live records.
    std::size_t size() const { return m_byId.size(); }
    bool contains(AcDbObjectId id) const { return m_byId.find(id) != nullptr; }
    const Record* find(AcDbObjectId id) const;
    /// The box of everything recorded; empty when nothing is.
    Box2 extents() const;

    /// The live records whose box meets `box`, in drawing order.
    void query(const Box2& box, std::vector<Index>& out) const;
    /// Every live record, in drawing order.
    void all(std::vector<Index>& out) const;
    const Record& record(Index i) const { return m_records[i]; }
    std::span<const Op> ops(const Record& r) const { return {m_ops.data() + r.firstOp, r.opCount}; }
    std::span<const Point2> points(const Record& r) const {
        return {m_points.data() + r.firstPoint, r.pointCount};
    }

    /// Bytes held by the primitives (what a benchmark reports).
    std::size_t memoryBytes() const;

private:
    void drop(Index i);
    void compactIfWasteful();
    void buildIndex() const;
    static ed::Box2 indexBox(const Box2& b);

    std::vector<Record> m_records;
    IdSlots m_byId;
    std::vector<Op> m_ops;
    std::vector<Point2> m_points;
    std::size_t m_deadOps = 0;
    std::size_t m_deadPoints = 0;

    // The record being made.
    AcDbObjectId m_pendingId;
    std::size_t m_pendingOp = 0;
    std::size_t m_pendingPoint = 0;
    bool m_recording = false;

    mutable Box2 m_extents;
    mutable bool m_extentsValid = true;
    mutable std::unique_ptr<ed::SpatialIndex> m_index;
};

} // namespace cad::view
