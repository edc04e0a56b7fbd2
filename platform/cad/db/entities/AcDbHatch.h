// A hatch: boundary loops in the plane of its normal at an elevation,
// filled solid or with the lines of a pattern. A loop is a polyline (points
// with bulges) or a chain of edges: lines, circular arcs, elliptical arcs
// and splines, in object coordinates. The pattern's lines are kept as the
// file gives them (already turned by the pattern angle and scaled), so
// drawing needs no pattern file.
#pragma once

#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGeVector2d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class AcDbHatch : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbHatch);

public:
    enum HatchPatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };
    enum HatchStyle { kNormal = 0, kOuter = 1, kIgnore = 2 };
    enum HatchLoopType {
        kDefault = 0,
        kExternal = 1,
        kPolyline = 2,
        kDerived = 4,
        kTextbox = 8,
        kOutermost = 16
    };
    enum class EdgeKind { kLine = 1, kCircularArc = 2, kEllipticalArc = 3, kSpline = 4 };
    enum class Sense { kClockwise = 0, kCounterClockwise = 1 };

    /// One edge of a loop. Lines: `start`, `end`. Circular arcs: `start` the
    /// centre, `radius`, `startAngle`/`endAngle` (degrees). Elliptical arcs:
    /// `start` the centre, `end` the end of the major axis relative to it,
    /// `radius` the ratio of minor to major, the angles parameters in
    /// degrees. Clockwise arcs keep the angles as files write them: those
    /// of the arc mirrored in the X axis. Splines: the NURBS data in 2D.
    struct Edge {
        EdgeKind kind = EdgeKind::kLine;
        AcGePoint2d start;
        AcGePoint2d end;
        double radius = 0.0;
        double startAngle = 0.0;
        double endAngle = 0.0;
        Sense sense = Sense::kCounterClockwise;
        int degree = 3;
        bool periodic = false;
        std::vector<double> knots;
        std::vector<AcGePoint2d> controlPoints;
        std::vector<double> weights;
        std::vector<AcGePoint2d> fitPoints;
        AcGeVector2d startTangent;
        AcGeVector2d endTangent;
    };
    struct Vertex {
        AcGePoint2d point;
        double bulge = 0.0;
    };
    /// A loop: polyline vertices when `type` has kPolyline, else edges.
    struct Loop {
        Adesk::Int32 type = kExternal;
        std::vector<Vertex> vertices;
        bool closed = true;
        std::vector<Edge> edges;
    };
    /// A family of parallel lines: through `base` at `angle` (degrees),
    /// repeated every `offset`, dashed by `dashes` (positive drawn,
    /// negative gaps, zero dots; none: solid lines).
    struct PatternLine {
        double angle = 0.0;
        AcGePoint2d base;
        AcGeVector2d offset;
        std::vector<double> dashes;
    };

    AcDbHatch();
    ~AcDbHatch() override;

    const std::vector<Loop>& loops() const;
    int numLoops() const;
    /// Appends a loop; eInvalidInput for a polyline loop of fewer than two
    /// points or an edge loop without edges.
    Acad::ErrorStatus appendLoop(const Loop& loop);
    Acad::ErrorStatus removeLoopAt(int index);

    bool isSolidFill() const;
    const char* patternName() const;
    HatchPatternType patternType() const;
    double patternAngle() const;
    double patternScale() const;
    bool patternDouble() const;
    HatchStyle hatchStyle() const;
    /// A solid fill ("SOLID"), or the named pattern. Predefined patterns the
    /// host knows (ANSI31, ANSI37, LINE, NET) get their lines, turned and
    /// scaled; other names keep the lines already set.
    Acad::ErrorStatus setPattern(HatchPatternType type, const char* name);
    /// Angle in radians, scale above zero; applied to known patterns.
    Acad::ErrorStatus setPatternAngle(double angle);
    Acad::ErrorStatus setPatternScale(double scale);
    const std::vector<PatternLine>& patternLines() const;
    Acad::ErrorStatus setPatternLines(const std::vector<PatternLine>& lines);

    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double elevation() const;
    Acad::ErrorStatus setElevation(double elevation);

    /// The loops as closed polygons in object coordinates (arcs and
    /// splines as chords), each edge turned to continue from the one
    /// before. Loops that make no area are left out.
    std::vector<std::vector<AcGePoint2d>> loopPolygons() const;

    /// Calls `draw(a, b)` for every drawn piece of the pattern lines inside
    /// `loops` (as loopPolygons() gives them), in object coordinates; a == b
    /// for a dot. Nothing for a solid fill. At most `budget` pieces (the
    /// budget is decreased); false when the pattern is too fine for it,
    /// for the caller to fill instead.
    bool forEachPatternPiece(
        const std::vector<std::vector<AcGePoint2d>>& loops, std::size_t& budget,
        const std::function<void(const AcGePoint2d&, const AcGePoint2d&)>& draw) const;

    /// Moves, turns, mirrors and even scales; an uneven scale is refused
    /// (eCannotScaleNonUniformly).
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    /// A pattern hatch gives the pieces of its pattern lines inside its
    /// loops (lines, and points for the dots), as other CAD programs do;
    /// its loops stay behind with it only where they were entities of their
    /// own. A solid fill (or a pattern without lines) has nothing else to
    /// give: it gives its loops as closed polylines (curves as chords). Each
    /// piece takes the hatch's layer, colour and linetype. A pattern of more
    /// than 100,000 pieces is not exploded (eNotApplicable).
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    void applyKnownPattern();

    std::vector<Loop> m_loops;
    std::string m_patternName = "SOLID";
    bool m_solid = true;
    HatchPatternType m_patternType = kPreDefined;
    HatchStyle m_style = kNormal;
    double m_patternAngle = 0.0; ///< radians
    double m_patternScale = 1.0;
    bool m_patternDouble = false;
    std::vector<PatternLine> m_patternLines;
    std::vector<AcGePoint2d> m_seedPoints;
    AcGeVector3d m_normal = AcGeVector3d::kZAxis;
    double m_elevation = 0.0;
};
