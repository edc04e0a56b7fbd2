// LINE, CIRCLE, ARC, PLINE, TEXT and ATTDEF: new entities in the current
// space, on the current layer and in the current colour. Points come from
// the prompts in the current UCS and are stored in world coordinates.
#include "platform/cad/commands/DrawCommands.h"

#include "platform/base/Ascii.h"

#include "platform/cad/commands/CommandSupport.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/AcDbAttributeDefinition.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/ed/Ucs.h"
#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGeVector3d.h"
#include "platform/cad/rx/adsdef.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace cad::commands {

namespace {

// Builds new entities from answers at the command line. A command collects points through the
// editor's prompts, converts them with toWorld and hands the finished entity to
// appendToCurrentSpace, which takes ownership and reports failure. LINE stores each segment as
// soon as its end is given, while the other commands store one entity after their last prompt.
// TEXT and ATTDEF share askPlacement for the questions and place for applying the answers.
// Keywords are set with initget ahead of the prompt they belong to, and where several are possible
// getInput tells which one was given.
ed::Prompts& prompts() {
    return editor().prompts();
}

// The centre of the circle through three world points in a plane parallel
// to XY (the UCS of this host never tilts); nothing when they are in line.
std::optional<AcGePoint3d> circumcentre(const AcGePoint3d& a, const AcGePoint3d& b,
                                        const AcGePoint3d& c) {
    double d = 2.0 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    // d is four times the signed area of the triangle, so a value near 0 means points in line or
    // coinciding, and dividing by it would give useless coordinates.
    if (std::fabs(d) < 1e-12)
        return std::nullopt;
    double a2 = a.x * a.x + a.y * a.y;
    double b2 = b.x * b.x + b.y * b.y;
    double c2 = c.x * c.x + c.y * c.y;
    // For (0,0), (2,0) and (0,2), d is 8 and the squared lengths are 0, 4 and 4, so x = 4 * 2 / 8
    // = 1 and y = 4 * 2 / 8 = 1: the centre is (1,1).
    double x = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
    double y = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
    return AcGePoint3d(x, y, a.z);
}

double angleOf(const AcGePoint3d& centre, const AcGePoint3d& p) {
    // The angle is in radians from the X axis, between -pi and pi. A point straight below the
    // centre gives -pi/2, with no division by zero.
    return std::atan2(p.y - centre.y, p.x - centre.x);
}

// --- LINE ------------------------------------------------------------------

void lineCommand() {
    AcGePoint3d from;
    if (prompts().getPoint(nullptr, "\nFrom point: ", from) != RTNORM)
        return;
    // Kept for Close. Like from and starts it stays in UCS coordinates, because getPoint takes its
    // base point in them; only the stored line is converted.
    AcGePoint3d first = from;
    std::vector<AcDbObjectId> segments;
    // Runs parallel to segments: starts[i] is where segments[i] began, so both must grow and
    // shrink together.
    std::vector<AcGePoint3d> starts;
    while (true) {
        // Close is offered from two segments on, since closing a single one would only draw it
        // again backwards. The keywords are set anew on each turn because initget serves just the
        // next prompt.
        prompts().initget(0, segments.size() >= 2 ? "Close Undo" : "Undo");
        AcGePoint3d to;
        int rc = prompts().getPoint(&from, "\nTo point: ", to);
        // Enter and cancel both simply end the command; the segments drawn so far are already in
        // the drawing and stay there.
        if (rc == RTNONE || rc == RTCAN)
            return;
        if (rc == RTKWORD) {
            std::string kw;
            prompts().getInput(kw);
            if (kw == "Undo") {
                if (segments.empty()) {
                    editor().write("\nAll segments already undone.");
                    continue;
                }
                AcDbObjectPointer<AcDbEntity> last(segments.back(), AcDb::kForWrite);
                if (last)
                    eraseOrSay(*last.object());
                segments.pop_back();
                // Drawing goes on from where the removed segment began. After A-B and B-C, Undo
                // takes away B-C and the next line starts at B again.
                from = starts.back();
                starts.pop_back();
                continue;
            }
            // Close falls through to the normal append with the first point as the end: after A-B
            // and B-C it adds C-A, and the keyword check after the append then leaves the loop.
            to = first; // Close
        }
        if (rc != RTNORM && rc != RTKWORD)
            return;
        AcDbObjectId id = appendToCurrentSpace(std::make_unique<AcDbLine>(toWorld(from), toWorld(to)));
        // appendToCurrentSpace has already written the message and marked the command failed.
        if (id.isNull())
            return;
        segments.push_back(id);
        starts.push_back(from);
        from = to;
        if (rc == RTKWORD)
            return;
    }
}

// --- CIRCLE ----------------------------------------------------------------

void addCircle(const AcGePoint3d& centreWcs, double radius) {
    // The distance prompts are told to refuse zero and negative input, but 2P computes its radius,
    // and two equal points give 0 here.
    if (radius <= 0.0) {
        editor().write("\nThe radius must be positive.");
        editor().markCommand(ed::CommandOutcome::Failed);
        return;
    }
    appendToCurrentSpace(std::make_unique<AcDbCircle>(centreWcs, AcGeVector3d::kZAxis, radius));
}

void circleCommand() {
    prompts().initget(0, "3P 2P");
    AcGePoint3d centre;
    int rc = prompts().getPoint(nullptr, "\n3P/2P/<Center point>: ", centre);
    if (rc == RTKWORD) {
        std::string kw;
        prompts().getInput(kw);
        AcGePoint3d p1, p2, p3;
        if (prompts().getPoint(nullptr, "\nFirst point on circle: ", p1) != RTNORM ||
            prompts().getPoint(&p1, "\nSecond point on circle: ", p2) != RTNORM)
            return;
        // The two points are the ends of a diameter: (0,0) and (6,8) give the centre (3,4) and the
        // radius 10 / 2 = 5. Any other keyword here is 3P and goes on to a third point.
        if (kw == "2P") {
            AcGePoint3d a = toWorld(p1), b = toWorld(p2);
            addCircle(AcGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2),
                      a.distanceTo(b) / 2);
            return;
        }
        if (prompts().getPoint(&p2, "\nThird point on circle: ", p3) != RTNORM)
            return;
        AcGePoint3d a = toWorld(p1), b = toWorld(p2), c = toWorld(p3);
        auto centreWcs = circumcentre(a, b, c);
        if (!centreWcs) {
            editor().write("\nThe three points are in line; no circle passes through them.");
            editor().markCommand(ed::CommandOutcome::Failed);
            return;
        }
        // The centre is equally far from all three points, so the distance to any of them would
        // serve as the radius.
        addCircle(*centreWcs, centreWcs->distanceTo(a));
        return;
    }
    if (rc != RTNORM)
        return;
    prompts().initget(ed::kNoZero | ed::kNoNegative, "Diameter");
    double radius = 0.0;
    rc = prompts().getDist(&centre, "\nDiameter/<Radius>: ", radius);
    // Diameter is the only keyword set for this prompt, so there is no need to fetch which one was
    // given.
    if (rc == RTKWORD) {
        double diameter = 0.0;
        prompts().initget(ed::kNoZero | ed::kNoNegative, "");
        if (prompts().getDist(&centre, "\nDiameter: ", diameter) != RTNORM)
            return;
        radius = diameter / 2.0;
    } else if (rc != RTNORM) {
        return;
    }
    addCircle(toWorld(centre), radius);
}

