// The drawing walk: one function per kind of entity, each reducing the
// entity to plan-view strokes through the frame of the block it sits in.
#include "platform/cad/plot/DrawingWalk.h"

#include "platform/cad/plot/DashedSink.h"
#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/plot/MTextLayout.h"
#include "platform/cad/plot/TextLayout.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/Linetypes.h"
#include "platform/cad/db/entities/AcDb2dPolyline.h"
#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/AcDbAttributeDefinition.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbDimension.h"
#include "platform/cad/db/entities/AcDbEllipse.h"
#include "platform/cad/db/entities/AcDbFace.h"
#include "platform/cad/db/entities/AcDbHatch.h"
#include "platform/cad/db/entities/AcDbLeader.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbMText.h"
#include "platform/cad/db/entities/AcDbObjectIterator.h"
#include "platform/cad/db/entities/AcDbPoint.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/db/entities/AcDbSolid.h"
#include "platform/cad/db/entities/AcDbSpline.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/db/entities/AcDbTrace.h"
#include "platform/cad/db/entities/AcDbVertex.h"
#include "platform/cad/ge/Ocs.h"
#include "platform/cad/rx/adsdef.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace cad::plot {

namespace {

// Deeper nesting than this is taken for a cycle the block stack missed.
constexpr int kMaxBlockDepth = 64;
// Bulge arcs of polylines are drawn as chords of at most this angle.
constexpr double kArcStep = 2.0 * std::numbers::pi / 180.0;
// Splines are drawn as chords, this many per knot span (per fit segment).
constexpr int kSplineSamples = 16;
// The most line pieces one hatch pattern is drawn with; a pattern finer
// than that for its area is filled instead, as it would look on paper.
constexpr std::size_t kHatchPieces = 200000;

// Where the entities of a block land and what "by block" means for them.
struct Frame {
    AcGeMatrix3d toWorld;
    /// toWorld's entries, read once (the matrix's accessors are calls into
    /// another library, and every point drawn goes through them).
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    void setToWorld(const AcGeMatrix3d& matrix) {
        toWorld = matrix;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                m[i][j] = matrix(i, j);
    }
    int byBlockColor = kColorForeground;
    /// The layer that entities on layer "0" take; null at the top.
    AcDbObjectId byBlockLayer;
    /// What a ByBlock linetype draws: the reference's own linetype and
    /// scale; continuous at the top.
    const DashPattern* byBlockPattern = nullptr;
    double byBlockScale = 1.0;
    int depth = 0;
};

struct LayerInfo {
    int color = kColorForeground;
    bool off = false;
    bool frozen = false;
    bool isZero = false;
    /// The layer's linetype, unscaled; empty for continuous.
    const DashPattern* pattern = nullptr;
};

struct StyleInfo {
    std::shared_ptr<const StrokeFont> font;
    double widthFactor = 1.0;
    double obliqueAngle = 0.0;
};

// What an entity is drawn with, once its layer and colour are resolved.
struct Look {
    Rgb color;
    int colorIndex = kColorForeground;
    AcDbObjectId layer;
    /// The linetype resolved (ByLayer, ByBlock), unscaled, and the
    /// entity's scale of it times a ByBlock reference's; LTSCALE and the
    /// block's size come on top when drawn.
    const DashPattern* pattern = nullptr;
    double linetypeScale = 1.0;
};

// The plan of a point of the frame: the frame's matrix applied as
// AcGeMatrix3d's own product does it (same operations, same order).
Point2 plan(const Frame& f, const AcGePoint3d& p) {
    const auto& m = f.m;
    const double x = m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3];
    const double y = m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3];
    const double w = m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3];
    if (w != 1.0 && w != 0.0)
        return {x / w, y / w};
    return {x, y};
}

// The plan view of the plane through origin spanned by x and y, mapped by
// the frame.
Affine2 planAffine(const Frame& f, const AcGePoint3d& origin, const AcGeVector3d& x,
                   const AcGeVector3d& y) {
    const auto& m = f.m;
    const Point2 o = plan(f, origin);
    const Point2 ex{m[0][0] * x.x + m[0][1] * x.y + m[0][2] * x.z,
                    m[1][0] * x.x + m[1][1] * x.y + m[1][2] * x.z};
    const Point2 ey{m[0][0] * y.x + m[0][1] * y.y + m[0][2] * y.z,
                    m[1][0] * y.x + m[1][1] * y.y + m[1][2] * y.z};
    return {ex.x, ex.y, ey.x, ey.y, o.x, o.y};
}

OcsAxes axesOf(const AcGeVector3d& normal) {
    // Nearly every entity has the world's normal, whose axes are the
    // world's (exactly what the arbitrary-axis rule gives for it).
    if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0 && !std::signbit(normal.x) &&
        !std::signbit(normal.y))
        return {AcGeVector3d::kXAxis, AcGeVector3d::kYAxis, AcGeVector3d::kZAxis};
    if (std::optional<OcsAxes> axes = ocsAxes(normal))
        return *axes;
    return {AcGeVector3d::kXAxis, AcGeVector3d::kYAxis, AcGeVector3d::kZAxis};
}

// A string the entity hands out as a new copy.
std::string takeString(char* s) {
    std::string out = s ? s : "";
    if (s)
        acutDelString(s);
    return out;
}

} // namespace

struct DrawingWalk::Impl {
    const AcDbDatabase& db;
    PlotSpace space;
    FontRegistry& fonts;
    PlotCounts counts;
    PlotSink* sink = nullptr;
    DashedSink* dashed = nullptr;
    /// Read at the first linetype that is not Continuous: finding the
    /// drawing's LTYPE records means looking at every object.
    std::optional<LinetypePatterns> linetypes;
    std::unordered_map<AcDbObjectId, LayerInfo> layers;
    std::unordered_map<AcDbObjectId, StyleInfo> styles;
    /// Patterns by interned linetype name.
    std::unordered_map<const std::string*, const DashPattern*> patterns;
    std::vector<AcDbObjectId> blockStack;
    /// Layouts of the texts met, by font, shape and string: a drawing repeats
    /// its texts (tags, numbers, stamps), and a display list recording
    /// entities one by one meets the same texts again after every edit.
    std::unordered_map<std::string, std::unique_ptr<TextLayout>> textLayouts;
    std::string layoutKey;

