// LIST (what the selected entities are), ID (a point's coordinates) and UCS
// (World, Origin, Z). Coordinates are shown in the current UCS, in the
// drawing's linear and angular units.
#include "platform/cad/commands/InquiryCommands.h"

#include "platform/base/Ascii.h"
#include "platform/cad/commands/CommandSupport.h"
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/entities/AcDb2dPolyline.h"
#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/AcDbAttributeDefinition.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbEllipse.h"
#include "platform/cad/db/entities/AcDbFace.h"
#include "platform/cad/db/entities/AcDbHatch.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbPoint.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/db/entities/AcDbSolid.h"
#include "platform/cad/db/entities/AcDbSpline.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/db/entities/AcDbTrace.h"
#include "platform/cad/db/entities/AcDbVertex.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/Ucs.h"
#include "platform/cad/ge/AcGeVector3d.h"
#include "platform/cad/rx/AcRxClass.h"
#include "platform/cad/rx/adsdef.h"

#include <cmath>
#include <numbers>

namespace cad::commands {

namespace {

ed::Prompts& prompts() {
    return editor().prompts();
}

// Every coordinate in a listing passes through here. The argument must already be in world
// coordinates, because fromWorld is applied unconditionally; a point held in an entity's own plane
// has to be converted first, as the 2D polyline branch of listEntity does.
std::string ucsPoint(const AcGePoint3d& world) {
    AcGePoint3d p = editor().ucs().fromWorld(world);
    return "X=" + distanceText(p.x) + "  Y=" + distanceText(p.y) + "  Z=" + distanceText(p.z);
}

// The record is open for read only while this function runs, and the name is returned as a string
// of its own. A record that cannot be opened gives "?", so one bad reference does not end the
// listing.
template <class Record>
std::string recordName(AcDbObjectId id) {
    AcDbObjectPointer<Record> rec(id, AcDb::kForRead);
    return rec ? rec->nameRef() : std::string("?");
}

// Right-aligns the label in 22 columns, so the values line up below each other; an empty label
// just indents. Only the label goes through the 64-byte buffer. The value is appended afterwards
// and may have any length.
void line(const std::string& label, const std::string& value) {
    char text[64];
    std::snprintf(text, sizeof text, "\n%22s ", label.c_str());
    editor().write(text + value);
}

/// The corners of a solid, trace or 3D face, as "first point" .. "fourth
/// point".
template <class Cornered, class Get>
void listCorners(const Cornered& e, Get get) {
    // The getter comes in as a member pointer because the classes name it differently: getPointAt
    // for solids and traces, getVertexAt for faces. A corner whose getter fails is left out
    // together with its name, so the remaining names still match their index.
    static const char* const kNames[] = {"first point,", "second point,", "third point,",
                                         "fourth point,"};
    for (Adesk::UInt16 i = 0; i < 4; ++i) {
        AcGePoint3d p;
        if ((e.*get)(i, p) == Acad::eOk)
            line(kNames[i], ucsPoint(p));
    }
}

// Prints the lines common to all entities, then the details from the first branch whose cast
// succeeds. An entity that matches no branch still gets its head, space and handle. The entity
// must stay open for read during the call; nothing in it is changed.
void listEntity(const AcDbEntity& entity) {
    AcDbHandle handle;
    entity.getAcDbHandle(handle);
    char head[160];
    // snprintf cuts the line at 159 characters. The fixed part takes 31 of them when the class
    // name fits its 18 columns, which leaves 128 for the layer name.
    std::snprintf(head, sizeof head, "\n\n%18s    Layer: %s", entity.isA()->dxfName(),
                  recordName<AcDbLayerTableRecord>(entity.layerId()).c_str());
    editor().write(head);
    bool paper = entity.ownerId() == drawing().paperSpaceId();
    line("", std::string("Space: ") + (paper ? "Paper space" : "Model space"));
    // An index of 256, a null linetype and a scale of exactly 1.0 each leave their line out, so
    // many listings go straight from the space to the handle.
    if (entity.colorIndex() != 256)
        line("", "Color: " + std::to_string(entity.colorIndex()));
    if (const std::string* linetype = entity.linetypeRef())
        line("", "Linetype: " + base::upperAscii(*linetype));
    if (entity.linetypeScale() != 1.0)
        line("", "LT Scale: " + distanceText(entity.linetypeScale()));
    line("", "Handle = " + handle.text());

    if (const auto* l = AcDbLine::cast(&entity)) {
        line("from point,", ucsPoint(l->startPoint()));
        line("to point,", ucsPoint(l->endPoint()));
        // The length includes the z difference, the angle ignores it. For a difference of 3,4,12
        // the length is 13 and the angle atan2(4, 3), about 53.13 degrees. A line straight along z
        // gives atan2(0, 0), which is 0.
        AcGeVector3d d = l->endPoint() - l->startPoint();
        line("Length =", distanceText(d.length()) +
                             ",  Angle in XY Plane = " + angleText(std::atan2(d.y, d.x)));
    } else if (const auto* a = AcDbArc::cast(&entity)) {
        line("center point,", ucsPoint(a->center()));
        line("radius", distanceText(a->radius()));
        line("start angle", angleText(a->startAngle()));
        line("end angle", angleText(a->endAngle()));
    } else if (const auto* c = AcDbCircle::cast(&entity)) {
        line("center point,", ucsPoint(c->center()));
        line("radius", distanceText(c->radius()));
        line("circumference", distanceText(2 * std::numbers::pi * c->radius()));
        line("area", distanceText(std::numbers::pi * c->radius() * c->radius()));
    } else if (const auto* p = AcDbPolyline::cast(&entity)) {
        line("", p->isClosed() ? "Closed" : "Open");
        line("Constant width", distanceText(p->constantWidth()));
        for (unsigned int i = 0; i < p->numVerts(); ++i) {
            AcGePoint3d v;
            p->getPointAt(i, v);
            line("at point", ucsPoint(v));
        }
    } else if (const auto* el = AcDbEllipse::cast(&entity)) {
        line("center point,", ucsPoint(el->center()));
        line("major axis", distanceText(el->majorAxis().length()));
        line("minor axis", distanceText(el->minorAxis().length()));
        line("radius ratio", distanceText(el->radiusRatio()));
        // A closed ellipse has no separate ends to show. For an open one the end points are
        // computed from the start and end parameters.
        if (!el->isClosed()) {
            line("start point,", ucsPoint(el->pointAtParam(el->startParam())));
            line("end point,", ucsPoint(el->pointAtParam(el->endParam())));
        }
    } else if (const auto* p2 = AcDb2dPolyline::cast(&entity)) {
        line("", p2->isClosed() ? "Closed" : "Open");
        for (AcDbObjectId id : p2->vertexIds()) {
            AcDbObjectPointer<AcDb2dVertex> v(id, AcDb::kForRead);
            // A vertex that cannot be opened or is frame only is passed over without a message.
            if (v && !v->isFrameOnly()) {
                // The vertex supplies x and y, the polyline the height: vertex 1,2 with elevation
                // 5 becomes 1,2,5. toWcs then uses the normal to bring that point from the
                // polyline's plane into world coordinates, which ucsPoint expects.
                AcGePoint3d p = v->position();
                line("at point", ucsPoint(cad::dxf_fields::toWcs(
                                     AcGePoint3d(p.x, p.y, p2->elevation()), p2->normal())));
            }
        }
    } else if (const auto* p3 = AcDb3dPolyline::cast(&entity)) {
        line("", p3->isClosed() ? "Closed" : "Open");
        for (AcDbObjectId id : p3->vertexIds()) {
            AcDbObjectPointer<AcDb3dPolylineVertex> v(id, AcDb::kForRead);
            // These positions go to ucsPoint directly; unlike the 2D polyline there is no shared
            // elevation or normal to apply.
            if (v && !v->isFrameOnly())
                line("at point", ucsPoint(v->position()));
        }
    } else if (const auto* h = AcDbHatch::cast(&entity)) {
        line("Pattern", h->isSolidFill() ? std::string("SOLID") : h->patternName());
        // Angle and scale describe pattern lines, which a solid fill does not have.
        if (!h->isSolidFill()) {
            line("angle", angleText(h->patternAngle()));
            line("scale", distanceText(h->patternScale()));
        }
        line("loops", std::to_string(h->numLoops()));
    } else if (const auto* sp = AcDbSpline::cast(&entity)) {
        line("degree", std::to_string(sp->degree()));
        line("control points", std::to_string(sp->numControlPoints()));
        // A point that cannot be read is skipped, while the count printed above remains the
        // spline's own. Without fit points the second loop prints nothing.
        for (int i = 0; i < sp->numControlPoints(); ++i) {
            AcGePoint3d v;
            if (sp->getControlPointAt(i, v) == Acad::eOk)
                line("control point", ucsPoint(v));
        }
        for (int i = 0; i < sp->numFitPoints(); ++i) {
            AcGePoint3d v;
            if (sp->getFitPointAt(i, v) == Acad::eOk)
                line("fit point", ucsPoint(v));
        }
    } else if (const auto* pt = AcDbPoint::cast(&entity)) {
        line("at point,", ucsPoint(pt->position()));
    } else if (const auto* solid = AcDbSolid::cast(&entity)) {
        listCorners(*solid, &AcDbSolid::getPointAt);
    } else if (const auto* trace = AcDbTrace::cast(&entity)) {
        listCorners(*trace, &AcDbTrace::getPointAt);
    } else if (const auto* face = AcDbFace::cast(&entity)) {
        listCorners(*face, &AcDbFace::getVertexAt);
    } else if (const auto* t = AcDbText::cast(&entity)) {
        // An attribute definition also casts to AcDbText, so it is told apart inside this branch.
        // It shows tag, prompt and default in place of the text, then shares the style, position
        // and size lines below.
        if (const auto* def = AcDbAttributeDefinition::cast(&entity)) {
            line("Tag:", def->tagConst());
            line("Prompt:", def->promptConst());
            line("Default value:", def->textStringConst());
        } else {
            line("Text", t->textStringConst());
        }
        line("Style =", recordName<AcDbTextStyleTableRecord>(t->textStyle()));
        line("start point,", ucsPoint(t->position()));
        line("height", distanceText(t->height()));
        line("rotation angle", angleText(t->rotation()));
        line("width scale factor", distanceText(t->widthFactor()));
    } else if (const auto* r = AcDbBlockReference::cast(&entity)) {
        line("Block name:", recordName<AcDbBlockTableRecord>(r->blockTableRecord()));
        line("at point,", ucsPoint(r->position()));
        AcGeScale3d s = r->scaleFactors();
        line("X scale factor", distanceText(s.sx));
        line("Y scale factor", distanceText(s.sy));
        line("rotation angle", angleText(r->rotation()));
    }
}

void listCommand() {
    ed::SelectionSet set;
    if (prompts().selectObjects(set) != RTNORM)
        return;
    // Stored before the listing starts, so the set becomes the previous selection even if some of
    // its entities cannot be opened. A cancelled or empty selection has returned above and leaves
    // the earlier set in place.
    editor().selection().setPrevious(set);
    for (AcDbObjectId id : set.ids()) {
        // Each entity is open for one pass of the loop only and is closed before the next is
        // opened.
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (!entity) {
            editor().write("\n(this entity is open elsewhere and cannot be listed)");
            continue;
        }
        listEntity(*entity.object());
    }
}

void idCommand() {
    AcGePoint3d p;
    if (prompts().getPoint(nullptr, "\nPoint: ", p) != RTNORM)
        return;
    // The point is printed without ucsPoint, since getPoint answers in the current UCS; ucsCommand
    // relies on the same when it calls toWorld on its origin.
    editor().printf("\n%s", pointText(p).c_str());
}

void ucsCommand() {
    ed::Ucs& ucs = editor().ucs();
    prompts().initget(0, "Origin Z World");
    std::string option;
    int rc = prompts().getKword("\nOrigin/Z/<World>: ", option);
    // Enter takes the default shown in the prompt; any other result except a keyword leaves the
    // UCS alone.
    if (rc == RTNONE)
        option = "World";
    else if (rc != RTNORM)
        return;
    if (option == "World") {
        ucs.setWorld();
    } else if (option == "Origin") {
        AcGePoint3d origin;
        if (prompts().getPoint(nullptr, "\nOrigin point <0,0,0>: ", origin) == RTCAN)
            return;
        // The new origin was given in the current UCS but is stored in world coordinates. With the
        // UCS at 10,0,0 and unrotated, the answer 5,0,0 puts the origin at 15,0,0. The axes are
        // kept, so this only shifts the system.
        ucs.set(ucs.toWorld(origin), ucs.xAxis(), ucs.yAxis());
    } else {
        double angle = 0.0;
        rc = prompts().getAngle(nullptr,
                                "\nRotation angle about Z axis <" + angleText(0.0) + ">: ", angle);
        // Enter is accepted and keeps the angle at 0, which leaves the axes as they are.
        if (rc == RTCAN || (rc != RTNORM && rc != RTNONE))
            return;
        // Works on copies, so the UCS changes only in the final set. Turning x and y by the same
        // angle about z keeps them perpendicular and leaves z alone: from the world axes, 90
        // degrees gives x = 0,1,0 and y = -1,0,0.
        AcGeVector3d z = ucs.zAxis();
        AcGeVector3d x = ucs.xAxis();
        AcGeVector3d y = ucs.yAxis();
        x.rotateBy(angle, z);
        y.rotateBy(angle, z);
        ucs.set(ucs.origin(), x, y);
    }
}

} // namespace

// ID is transparent because it only asks for a point and prints it. LIST replaces the previous
// selection and UCS changes the system in which points are read, so both are modal.
void registerInquiryCommands() {
    ed::CommandStack& stack = ed::CommandStack::instance();
    auto transparent = static_cast<ed::CommandFlags>(ed::CommandFlag::Transparent);
    auto modal = static_cast<ed::CommandFlags>(ed::CommandFlag::Modal);
    stack.add(kCommandGroup, "LIST", "LIST", modal, listCommand);
    stack.add(kCommandGroup, "ID", "ID", transparent, idCommand);
    stack.add(kCommandGroup, "UCS", "UCS", modal, ucsCommand);
}

} // namespace cad::commands