// --- ARC -------------------------------------------------------------------

void addArc(const AcGePoint3d& centre, double radius, double start, double end) {
    appendToCurrentSpace(std::make_unique<AcDbArc>(centre, radius, start, end));
}

void arcCommand() {
    prompts().initget(0, "Center");
    AcGePoint3d start;
    int rc = prompts().getPoint(nullptr, "\nCenter/<Start point>: ", start);
    if (rc == RTKWORD) {
        // Centre, start, end: counterclockwise from start to end.
        AcGePoint3d centre, end;
        if (prompts().getPoint(nullptr, "\nCenter: ", centre) != RTNORM ||
            prompts().getPoint(&centre, "\nStart point: ", start) != RTNORM ||
            prompts().getPoint(&centre, "\nEnd point: ", end) != RTNORM)
            return;
        AcGePoint3d c = toWorld(centre), s = toWorld(start), e = toWorld(end);
        // The start point alone sets the radius; the end point only gives a direction. With the
        // centre (0,0), start (2,0) and end (0,5), the arc has radius 2 and runs from 0 to pi/2.
        double radius = c.distanceTo(s);
        if (radius <= 0.0) {
            editor().write("\nThe start point must differ from the centre.");
            editor().markCommand(ed::CommandOutcome::Failed);
            return;
        }
        addArc(c, radius, angleOf(c, s), angleOf(c, e));
        return;
    }
    if (rc != RTNORM)
        return;
    AcGePoint3d second, end;
    if (prompts().getPoint(&start, "\nSecond point: ", second) != RTNORM ||
        prompts().getPoint(&second, "\nEnd point: ", end) != RTNORM)
        return;
    AcGePoint3d a = toWorld(start), b = toWorld(second), c = toWorld(end);
    auto centre = circumcentre(a, b, c);
    if (!centre) {
        editor().write("\nThe three points are in line; no arc passes through them.");
        editor().markCommand(ed::CommandOutcome::Failed);
        return;
    }
    // Counterclockwise from the start when the second point lies left of the
    // chord, otherwise the arc runs from the end point.
    double turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    double sa = angleOf(*centre, a), ea = angleOf(*centre, c);
    if (turn > 0)
        addArc(*centre, centre->distanceTo(a), sa, ea);
    else
        addArc(*centre, centre->distanceTo(a), ea, sa);
}