    Impl(const AcDbDatabase& d, PlotSpace s, FontRegistry& f) : db(d), space(s), fonts(f) {}

    const LayerInfo& layer(AcDbObjectId id);
    const StyleInfo& style(AcDbObjectId id);
    const TextLayout& layoutOf(const StrokeFont& font, std::string_view text,
                               const TextShape& shape);
    const DashPattern* patternOf(const std::string* name);
    std::optional<Look> lookOf(const AcDbEntity& e, const Frame& frame);
    void setDashes(const Look& look, const Frame& frame);

    void walkBlock(AcDbObjectId blockId, const Frame& frame);
    enum class Kind : std::uint8_t {
        BlockReference,
        AttributeDefinition,
        Attribute,
        Text,
        Line,
        Arc,
        Circle,
        Polyline,
        Ellipse,
        Polyline2d,
        Polyline3d,
        Hatch,
        Spline,
        Point,
        Solid,
        Trace,
        Face,
        MText,
        Leader,
        Dimension,
        Other,
    };
    struct PolylineScratch {
        std::vector<Point2> points, along, across, band;
    } polylineScratch;
    /// The kinds of the classes met so far (a drawing has few).
    std::vector<std::pair<const AcRxClass*, Kind>> kinds;
    static Kind classify(const AcDbEntity& e);
    Kind kindOf(const AcDbEntity& e);
    void draw(const AcDbEntity& e, const Frame& frame, bool mayExplode);
    bool drawOther(const AcDbEntity& e, const Look& look, const Frame& f, bool mayExplode);
    void line(const AcDbLine& e, const Frame& f);
    void circle(const AcDbCircle& e, const Frame& f);
    void arc(const AcDbArc& e, const Frame& f);
    void polyline(const AcDbPolyline& e, const Frame& f);
    void ellipse(const AcDbEllipse& e, const Frame& f);
    void spline(const AcDbSpline& e, const Frame& f);
    void hatch(const AcDbHatch& e, const Frame& f);
    void polyline3d(const AcDb3dPolyline& e, const Frame& f);
    void point(const AcDbPoint& e, const Frame& f);
    template <class Filled>
    void filledCorners(const Filled& e, const Frame& f);
    void face(const AcDbFace& e, const Frame& f);
    void text(const AcDbText& e, std::string_view string, const Frame& f);
    void mtext(const AcDbMText& e, const Frame& f);
    void leader(const AcDbLeader& e, const Frame& f);
    void rotatedDimension(const AcDbRotatedDimension& e, const Frame& f);
    void arrowHead(const AcGePoint3d& tip, AcGeVector3d along, double size,
                   const AcGeVector3d& normal, const Frame& f);
    void blockReference(const AcDbBlockReference& e, const Look& look, const Frame& f);
    bool exploded(const AcDbEntity& e, const Frame& f);
    AcDbObjectId proxyDimensionBlock(const AcDbEntity& e) const;
};

// The block a dimension kept as a proxy names in its group 2; null for
// anything else or a name the drawing has no block of.
AcDbObjectId DrawingWalk::Impl::proxyDimensionBlock(const AcDbEntity& e) const {
    const auto* proxy = AcDbProxyEntity::cast(&e);
    if (proxy == nullptr || proxy->proxyData().dxfName != "DIMENSION")
        return AcDbObjectId::kNull;
    for (const cad::DxfItem& item : proxy->proxyData().dxfItems) {
        if (item.code != 2 || item.text.empty())
            continue;
        AcDbBlockTable* raw = nullptr;
        if (const_cast<AcDbDatabase&>(db).getBlockTable(raw, AcDb::kForRead) != Acad::eOk)
            return AcDbObjectId::kNull;
        AcDbObjectPointer<AcDbBlockTable> table(raw);
        AcDbObjectId id;
        if (table->getAt(item.text.c_str(), id) != Acad::eOk)
            return AcDbObjectId::kNull;
        return id;
    }
    return AcDbObjectId::kNull;
}

const LayerInfo& DrawingWalk::Impl::layer(AcDbObjectId id) {
    auto it = layers.find(id);
    if (it != layers.end())
        return it->second;
    LayerInfo info;
    AcDbObjectPointer<AcDbLayerTableRecord> record(id, AcDb::kForRead);
    if (record) {
        info.color = std::abs(record->colorIndex());
        info.off = record->isOff();
        info.frozen = record->isFrozen();
        info.isZero = record->nameRef() == "0";
        info.pattern = patternOf(cad::internLinetype(record->linetypeName()));
    }
    return layers.emplace(id, info).first->second;
}

const StyleInfo& DrawingWalk::Impl::style(AcDbObjectId id) {
    auto it = styles.find(id);
    if (it != styles.end())
        return it->second;
    StyleInfo info;
    AcDbObjectPointer<AcDbTextStyleTableRecord> record(id, AcDb::kForRead);
    const char* file = nullptr;
    if (record && record->fileName(file) == Acad::eOk && file) {
        info.font = fonts.font(file);
        info.widthFactor = record->xScale();
        info.obliqueAngle = record->obliquingAngle();
    } else {
        info.font = fonts.defaultFont();
    }
    return styles.emplace(id, info).first->second;
}

