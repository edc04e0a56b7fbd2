// The display list's storage: one array of ops and one of points for every
// record, so a frame reads memory in order. A replaced record leaves its old
// primitives behind until they outweigh the live ones; then the arrays are
// packed again.
#include "platform/cad/view/DisplayList.h"

#include <algorithm>
#include <cmath>

namespace cad::view {

namespace {
// Fewer dead primitives than this are never worth a pack.
constexpr std::size_t kMinWaste = 1 << 16;
} // namespace

DisplayList::DisplayList() = default;
DisplayList::~DisplayList() = default;

void DisplayList::begin(AcDbObjectId id) {
    m_pendingId = id;
    m_pendingOp = m_ops.size();
    m_pendingPoint = m_points.size();
    m_recording = true;
}

void DisplayList::addOp(OpKind kind, Rgb color, std::uint32_t count) {
    m_ops.push_back({kind, color, count});
}

void DisplayList::end(const Box2& box) {
    if (!m_recording)
        return;
    m_recording = false;
    const bool drewNothing = m_ops.size() == m_pendingOp || box.isEmpty() || m_pendingId.isNull();
    if (drewNothing) {
        m_ops.resize(m_pendingOp);
        m_points.resize(m_pendingPoint);
        if (const Index* found = m_byId.find(m_pendingId)) {
            drop(*found);
            m_byId.erase(m_pendingId);
        }
        return;
    }
    // One lookup whether the entity had a record or not.
    auto [slot, added] = m_byId.tryEmplace(m_pendingId, static_cast<Index>(m_records.size()));
    const Index index = *slot;
    if (added) {
        m_records.emplace_back();
    } else {
        Record& old = m_records[index];
        m_deadOps += old.opCount;
        m_deadPoints += old.pointCount;
        // The old box may have held the extents' edge.
        m_extentsValid = false;
    }
    Record& r = m_records[index];
    r.id = m_pendingId;
    r.box = box;
    r.firstOp = static_cast<std::uint32_t>(m_pendingOp);
    r.opCount = static_cast<std::uint32_t>(m_ops.size() - m_pendingOp);
    r.firstPoint = static_cast<std::uint32_t>(m_pendingPoint);
    r.pointCount = static_cast<std::uint32_t>(m_points.size() - m_pendingPoint);
    r.live = true;
    if (m_extentsValid)
        m_extents.add(box);
    if (m_index)
        m_index->insert(index, indexBox(box));
    compactIfWasteful();
}

void DisplayList::drop(Index i) {
    Record& r = m_records[i];
    if (!r.live)
        return;
    r.live = false;
    m_deadOps += r.opCount;
    m_deadPoints += r.pointCount;
    m_extentsValid = false;
    if (m_index)
        m_index->remove(i);
}

void DisplayList::reserve(std::size_t records) {
    // About two ops and a dozen points an entity.
    m_records.reserve(records);
    m_byId.reserve(records);
    m_ops.reserve(records * 2);
    m_points.reserve(records * 12);
}

void DisplayList::erase(AcDbObjectId id) {
    const Index* found = m_byId.find(id);
    if (found == nullptr)
        return;
    drop(*found);
    m_byId.erase(id);
    compactIfWasteful();
}

bool DisplayList::translate(AcDbObjectId id, Point2 d, Box2& changed) {
    const Index* found = m_byId.find(id);
    if (found == nullptr)
        return false;
    const Index index = *found;
    Record& r = m_records[index];
    changed.add(r.box);
    Point2* points = m_points.data() + r.firstPoint;
    const Op* op = m_ops.data() + r.firstOp;
    const Op* const opEnd = op + r.opCount;
    for (; op != opEnd; ++op) {
        const std::uint32_t n = pointsOf(*op);
        if (op->kind == OpKind::Arc) {
            // The unit circle's axes, its centre, its angles.
            points[2] = points[2] + d;
        } else {
            for (std::uint32_t k = 0; k < n; ++k)
                points[k] = points[k] + d;
        }
        points += n;
    }
    r.box = Box2(r.box.lowerLeft() + d, r.box.upperRight() + d);
    changed.add(r.box);
    m_extentsValid = false;
    if (m_index)
        m_index->insert(index, indexBox(r.box));
    return true;
}

void DisplayList::clear() {
    m_records.clear();
    m_byId.clear();
    m_ops.clear();
    m_points.clear();
    m_deadOps = m_deadPoints = 0;
    m_extents = Box2();
    m_extentsValid = true;
    m_index.reset();
}

const DisplayList::Record* DisplayList::find(AcDbObjectId id) const {
    const Index* found = m_byId.find(id);
    return found == nullptr ? nullptr : &m_records[*found];
}

Box2 DisplayList::extents() const {
    if (!m_extentsValid) {
        m_extents = Box2();
        for (const Record& r : m_records)
            if (r.live)
                m_extents.add(r.box);
        m_extentsValid = true;
    }
    return m_extents;
}

void DisplayList::compactIfWasteful() {
    if (m_recording)
        return;
    const std::size_t waste = m_deadOps + m_deadPoints;
    if (waste < kMinWaste || waste < (m_ops.size() + m_points.size()) / 2)
        return;
    std::vector<Op> ops;
    std::vector<Point2> points;
    ops.reserve(m_ops.size() - m_deadOps);
    points.reserve(m_points.size() - m_deadPoints);
    std::vector<Record> records;
    records.reserve(m_byId.size());
    // Dead records go too; the survivors keep their order.
    for (const Record& r : m_records) {
        if (!r.live)
            continue;
        Record moved = r;
        moved.firstOp = static_cast<std::uint32_t>(ops.size());
        moved.firstPoint = static_cast<std::uint32_t>(points.size());
        ops.insert(ops.end(), m_ops.begin() + r.firstOp, m_ops.begin() + r.firstOp + r.opCount);
        points.insert(points.end(), m_points.begin() + r.firstPoint,
                      m_points.begin() + r.firstPoint + r.pointCount);
        m_byId.set(r.id, static_cast<Index>(records.size()));
        records.push_back(moved);
    }
    m_records = std::move(records);
    m_ops = std::move(ops);
    m_points = std::move(points);
    m_deadOps = m_deadPoints = 0;
    m_index.reset();
}

ed::Box2 DisplayList::indexBox(const Box2& b) {
    return {b.lowerLeft().x, b.lowerLeft().y, b.upperRight().x, b.upperRight().y};
}

void DisplayList::buildIndex() const {
    const Box2 all = extents();
    const double side = std::max(all.width(), all.height());
    // About fifty records per cell for a drawing spread evenly: cells are
    // few enough to build quickly and a cell's boxes are quick to test;
    // never finer than a 4096th of the drawing, so far-flung outliers do
    // not make a grid of millions of cells.
    const double count = static_cast<double>(std::max<std::size_t>(m_byId.size(), 1));
    double cell = side > 0.0 ? std::max(side / std::sqrt(count) * 7.0, side / 4096.0) : 1.0;
    if (!(cell > 0.0) || !std::isfinite(cell))
        cell = 1.0;
    m_index = std::make_unique<ed::SpatialIndex>(cell);
    for (Index i = 0; i < m_records.size(); ++i)
        if (m_records[i].live)
            m_index->insert(i, indexBox(m_records[i].box));
}

void DisplayList::query(const Box2& box, std::vector<Index>& out) const {
    out.clear();
    if (box.isEmpty())
        return;
    const Box2 all = extents();
    if (all.isEmpty())
        return;
    const bool takesAll =
        box.lowerLeft().x <= all.lowerLeft().x && box.lowerLeft().y <= all.lowerLeft().y &&
        box.upperRight().x >= all.upperRight().x && box.upperRight().y >= all.upperRight().y;
    if (takesAll) {
        this->all(out);
        return;
    }
    if (!m_index)
        buildIndex();
    std::vector<ed::SpatialIndex::Key> keys = m_index->query(indexBox(box));
    out.reserve(keys.size());
    if (keys.size() > m_records.size() / 16) {
        // Many: marked and read back in order, cheaper than sorting them.
        std::vector<std::uint8_t> marked(m_records.size());
        for (ed::SpatialIndex::Key k : keys)
            marked[k] = 1;
        for (Index i = 0; i < marked.size(); ++i)
            if (marked[i])
                out.push_back(i);
        return;
    }
    for (ed::SpatialIndex::Key k : keys)
        out.push_back(static_cast<Index>(k));
    std::sort(out.begin(), out.end());
}

void DisplayList::all(std::vector<Index>& out) const {
    out.clear();
    out.reserve(m_byId.size());
    for (Index i = 0; i < m_records.size(); ++i)
        if (m_records[i].live)
            out.push_back(i);
}

std::size_t DisplayList::memoryBytes() const {
    return m_records.capacity() * sizeof(Record) + m_ops.capacity() * sizeof(Op) +
           m_points.capacity() * sizeof(Point2);
}

} // namespace cad::view