// --- PLINE -----------------------------------------------------------------

void plineCommand() {
    AcGePoint3d from;
    if (prompts().getPoint(nullptr, "\nFrom point: ", from) != RTNORM)
        return;
    // The vertices are kept in world coordinates while from stays in the UCS as the base point of
    // the prompts.
    std::vector<AcGePoint3d> points{toWorld(from)};
    double width = 0.0;
    bool closed = false;
    editor().write("\nCurrent line-width is " + distanceText(width));
    while (true) {
        prompts().initget(0, "Close Undo Width");
        AcGePoint3d to;
        int rc = prompts().getPoint(&from, "\nClose/Undo/Width/<Endpoint of line>: ", to);
        // Nothing has been added to the drawing yet, so a cancel drops the whole polyline, unlike
        // LINE, which keeps its segments. Enter instead ends the input and stores what was picked.
        if (rc == RTCAN)
            return;
        if (rc == RTNONE)
            break;
        if (rc == RTKWORD) {
            std::string kw;
            prompts().getInput(kw);
            if (kw == "Close") {
                // Two segments mean three vertices, counting the start point. With fewer, the loop
                // goes on and the points are kept.
                if (points.size() < 3) {
                    editor().write("\nClosing needs at least two segments.");
                    continue;
                }
                closed = true;
                break;
            }
            if (kw == "Undo") {
                // The start point cannot be undone, so points is never empty and back() stays
                // valid. The new last vertex is turned back into UCS coordinates for the next
                // prompt.
                if (points.size() > 1) {
                    points.pop_back();
                    from = editor().ucs().fromWorld(points.back());
                }
                continue;
            }
            // Width is the only keyword left at this point. Zero is allowed and means a line
            // without width, and Enter keeps the present value.
            prompts().initget(ed::kNoNegative, "");
            double w = width;
            rc = prompts().getDist(&from, "\nWidth <" + distanceText(width) + ">: ", w);
            if (rc == RTCAN)
                return;
            if (rc == RTNORM)
                width = w;
            continue;
        }
        points.push_back(toWorld(to));
        from = to;
    }
    // A start point alone makes no polyline, so the command ends without storing anything.
    if (points.size() < 2)
        return;
    auto pline = std::make_unique<AcDbPolyline>();
    for (unsigned int i = 0; i < points.size(); ++i)
        pline->addVertexAt(i, AcGePoint2d(points[i].x, points[i].y));
    // The vertices are 2D, so the height comes from the first point and holds for the whole
    // polyline.
    pline->setElevation(points.front().z);
    // One width applies to all segments: the last one entered also covers those picked before it.
    pline->setConstantWidth(width);
    pline->setClosed(closed);
    appendToCurrentSpace(std::move(pline));
}