const TextLayout& DrawingWalk::Impl::layoutOf(const StrokeFont& font, std::string_view text,
                                              const TextShape& shape) {
    // Few enough that a drawing of unique texts does not hold them all.
    constexpr std::size_t kMaxLayouts = 4096;
    const StrokeFont* fontAddress = &font;
    const double numbers[] = {shape.height, shape.widthFactor, shape.obliqueAngle};
    // The key is built in a buffer kept between texts: most are found.
    std::string& key = layoutKey;
    key.assign(reinterpret_cast<const char*>(&fontAddress), sizeof fontAddress);
    key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    key.append(text);
    auto found = textLayouts.find(key);
    if (found != textLayouts.end())
        return *found->second;
    if (textLayouts.size() >= kMaxLayouts)
        textLayouts.clear();
    auto layout = std::make_unique<TextLayout>(font, text, shape);
    return *textLayouts.emplace(key, std::move(layout)).first->second;
}

const DashPattern* DrawingWalk::Impl::patternOf(const std::string* name) {
    if (name == nullptr || name == cad::linetypeByBlock())
        return nullptr;
    auto it = patterns.find(name);
    if (it == patterns.end()) {
        if (cad::isSpecialLinetype(*name))
            return patterns.emplace(name, nullptr).first->second;
        if (!linetypes)
            linetypes.emplace(db);
        const DashPattern& pattern = linetypes->pattern(*name);
        it = patterns.emplace(name, pattern.empty() ? nullptr : &pattern).first;
    }
    return it->second;
}

// Dashes are lengths of the entity's own space: a block drawn larger draws
// them larger (its X axis stands for the whole, as for texts).
void DrawingWalk::Impl::setDashes(const Look& look, const Frame& frame) {
    if (dashed == nullptr)
        return;
    if (look.pattern == nullptr) {
        dashed->setDashes({});
        return;
    }
    const double ltscale = db.ltscale() > 0.0 ? db.ltscale() : 1.0;
    const double size = frame.depth > 0 ? (frame.toWorld * AcGeVector3d::kXAxis).length() : 1.0;
    dashed->setDashes(*look.pattern, look.linetypeScale * ltscale * (size > 0.0 ? size : 1.0));
}

std::optional<Look> DrawingWalk::Impl::lookOf(const AcDbEntity& e, const Frame& frame) {
    Look look;
    look.layer = e.layerId();
    const LayerInfo* info = &layer(look.layer);
    if (info->isZero && !frame.byBlockLayer.isNull()) {
        look.layer = frame.byBlockLayer;
        info = &layer(look.layer);
    }
    if (info->frozen)
        return std::nullopt;
    int index = e.colorIndex();
    if (index == kColorByLayer)
        index = info->color;
    else if (index == kColorByBlock)
        index = frame.byBlockColor;
    look.colorIndex = index;
    look.color = colorOfIndex(index);
    const std::string* linetype = e.linetypeRef();
    look.linetypeScale = e.linetypeScale();
    if (linetype == nullptr) {
        look.pattern = info->pattern;
    } else if (linetype == cad::linetypeByBlock()) {
        look.pattern = frame.byBlockPattern;
        look.linetypeScale *= frame.byBlockScale;
    } else {
        look.pattern = patternOf(linetype);
    }
    // An off layer hides its own entities; the contents of a reference on it
    // still show where they sit on layers of their own.
    if (info->off && !AcDbBlockReference::cast(&e))
        return std::nullopt;
    return look;
}

void DrawingWalk::Impl::walkBlock(AcDbObjectId blockId, const Frame& frame) {
    // A block that holds itself, directly or further down, would never end.
    if (std::find(blockStack.begin(), blockStack.end(), blockId) != blockStack.end() ||
        frame.depth > kMaxBlockDepth) {
        ++counts.recursiveBlocks;
        return;
    }
    AcDbObjectPointer<AcDbBlockTableRecord> record(blockId, AcDb::kForRead);
    if (!record)
        return;
    AcDbBlockTableRecordIterator* rawIterator = nullptr;
    if (record->newIterator(rawIterator) != Acad::eOk)
        return;
    std::unique_ptr<AcDbBlockTableRecordIterator> iterator(rawIterator);
    blockStack.push_back(blockId);
    for (; !iterator->done(); iterator->step()) {
        AcDbEntity* raw = nullptr;
        if (iterator->getEntity(raw, AcDb::kForRead) != Acad::eOk) {
            ++counts.unreadable;
            continue;
        }
        AcDbObjectPointer<AcDbEntity> entity(raw);
        draw(*entity.object(), frame, true);
    }
    blockStack.pop_back();
}

// The kinds of entity the walk draws, in the order they are told apart: a
// class derived from one is drawn as the first it derives from.
DrawingWalk::Impl::Kind DrawingWalk::Impl::classify(const AcDbEntity& e) {
    if (AcDbBlockReference::cast(&e))
        return Kind::BlockReference;
    if (AcDbAttributeDefinition::cast(&e))
        return Kind::AttributeDefinition;
    if (AcDbAttribute::cast(&e))
        return Kind::Attribute;
    if (AcDbText::cast(&e))
        return Kind::Text;
    if (AcDbLine::cast(&e))
        return Kind::Line;
    if (AcDbArc::cast(&e))
        return Kind::Arc;
    if (AcDbCircle::cast(&e))
        return Kind::Circle;
    if (AcDbPolyline::cast(&e))
        return Kind::Polyline;
    if (AcDbEllipse::cast(&e))
        return Kind::Ellipse;
    if (AcDb2dPolyline::cast(&e))
        return Kind::Polyline2d;
    if (AcDb3dPolyline::cast(&e))
        return Kind::Polyline3d;
    if (AcDbHatch::cast(&e))
        return Kind::Hatch;
    if (AcDbSpline::cast(&e))
        return Kind::Spline;
    if (AcDbPoint::cast(&e))
        return Kind::Point;
    if (AcDbSolid::cast(&e))
        return Kind::Solid;
    if (AcDbTrace::cast(&e))
        return Kind::Trace;
    if (AcDbFace::cast(&e))
        return Kind::Face;
    if (AcDbMText::cast(&e))
        return Kind::MText;
    if (AcDbLeader::cast(&e))
        return Kind::Leader;
    if (AcDbDimension::cast(&e))
        return Kind::Dimension;
    return Kind::Other;
}

// A class's kind is found once per walk: the chain of casts above costs
// more than drawing a line.
DrawingWalk::Impl::Kind DrawingWalk::Impl::kindOf(const AcDbEntity& e) {
    const AcRxClass* cls = e.isA();
    for (const auto& [known, kind] : kinds) {
        if (known == cls)
            return kind;
    }
    const Kind kind = classify(e);
    if (cls != nullptr)
        kinds.emplace_back(cls, kind);
    return kind;
}

void DrawingWalk::Impl::draw(const AcDbEntity& e, const Frame& f, bool mayExplode) {
    std::optional<Look> look = lookOf(e, f);
    if (!look)
        return;
    sink->setColor(look->color);
    setDashes(*look, f);
    // What every kind here derives from is known, so the casts are static.
    switch (kindOf(e)) {
    case Kind::BlockReference:
        blockReference(static_cast<const AcDbBlockReference&>(e), *look, f);
        break;
    case Kind::AttributeDefinition: {
        // A definition shows its tag where it stands in a space; inside a
        // block only a constant one shows, with its value.
        const auto& def = static_cast<const AcDbAttributeDefinition&>(e);
        if (def.isInvisible())
            return;
        if (f.depth == 0)
            text(def, def.tagConst(), f);
        else if (def.isConstant())
            text(def, def.textStringConst(), f);
        else
            return;
        break;
    }
    case Kind::Attribute: {
        const auto& att = static_cast<const AcDbAttribute&>(e);
        if (att.isInvisible())
            return;
        text(att, att.textStringConst(), f);
        break;
    }
    case Kind::Text: {
        const auto& t = static_cast<const AcDbText&>(e);
        text(t, t.textStringConst(), f);
        break;
    }
    case Kind::Line:
        line(static_cast<const AcDbLine&>(e), f);
        break;
    case Kind::Arc:
        arc(static_cast<const AcDbArc&>(e), f);
        break;
    case Kind::Circle:
        circle(static_cast<const AcDbCircle&>(e), f);
        break;
    case Kind::Polyline:
        polyline(static_cast<const AcDbPolyline&>(e), f);
        break;
    case Kind::Ellipse:
        ellipse(static_cast<const AcDbEllipse&>(e), f);
        break;
    case Kind::Polyline2d: {
        AcDbPolyline shape;
        if (static_cast<const AcDb2dPolyline&>(e).getLightweight(shape) != Acad::eOk) {
            ++counts.unreadable;
            return;
        }
        polyline(shape, f);
        break;
    }
    case Kind::Polyline3d:
        polyline3d(static_cast<const AcDb3dPolyline&>(e), f);
        break;
    case Kind::Hatch:
        hatch(static_cast<const AcDbHatch&>(e), f);
        break;
    case Kind::Spline:
        spline(static_cast<const AcDbSpline&>(e), f);
        break;
    case Kind::Point:
        point(static_cast<const AcDbPoint&>(e), f);
        break;
    case Kind::Solid:
        filledCorners(static_cast<const AcDbSolid&>(e), f);
        break;
    case Kind::Trace:
        filledCorners(static_cast<const AcDbTrace&>(e), f);
        break;
    case Kind::Face:
        face(static_cast<const AcDbFace&>(e), f);
        break;
    case Kind::MText:
        mtext(static_cast<const AcDbMText&>(e), f);
        break;
    case Kind::Leader:
        leader(static_cast<const AcDbLeader&>(e), f);
        break;
    case Kind::Dimension:
        if (const auto& dim = static_cast<const AcDbDimension&>(e); !dim.dimBlockId().isNull()) {
            // A dimension's block holds its drawing in world coordinates.
            Frame inner = f;
            inner.byBlockColor = look->colorIndex;
            inner.byBlockLayer = look->layer;
            inner.byBlockPattern = look->pattern;
            inner.byBlockScale = look->linetypeScale;
            inner.depth = f.depth + 1;
            walkBlock(dim.dimBlockId(), inner);
            sink->setColor(look->color);
            break;
        }
        if (!drawOther(e, *look, f, mayExplode))
            return;
        break;
    case Kind::Other:
        if (!drawOther(e, *look, f, mayExplode))
            return;
        break;
    }
    ++counts.drawn;
}

// A dimension without a block of its own, a proxy, a plug-in's entity.
bool DrawingWalk::Impl::drawOther(const AcDbEntity& e, const Look& look, const Frame& f,
                                  bool mayExplode) {
    if (AcDbObjectId block = proxyDimensionBlock(e); !block.isNull()) {
        // A dimension of a type the host does not model (diameter, radius,
        // angular, ordinate) still names its drawing's block.
        Frame inner = f;
        inner.byBlockColor = look.colorIndex;
        inner.byBlockLayer = look.layer;
        inner.byBlockPattern = look.pattern;
        inner.byBlockScale = look.linetypeScale;
        inner.depth = f.depth + 1;
        walkBlock(block, inner);
        sink->setColor(look.color);
    } else if (auto* rotated = AcDbRotatedDimension::cast(&e)) {
        rotatedDimension(*rotated, f);
    } else if (!mayExplode || !exploded(e, f)) {
        ++counts.undrawable;
        return false;
    }
    return true;
}

void DrawingWalk::Impl::line(const AcDbLine& e, const Frame& f) {
    Point2 points[] = {plan(f, e.startPoint()), plan(f, e.endPoint())};
    sink->polyline(points, Closure::Open);
}