// --- TEXT and ATTDEF -------------------------------------------------------

struct Justification {
    // Compared letter by letter with the answer of getKword, so it must be spelled as in the
    // keyword list that askPlacement passes to initget.
    const char* keyword;
    const char* pointPrompt;
    AcDb::TextHorzMode horizontal;
    AcDb::TextVertMode vertical;
};

// Left on the baseline has no row, as it is the default of TextPlacement and is chosen by picking
// a start point directly. A new row also needs its keyword in the initget call and the prompt of
// askPlacement.
constexpr Justification kJustifications[] = {
    {"Center", "\nCenter point: ", AcDb::kTextCenter, AcDb::kTextBase},
    {"Middle", "\nMiddle point: ", AcDb::kTextMid, AcDb::kTextBase},
    {"Right", "\nEnd point: ", AcDb::kTextRight, AcDb::kTextBase},
    {"TL", "\nTop/left point: ", AcDb::kTextLeft, AcDb::kTextTop},
    {"TC", "\nTop/center point: ", AcDb::kTextCenter, AcDb::kTextTop},
    {"TR", "\nTop/right point: ", AcDb::kTextRight, AcDb::kTextTop},
    {"ML", "\nMiddle/left point: ", AcDb::kTextLeft, AcDb::kTextVertMid},
    {"MC", "\nMiddle/center point: ", AcDb::kTextCenter, AcDb::kTextVertMid},
    {"MR", "\nMiddle/right point: ", AcDb::kTextRight, AcDb::kTextVertMid},
    {"BL", "\nBottom/left point: ", AcDb::kTextLeft, AcDb::kTextBottom},
    {"BC", "\nBottom/center point: ", AcDb::kTextCenter, AcDb::kTextBottom},
    {"BR", "\nBottom/right point: ", AcDb::kTextRight, AcDb::kTextBottom},
};

// Where and how a text goes: the start (or justification) point, the
// modes, height and rotation, and the style.
struct TextPlacement {
    // Stays in UCS coordinates because the height and rotation prompts use it as their base point;
    // place converts it.
    AcGePoint3d pointUcs;
    AcDb::TextHorzMode horizontal = AcDb::kTextLeft;
    AcDb::TextVertMode vertical = AcDb::kTextBase;
    double height = 0.0;
    double rotation = 0.0;
    AcDbObjectId style;
};

bool askStyle(AcDbObjectId& style) {
    AcDbDatabase& db = drawing();
    std::string current = "STANDARD";
    {
        // The inner block closes the style record before the user is asked, so it is not held open
        // while the prompt waits.
        AcDbObjectPointer<AcDbTextStyleTableRecord> rec(db.textstyle(), AcDb::kForRead);
        if (rec)
            current = rec->nameRef();
    }
    std::string name;
    if (prompts().getString(ed::StringBlanks::End, "\nStyle name <" + current + ">: ", name) !=
        RTNORM)
        return false;
    if (name.empty())
        name = current;
    AcDbObjectPointer<AcDbTextStyleTable> table(db.textStyleTableId(), AcDb::kForRead);
    AcDbObjectId id;
    if (!table || table->getAt(name.c_str(), id) != Acad::eOk) {
        editor().write("\nUnknown text style \"" + name + "\"; the style stays " + current + ".");
        // An unknown name does not end the command: the drawing's current style is used, and true
        // lets askPlacement show its prompt again.
        style = db.textstyle();
        return true;
    }
    style = id;
    return true;
}