void DrawingWalk::Impl::circle(const AcDbCircle& e, const Frame& f) {
    OcsAxes axes = axesOf(e.normal());
    double r = e.radius();
    sink->arc(planAffine(f, e.center(), axes.xAxis * r, axes.yAxis * r), 0.0,
              2.0 * std::numbers::pi);
}

void DrawingWalk::Impl::arc(const AcDbArc& e, const Frame& f) {
    OcsAxes axes = axesOf(e.normal());
    double r = e.radius();
    const double start = e.startAngle();
    // Counter-clockwise from start to end, less than a full turn; equal
    // angles make the full circle. Angles from a file may be any size, so
    // the sweep is reduced rather than stepped.
    double sweep = std::fmod(e.endAngle() - start, 2.0 * std::numbers::pi);
    if (!std::isfinite(start) || !std::isfinite(sweep))
        return;
    if (sweep <= 0.0)
        sweep += 2.0 * std::numbers::pi;
    sink->arc(planAffine(f, e.center(), axes.xAxis * r, axes.yAxis * r), start, start + sweep);
}

void DrawingWalk::Impl::polyline(const AcDbPolyline& e, const Frame& f) {
    const unsigned n = e.numVerts();
    if (n == 0)
        return;
    OcsAxes axes = axesOf(e.normal());
    // Object coordinates of the polyline's plane to the plan.
    Affine2 toPlan =
        planAffine(f, AcGePoint3d::kOrigin + axes.zAxis * e.elevation(), axes.xAxis, axes.yAxis);
    auto vertex = [&](unsigned i) {
        AcGePoint2d p;
        e.getPointAt(i, p);
        return Point2{p.x, p.y};
    };
    // The walk's own arrays, kept between polylines (a polyline is never
    // drawn inside another).
    std::vector<Point2>& points = polylineScratch.points;
    points.clear();
    points.push_back(toPlan.apply(vertex(0)));
    const bool closed = e.isClosed();
    const unsigned segments = closed ? n : n - 1;
    // A segment with a width is drawn as the band it covers: its points in
    // object coordinates, each with the direction across the segment there.
    std::vector<Point2>& along = polylineScratch.along;
    std::vector<Point2>& across = polylineScratch.across;
    std::vector<Point2>& band = polylineScratch.band;
    for (unsigned i = 0; i < segments; ++i) {
        Point2 a = vertex(i);
        Point2 b = vertex((i + 1) % n);
        along.assign(1, a);
        across.clear();
        double bulge = 0.0;
        e.getBulgeAt(i, bulge);
        Point2 chord = b - a;
        double length = std::hypot(chord.x, chord.y);
        if (bulge != 0.0 && std::isfinite(bulge) && !(a == b)) {
            // Bulge = tan(included angle / 4); the centre lies on the chord's
            // perpendicular bisector, to the left for a positive bulge.
            double theta = 4.0 * std::atan(bulge);
            double radius = length / (2.0 * std::sin(theta / 2.0));
            Point2 mid = (a + b) * 0.5;
            Point2 left{-chord.y / length, chord.x / length};
            double toCentre = radius * std::cos(theta / 2.0);
            Point2 centre = mid + left * toCentre;
            double startAngle = std::atan2(a.y - centre.y, a.x - centre.x);
            int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(theta) / kArcStep)));
            double r = std::fabs(radius);
            for (int k = 1; k < steps; ++k) {
                double t = startAngle + theta * k / steps;
                along.push_back({centre.x + r * std::cos(t), centre.y + r * std::sin(t)});
            }
            along.push_back(b);
            for (const Point2& q : along)
                across.push_back((q - centre) * (1.0 / r));
        } else {
            along.push_back(b);
            Point2 normal = length > 0.0 ? Point2{-chord.y / length, chord.x / length} : Point2{};
            across.assign(along.size(), normal);
        }
        for (std::size_t k = 1; k < along.size(); ++k)
            points.push_back(toPlan.apply(along[k]));

        double startWidth = -1.0;
        double endWidth = -1.0;
        e.getWidthsAt(i, startWidth, endWidth);
        if (startWidth < 0.0)
            startWidth = e.constantWidth();
        if (endWidth < 0.0)
            endWidth = e.constantWidth();
        if (!(startWidth > 0.0 || endWidth > 0.0) || !(length > 0.0))
            continue;
        band.clear();
        const std::size_t m = along.size();
        for (std::size_t k = 0; k < m; ++k) {
            double w = startWidth + (endWidth - startWidth) * static_cast<double>(k) / (m - 1);
            band.push_back(toPlan.apply(along[k] + across[k] * (w / 2.0)));
        }
        for (std::size_t k = m; k-- > 0;) {
            double w = startWidth + (endWidth - startWidth) * static_cast<double>(k) / (m - 1);
            band.push_back(toPlan.apply(along[k] - across[k] * (w / 2.0)));
        }
        sink->fill(band);
    }
    sink->polyline(points, Closure::Open);
}

void DrawingWalk::Impl::ellipse(const AcDbEllipse& e, const Frame& f) {
    // The unit circle's point (cos t, sin t) is the ellipse's point of
    // parameter t.
    const double start = e.startParam();
    sink->arc(planAffine(f, e.center(), e.majorAxis(), e.minorAxis()), start, start + e.sweep());
}

void DrawingWalk::Impl::spline(const AcDbSpline& e, const Frame& f) {
    std::vector<AcGePoint3d> along = e.sample(kSplineSamples);
    std::vector<Point2> points;
    points.reserve(along.size());
    for (const AcGePoint3d& p : along)
        points.push_back(plan(f, p));
    sink->polyline(points, Closure::Open);
}