// The prompts TEXT and ATTDEF share, up to the rotation.
bool askPlacement(TextPlacement& placement) {
    placement.style = drawing().textstyle();
    while (true) {
        prompts().initget(0, "Justify Style");
        int rc = prompts().getPoint(nullptr, "\nJustify/Style/<Start point>: ", placement.pointUcs);
        if (rc == RTNORM)
            break;
        if (rc != RTKWORD)
            return false;
        std::string kw;
        prompts().getInput(kw);
        if (kw == "Style") {
            if (!askStyle(placement.style))
                return false;
            continue;
        }
        prompts().initget(0, "Center Middle Right TL TC TR ML MC MR BL BC BR");
        std::string option;
        rc = prompts().getKword("\nCenter/Middle/Right/TL/TC/TR/ML/MC/MR/BL/BC/BR: ", option);
        if (rc != RTNORM)
            return false;
        for (const Justification& j : kJustifications) {
            if (option != j.keyword)
                continue;
            // The modes are recorded before the point is asked, and the point then fills the same
            // field as a plain start point, so the code after the loop need not know which way was
            // taken.
            placement.horizontal = j.horizontal;
            placement.vertical = j.vertical;
            if (prompts().getPoint(nullptr, j.pointPrompt, placement.pointUcs) != RTNORM)
                return false;
        }
        break;
    }
    // A style of fixed height gives every text its height; only a style of
    // height 0 asks.
    double fixedHeight = 0.0;
    {
        AcDbObjectPointer<AcDbTextStyleTableRecord> rec(placement.style, AcDb::kForRead);
        if (rec)
            fixedHeight = rec->textSize();
    }
    int rc = RTNORM;
    // A fixed height also leaves the drawing's default text size alone, which changes only when a
    // height is typed or picked below.
    if (fixedHeight > 0.0) {
        placement.height = fixedHeight;
    } else {
        double defaultHeight = drawing().textsize();
        placement.height = defaultHeight;
        prompts().initget(ed::kNoZero | ed::kNoNegative, "");
        rc =
            prompts().getDist(&placement.pointUcs,
                              "\nHeight <" + distanceText(defaultHeight) + ">: ", placement.height);
        // Enter takes the default explicitly instead of relying on what the prompt left in the
        // variable.
        if (rc == RTNONE)
            placement.height = defaultHeight;
        else if (rc != RTNORM)
            return false;
        else
            drawing().setTextsize(placement.height); // the next TEXT offers it
    }
    placement.rotation = 0.0;
    rc = prompts().getOrient(&placement.pointUcs,
                             "\nRotation angle <" + angleText(0.0) + ">: ", placement.rotation);
    if (rc == RTCAN)
        return false;
    // Enter means no rotation, so it counts as success along with a given angle.
    if (rc == RTNONE)
        placement.rotation = 0.0;
    return rc == RTNORM || rc == RTNONE;
}

// The caller sets the text string first, because the alignment at the end depends on how wide the
// text is. Style, height, width factor and modes are set ahead of it for the same reason.
void place(AcDbText& text, const TextPlacement& placement) {
    AcGePoint3d p = toWorld(placement.pointUcs);
    text.setTextStyle(placement.style);
    text.setHeight(placement.height);
    // A new text takes its style's width factor and obliquing angle.
    {
        AcDbObjectPointer<AcDbTextStyleTableRecord> style(placement.style, AcDb::kForRead);
        if (style) {
            text.setWidthFactor(style->xScale());
            text.setOblique(style->obliquingAngle());
        }
    }
    text.setRotation(placement.rotation);
    text.setHorizontalMode(placement.horizontal);
    text.setVerticalMode(placement.vertical);
    text.setPosition(p);
    // Text that is left-justified on the baseline is placed by its position alone. For the other
    // modes the picked point is the alignment point, and adjustAlignment works out the position
    // from it using the style's font.
    if (placement.horizontal != AcDb::kTextLeft || placement.vertical != AcDb::kTextBase) {
        text.setAlignmentPoint(p);
        text.adjustAlignment(&drawing());
    }
}