// A solid hatch fills its loops (holes left open); a pattern draws its
// lines inside them.
void DrawingWalk::Impl::hatch(const AcDbHatch& e, const Frame& f) {
    // A pattern has dashes of its own; the linetype is the boundary's.
    if (dashed)
        dashed->setDashes({});
    const OcsAxes axes = axesOf(e.normal());
    const Affine2 toPlan =
        planAffine(f, AcGePoint3d::kOrigin + axes.zAxis * e.elevation(), axes.xAxis, axes.yAxis);
    const std::vector<std::vector<AcGePoint2d>> polygons = e.loopPolygons();
    std::vector<std::vector<Point2>> loops;
    for (const std::vector<AcGePoint2d>& polygon : polygons) {
        std::vector<Point2>& loop = loops.emplace_back();
        for (const AcGePoint2d& p : polygon)
            loop.push_back({p.x, p.y});
    }
    if (loops.empty())
        return;
    auto fillAll = [&] {
        std::vector<std::vector<Point2>> planned;
        for (const std::vector<Point2>& loop : loops) {
            std::vector<Point2>& out = planned.emplace_back();
            for (Point2 p : loop)
                out.push_back(toPlan.apply(p));
        }
        std::vector<std::span<const Point2>> planSpans(planned.begin(), planned.end());
        sink->fillLoops(planSpans);
    };
    const std::vector<AcDbHatch::PatternLine>& lines = e.patternLines();
    if (e.isSolidFill() || lines.empty()) {
        if (e.isSolidFill()) {
            fillAll();
        } else {
            for (const std::vector<Point2>& loop : loops) {
                std::vector<Point2> outline;
                for (Point2 p : loop)
                    outline.push_back(toPlan.apply(p));
                sink->polyline(outline, Closure::Closed);
            }
        }
        return;
    }
    std::size_t budget = kHatchPieces;
    const bool whole =
        e.forEachPatternPiece(polygons, budget, [&](const AcGePoint2d& a, const AcGePoint2d& b) {
            Point2 piece[] = {toPlan.apply({a.x, a.y}), toPlan.apply({b.x, b.y})};
            sink->polyline(a == b ? std::span<const Point2>(piece, 1)
                                  : std::span<const Point2>(piece),
                           Closure::Open);
        });
    if (!whole)
        fillAll();
}

void DrawingWalk::Impl::polyline3d(const AcDb3dPolyline& e, const Frame& f) {
    std::vector<Point2> points;
    for (AcDbObjectId id : e.vertexIds()) {
        AcDbObjectPointer<AcDb3dPolylineVertex> vertex(id, AcDb::kForRead);
        if (vertex && !vertex->isFrameOnly())
            points.push_back(plan(f, vertex->position()));
    }
    if (!points.empty())
        sink->polyline(points, e.isClosed() ? Closure::Closed : Closure::Open);
}

// A point plots as a dot, the look of the default point style.
void DrawingWalk::Impl::point(const AcDbPoint& e, const Frame& f) {
    Point2 dot[] = {plan(f, e.position())};
    sink->polyline(dot, Closure::Open);
}

// Solids and traces fill corners 0, 1, 3, 2, in that order round the
// outline; a triangle repeats its third corner.
template <class Filled>
void DrawingWalk::Impl::filledCorners(const Filled& e, const Frame& f) {
    AcGePoint3d corners[4];
    for (Adesk::UInt16 i = 0; i < 4; ++i)
        e.getPointAt(i, corners[i]);
    Point2 outline[] = {plan(f, corners[0]), plan(f, corners[1]), plan(f, corners[3]),
                        plan(f, corners[2])};
    sink->fill(outline);
    sink->polyline(outline, Closure::Closed);
}

// A 3D face shows the edges that are visible, in the plan view.
void DrawingWalk::Impl::face(const AcDbFace& e, const Frame& f) {
    AcGePoint3d corners[4];
    for (Adesk::UInt16 i = 0; i < 4; ++i)
        e.getVertexAt(i, corners[i]);
    for (Adesk::UInt16 i = 0; i < 4; ++i) {
        Adesk::Boolean visible = true;
        e.isEdgeVisibleAt(i, visible);
        const AcGePoint3d& to = corners[(i + 1) % 4];
        if (!visible || corners[i].isEqualTo(to))
            continue;
        Point2 edge[] = {plan(f, corners[i]), plan(f, to)};
        sink->polyline(edge, Closure::Open);
    }
}

void DrawingWalk::Impl::text(const AcDbText& e, std::string_view string, const Frame& f) {
    const StyleInfo& st = style(e.textStyle());
    const double h = e.height();
    if (!(h > 0.0) || string.empty())
        return;
    std::string_view shown = plottedPart(string);
    counts.cutTexts += shown.size() < string.size();
    const TextLayout& layout =
        layoutOf(*st.font, shown, TextShape{h, e.widthFactor(), e.oblique()});
    const Box2& box = layout.box();
    const OcsAxes axes = axesOf(e.normal());

    const AcDb::TextHorzMode hm = e.horizontalMode();
    const AcDb::TextVertMode vm = e.verticalMode();
    AcGePoint3d ref = e.position();
    double rotation = e.rotation();
    double sx = 1.0, sy = 1.0;
    double u0 = 0.0, v0 = 0.0;
    bool placed = false;
    if (hm == AcDb::kTextAlign || hm == AcDb::kTextFit) {
        // The text spans from the position to the alignment point, along the
        // line between them; aligned keeps its proportions, fit its height.
        AcGeVector3d span = e.alignmentPoint() - e.position();
        AcGeVector3d inPlane = span - axes.zAxis * span.dotProduct(axes.zAxis);
        double length = inPlane.length();
        if (length > 1e-12 && box.width() > 0.0) {
            rotation = std::atan2(inPlane.dotProduct(axes.yAxis), inPlane.dotProduct(axes.xAxis));
            sx = length / box.width();
            sy = hm == AcDb::kTextAlign ? sx : 1.0;
            u0 = -box.lowerLeft().x;
            placed = true;
        }
    } else if (hm == AcDb::kTextMid) {
        // Centred on its ink along the baseline and on half its height
        // across, whatever the vertical mode says.
        ref = e.alignmentPoint();
        u0 = -box.center().x;
        v0 = -h / 2;
        placed = true;
    }
    if (!placed) {
        if (hm != AcDb::kTextLeft || vm != AcDb::kTextBase)
            ref = e.alignmentPoint();
        if (hm == AcDb::kTextCenter)
            u0 = -box.center().x;
        else if (hm == AcDb::kTextRight)
            u0 = -box.upperRight().x;
        // The bottom line is the font's, where its deepest descenders end,
        // so a string sits at the same height whatever letters it holds.
        switch (vm) {
        case AcDb::kTextBottom:
            v0 = st.font->descent() * h;
            break;
        case AcDb::kTextVertMid:
            v0 = -h / 2;
            break;
        case AcDb::kTextTop:
            v0 = -h;
            break;
        default:
            break;
        }
    }
    // Backwards and upside-down texts mirror about their reference point.
    const double mx = e.isMirroredInX() ? -1.0 : 1.0;
    const double my = e.isMirroredInY() ? -1.0 : 1.0;
    AcGeVector3d xDir = axes.xAxis * std::cos(rotation) + axes.yAxis * std::sin(rotation);
    AcGeVector3d yDir = axes.zAxis.crossProduct(xDir);
    AcGeVector3d ex = xDir * (sx * mx);
    AcGeVector3d ey = yDir * (sy * my);
    AcGePoint3d origin = ref + ex * u0 + ey * v0;
    sink->text(layout, planAffine(f, origin, ex, ey));
}