void textCommand() {
    TextPlacement placement;
    if (!askPlacement(placement))
        return;
    std::string value;
    if (prompts().getString(ed::StringBlanks::Allowed, "\nText: ", value) != RTNORM)
        return;
    // Enter at the text prompt creates nothing, as an empty text would be an invisible entity.
    if (value.empty())
        return;
    auto text = std::make_unique<AcDbText>();
    text->setTextString(value.c_str());
    place(*text, placement);
    appendToCurrentSpace(std::move(text));
}

void attdefCommand() {
    bool invisible = false, constant = false, verify = false, preset = false;
    while (true) {
        editor().printf("\nAttribute modes -- Invisible:%s Constant:%s Verify:%s Preset:%s",
                        invisible ? "Y" : "N", constant ? "Y" : "N", verify ? "Y" : "N",
                        preset ? "Y" : "N");
        prompts().initget(0, "Invisible Constant Verify Preset");
        std::string mode;
        int rc = prompts().getKword("\nEnter (ICVP) to change, RETURN when done: ", mode);
        if (rc == RTNONE)
            break;
        if (rc != RTNORM)
            return;
        // The reference picks the variable the keyword stands for, and the next line flips it, so
        // naming a mode twice restores it. Preset needs no test, being the only keyword left.
        bool& flag = mode == "Invisible"  ? invisible
                     : mode == "Constant" ? constant
                     : mode == "Verify"   ? verify
                                          : preset;
        flag = !flag;
    }
    std::string tag;
    while (true) {
        if (prompts().getString(ed::StringBlanks::End, "\nAttribute tag: ", tag) != RTNORM)
            return;
        if (!tag.empty())
            break;
        editor().write("\nAn attribute needs a tag.");
    }
    tag = base::upperAscii(tag);
    std::string promptText;
    // A constant attribute is never asked for on insertion, so its prompt is skipped and the
    // short-circuit leaves promptText empty.
    if (!constant && prompts().getString(ed::StringBlanks::Allowed,
                                         "\nAttribute prompt: ", promptText) != RTNORM)
        return;
    std::string value;
    if (prompts().getString(
            ed::StringBlanks::Allowed,
            constant ? "\nAttribute value: " : "\nDefault attribute value: ", value) != RTNORM)
        return;
    TextPlacement placement;
    if (!askPlacement(placement))
        return;
    auto def = std::make_unique<AcDbAttributeDefinition>();
    def->setTag(tag.c_str());
    // Without a prompt text the tag stands in: the tag "part_no", stored as "PART_NO", is then
    // also what the user is asked with.
    def->setPrompt(promptText.empty() ? tag.c_str() : promptText.c_str());
    def->setTextString(value.c_str());
    def->setInvisible(invisible);
    def->setConstant(constant);
    def->setVerifiable(verify);
    def->setPreset(preset);
    // Works on the definition as on a plain text, since AcDbAttributeDefinition derives from
    // AcDbText. The default value is already set, as place needs it.
    place(*def, placement);
    appendToCurrentSpace(std::move(def));
}

} // namespace

// The command functions are local to this file, so a new one can be reached only through an entry
// here.
void registerDrawCommands() {
    ed::CommandStack& stack = ed::CommandStack::instance();
    auto modal = static_cast<ed::CommandFlags>(ed::CommandFlag::Modal);
    stack.add(kCommandGroup, "LINE", "LINE", modal, lineCommand);
    stack.add(kCommandGroup, "CIRCLE", "CIRCLE", modal, circleCommand);
    stack.add(kCommandGroup, "ARC", "ARC", modal, arcCommand);
    stack.add(kCommandGroup, "PLINE", "PLINE", modal, plineCommand);
    stack.add(kCommandGroup, "TEXT", "TEXT", modal, textCommand);
    stack.add(kCommandGroup, "ATTDEF", "ATTDEF", modal, attdefCommand);
}

} // namespace cad::commands