void DrawingWalk::Impl::mtext(const AcDbMText& e, const Frame& f) {
    const StyleInfo& st = style(e.textStyle());
    const double h = e.textHeight();
    if (!(h > 0.0))
        return;
    MTextShape shape;
    shape.text = TextShape{h, st.widthFactor, st.obliqueAngle};
    shape.width = e.width();
    shape.lineSpacingFactor = e.lineSpacingFactor();
    shape.attachment = static_cast<MTextAttachment>(e.attachment());
    const std::string contents = takeString(e.contents());
    std::string_view shown = plottedPart(contents);
    counts.cutTexts += shown.size() < contents.size();
    MTextLayout layout(*st.font, shown, shape);
    const OcsAxes axes = axesOf(e.normal());
    AcGeVector3d x = e.direction();
    x = x - axes.zAxis * x.dotProduct(axes.zAxis);
    if (x.isZeroLength())
        x = axes.xAxis;
    x.normalize();
    AcGeVector3d y = axes.zAxis.crossProduct(x);
    for (const MTextLayout::Line& line : layout.lines()) {
        AcGePoint3d origin = e.location() + x * line.origin.x + y * line.origin.y;
        sink->text(line.layout, planAffine(f, origin, x, y));
    }
}

void DrawingWalk::Impl::leader(const AcDbLeader& e, const Frame& f) {
    const int n = e.numVertices();
    if (n < 1)
        return;
    std::vector<Point2> points;
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        points.push_back(plan(f, e.vertexAt(i)));
    if (e.isSplined() && n >= 3) {
        // A smooth curve through every vertex (Catmull-Rom, as Beziers),
        // leaving the first vertex towards the second like the straight one.
        std::vector<Point2> curve{points[0]};
        auto at = [&](int i) { return points[static_cast<std::size_t>(std::clamp(i, 0, n - 1))]; };
        for (int i = 0; i + 1 < n; ++i) {
            curve.push_back(at(i) + (at(i + 1) - at(i - 1)) * (1.0 / 6.0));
            curve.push_back(at(i + 1) - (at(i + 2) - at(i)) * (1.0 / 6.0));
            curve.push_back(at(i + 1));
        }
        sink->bezier(curve);
    } else {
        sink->polyline(points, Closure::Open);
    }
    if (!e.hasArrowHead() || n < 2)
        return;
    const double size = e.arrowSize();
    AcGePoint3d tip = e.vertexAt(0);
    AcGeVector3d along = e.vertexAt(1) - tip;
    // No room for the arrow on a first segment shorter than it.
    if (size > 0.0 && along.length() >= size)
        arrowHead(tip, along, size, e.normal(), f);
}

// A closed filled arrow: `size` long, a third of that wide, its tip at
// `tip`, its base towards `along`.
void DrawingWalk::Impl::arrowHead(const AcGePoint3d& tip, AcGeVector3d along, double size,
                                  const AcGeVector3d& normal, const Frame& f) {
    const OcsAxes axes = axesOf(normal);
    along = along - axes.zAxis * along.dotProduct(axes.zAxis);
    if (along.isZeroLength() || !(size > 0.0))
        return;
    along.normalize();
    AcGeVector3d side = axes.zAxis.crossProduct(along) * (size / 6.0);
    AcGePoint3d base = tip + along * size;
    Point2 head[] = {plan(f, tip), plan(f, base + side), plan(f, base - side)};
    sink->fill(head);
}

// A linear dimension that came without its block: extension lines from the
// measured points to the dimension line, the line with an arrow at each end
// and the measurement (or the user's text) above its middle.
void DrawingWalk::Impl::rotatedDimension(const AcDbRotatedDimension& e, const Frame& f) {
    const double scale = db.dimscale() != 0.0 ? db.dimscale() : 1.0;
    const OcsAxes axes = axesOf(e.normal());
    const AcGeVector3d along =
        axes.xAxis * std::cos(e.rotation()) + axes.yAxis * std::sin(e.rotation());
    const AcGeVector3d up = axes.zAxis.crossProduct(along);
    const AcGePoint3d onLine = e.dimLinePoint();
    auto project = [&](const AcGePoint3d& p) {
        return onLine + along * (p - onLine).dotProduct(along);
    };
    const AcGePoint3d end1 = project(e.xLine1Point());
    const AcGePoint3d end2 = project(e.xLine2Point());
    for (auto [from, to] : {std::pair{e.xLine1Point(), end1}, std::pair{e.xLine2Point(), end2}}) {
        Point2 extension[] = {plan(f, from), plan(f, to)};
        sink->polyline(extension, Closure::Open);
    }
    Point2 dimLine[] = {plan(f, end1), plan(f, end2)};
    sink->polyline(dimLine, Closure::Open);
    const double arrow = db.dimasz() * scale;
    if (end1.distanceTo(end2) >= 2 * arrow) {
        arrowHead(end1, end2 - end1, arrow, e.normal(), f);
        arrowHead(end2, end1 - end2, arrow, e.normal(), f);
    }

    char number[64];
    std::snprintf(number, sizeof number, "%.*f", std::clamp<int>(db.luprec(), 0, 8),
                  e.measurement());
    std::string label = e.dimensionTextConst() ? e.dimensionTextConst() : "";
    if (label.empty())
        label = "<>";
    if (std::size_t at = label.find("<>"); at != std::string::npos)
        label.replace(at, 2, number);
    const double h = db.dimtxt() * scale;
    if (!(h > 0.0))
        return;
    TextLayout layout(*fonts.defaultFont(), label, TextShape{h, 1.0, 0.0});
    // The text's own place when it has one off the line; else centred above
    // the middle of the line, a gap away.
    AcGePoint3d middle = e.textPosition();
    double v0 = -h / 2;
    if ((middle - project(middle)).length() < 1e-9) {
        middle = end1 + (end2 - end1) * 0.5;
        v0 = db.dimgap() * scale;
    }
    AcGePoint3d origin = middle + along * -layout.box().center().x + up * v0;
    sink->text(layout, planAffine(f, origin, along, up));
}

void DrawingWalk::Impl::blockReference(const AcDbBlockReference& e, const Look& look,
                                       const Frame& f) {
    Frame inner;
    inner.setToWorld(f.toWorld * e.blockTransform());
    inner.byBlockColor = look.colorIndex;
    inner.byBlockLayer = look.layer;
    inner.byBlockPattern = look.pattern;
    inner.byBlockScale = look.linetypeScale;
    inner.depth = f.depth + 1;
    walkBlock(e.blockTableRecord(), inner);
    // Attributes stand in the reference's own space, not in the block's.
    Frame attributes = f;
    attributes.byBlockColor = look.colorIndex;
    attributes.byBlockLayer = look.layer;
    attributes.byBlockPattern = look.pattern;
    attributes.byBlockScale = look.linetypeScale;
    std::unique_ptr<AcDbObjectIterator> it(e.attributeIterator());
    for (; it && !it->done(); it->step()) {
        AcDbObjectPointer<AcDbAttribute> att(it->objectId(), AcDb::kForRead);
        if (!att) {
            ++counts.unreadable;
            continue;
        }
        draw(*att.object(), attributes, false);
    }
    sink->setColor(look.color);
}

bool DrawingWalk::Impl::exploded(const AcDbEntity& e, const Frame& f) {
    AcDbVoidPtrArray pieces;
    if (e.explode(pieces) != Acad::eOk)
        return false;
    std::vector<std::unique_ptr<AcDbEntity>> owned;
    for (int i = 0; i < pieces.length(); ++i)
        owned.emplace_back(static_cast<AcDbEntity*>(pieces[i]));
    for (const auto& piece : owned)
        draw(*piece, f, false);
    return !owned.empty();
}

DrawingWalk::DrawingWalk(const AcDbDatabase& db, PlotSpace space, FontRegistry& fonts)
    : m_impl(std::make_unique<Impl>(db, space, fonts)) {}

DrawingWalk::~DrawingWalk() = default;

const PlotCounts& DrawingWalk::counts() const {
    return m_impl->counts;
}

void DrawingWalk::operator()(PlotSink& sink) {
    m_impl->counts = {};
    DashedSink dashedSink(sink);
    m_impl->sink = &dashedSink;
    m_impl->dashed = &dashedSink;
    AcDbObjectId spaceId =
        m_impl->space == PlotSpace::Paper ? m_impl->db.paperSpaceId() : m_impl->db.modelSpaceId();
    m_impl->walkBlock(spaceId, Frame{});
    m_impl->sink = nullptr;
    m_impl->dashed = nullptr;
}

void DrawingWalk::entity(const AcDbEntity& entity, PlotSink& sink) {
    DashedSink dashedSink(sink);
    m_impl->sink = &dashedSink;
    m_impl->dashed = &dashedSink;
    // The space is on the block stack as in the whole walk, so a reference
    // to it inside itself is caught.
    m_impl->blockStack.push_back(m_impl->space == PlotSpace::Paper ? m_impl->db.paperSpaceId()
                                                                   : m_impl->db.modelSpaceId());
    m_impl->draw(entity, Frame{}, true);
    m_impl->blockStack.pop_back();
    m_impl->sink = nullptr;
    m_impl->dashed = nullptr;
}

std::string_view plottedPart(std::string_view text) {
    if (text.size() <= kMaxPlottedTextBytes)
        return text;
    std::size_t end = kMaxPlottedTextBytes;
    // Back to the start of the character the limit falls in (continuation
    // bytes are 10xxxxxx).
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

DrawingPlotResult plot(const AcDbDatabase& db, const PlotSettings& settings,
                       const std::filesystem::path& path) {
    FontRegistry& fonts = settings.fonts ? *settings.fonts : FontRegistry::shared();
    DrawingWalk walk(db, settings.space, fonts);
    DrawingPlotResult result;
    static_cast<PlotResult&>(result) =
        writePlot([&walk](PlotSink& sink) { walk(sink); }, settings, path);
    result.counts = walk.counts();
    return result;
}

} // namespace cad::plot
