// The view commands. The view is kept in world coordinates: the host's
// UCS keeps its plane parallel to the world's, so a UCS point given to ZOOM
// or PAN only moves by the UCS origin.
#include "platform/cad/commands/ViewCommands.h"

#include "platform/base/Ascii.h"

#include "platform/cad/commands/CommandSupport.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/plot/DrawingWalk.h"
#include "platform/cad/plot/ExtentsSink.h"
#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/rx/adsdef.h"
#include "platform/cad/view/ViewHistory.h"
#include "platform/cad/view/ViewHooks.h"
#include "platform/cad/view/ViewTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace cad::commands {

namespace {

// Changes which part of the drawing is shown by rewriting the view centre and height stored in the
// database. ZOOM and PAN take the present state from currentView, derive a new ViewTransform and
// store it with setView; picked points pass through plan to become world coordinates. Both create
// a PreviousViewNote before anything else, and its destructor hands the starting view to the
// history that ZOOM Previous reads. REDRAW and REGEN leave the view alone and call the installed
// hooks.
ed::Prompts& prompts() {
    return editor().prompts();
}

view::ViewTransform currentView() {
    AcDbDatabase& db = drawing();
    const ed::SysVars& vars = editor().sysvars();
    // Used when SCREENSIZE is missing or does not hold a point. The pixel size supplies the
    // proportions of the view, which the database fields read here do not.
    int w = 800, h = 600;
    if (auto size = vars.get("SCREENSIZE")) {
        if (const auto* p = std::get_if<AcGePoint3d>(&*size)) {
            w = static_cast<int>(p->x);
            h = static_cast<int>(p->y);
        }
    }
    return view::ViewTransform({db.viewctr().x, db.viewctr().y}, db.viewsize(), w, h);
}

void setView(const view::ViewTransform& v) {
    AcDbDatabase& db = drawing();
    // The centre is stored first, and the height is not tried if the centre is refused.
    if (db.setViewctr({v.center().x, v.center().y, 0.0}) != Acad::eOk ||
        db.setViewsize(v.height()) != Acad::eOk)
        editor().write("\nThat view cannot be shown.");
}

// Notes the view a ZOOM or PAN started from when it ends on another, once
// however many steps it took (ZOOM Dynamic shows the whole drawing first),
// so ZOOM Previous goes back to it.
class PreviousViewNote {
public:
    PreviousViewNote() : m_db(drawing()), m_before(view::viewOf(m_db)) {}
    // Working in the destructor covers every return path of a command, including cancels. A view
    // that ends equal to the one it started from is not noted.
    ~PreviousViewNote() {
        if (!m_skip && !(view::viewOf(m_db) == m_before))
            view::rememberView(m_db, m_before);
    }
    // A copy would run the destructor a second time and could note the same view twice.
    PreviousViewNote(const PreviousViewNote&) = delete;
    PreviousViewNote& operator=(const PreviousViewNote&) = delete;
    /// ZOOM Previous itself goes back; it notes nothing.
    void skip() { m_skip = true; }

private:
    // Must stay declared before m_before, whose initialiser reads it: members are initialised in
    // order of declaration.
    AcDbDatabase& m_db;
    view::SavedView m_before;
    bool m_skip = false;
};

void zoomPrevious(PreviousViewNote& note) {
    // Called before anything can return. Otherwise the view being left would be remembered, and
    // repeated Previous would swap between two views instead of going further back.
    note.skip();
    const std::optional<view::SavedView> previous = view::takePreviousView(drawing());
    if (!previous) {
        editor().write("\nNo previous view saved.");
        return;
    }
    // Only the centre and height come from the saved view; the pixel size is that of the screen
    // now.
    const view::ViewTransform v = currentView();
    setView(view::ViewTransform(previous->center, previous->height, v.widthPx(), v.heightPx()));
}

// What the current space draws, measured as the plot measures it.
plot::Box2 drawingExtents() {
    AcDbDatabase& db = drawing();
    // With TILEMODE on, model space is measured, otherwise paper space.
    plot::DrawingWalk walk(db, db.tilemode() ? plot::PlotSpace::Model : plot::PlotSpace::Paper,
                           plot::FontRegistry::shared());
    plot::ExtentsSink sink;
    walk(sink);
    return sink.box();
}

plot::Box2 limits() {
    AcDbDatabase& db = drawing();
    return plot::Box2({db.limmin().x, db.limmin().y}, {db.limmax().x, db.limmax().y});
}

plot::Point2 plan(const AcGePoint3d& ucs) {
    AcGePoint3d w = toWorld(ucs);
    return {w.x, w.y};
}

void zoomWindowFrom(const AcGePoint3d& first) {
    AcGePoint3d second;
    if (prompts().getCorner(first, "\nOther corner: ", second) != RTNORM)
        return;
    plot::Box2 box;
    box.add(plan(first));
    box.add(plan(second));
    // Refused only when both sides are zero. A window 10 wide and 0 high passes, since one side is
    // enough to size the view.
    if (!(box.width() > 0.0) && !(box.height() > 0.0)) {
        editor().write("\nThe window has no size.");
        return;
    }
    setView(currentView().fitting(box, 0.0));
}

// "2x" (relative to the view shown) or "2" (relative to the limits); false
// when the text is neither.
bool zoomScale(std::string text) {
    // False means the text is no scale at all, and the caller then prints the message. A number
    // that is out of range returns true, because its message has already been given here.
    bool relative = !text.empty() && (text.back() == 'x' || text.back() == 'X');
    if (relative)
        text.pop_back();
    // Catches a lone "x", which is empty once the suffix is gone.
    if (text.empty())
        return false;
    char* end = nullptr;
    const double factor = std::strtod(text.c_str(), &end);
    if (end == nullptr || *end != '\0')
        return false;
    // strtod also accepts "inf" and "nan": the first fails isfinite, and the second fails the
    // comparison, which is why that is written as a negation.
    if (!(factor > 0.0) || !std::isfinite(factor)) {
        editor().write("\nThe scale must be a positive number.");
        return true;
    }
    view::ViewTransform v = currentView();
    if (relative) {
        setView(v.zoomedAbout(v.center(), factor));
    } else {
        const view::ViewTransform full = v.fitting(limits(), 0.0);
        // The centre stays and only the height follows the limits: if they fit in a height of 100,
        // "2" gives 50.
        setView(view::ViewTransform(v.center(), full.height() / factor, v.widthPx(), v.heightPx()));
    }
    return true;
}

// Dynamic: the whole drawing shows while a box of the view's size is put
// where the new view goes, then sized by a corner (Enter keeps the size).
void zoomDynamic(const view::ViewTransform& v) {
    plot::Box2 all = limits();
    all.add(drawingExtents());
    // From here the stored view is no longer the user's own, so each failing path below must put v
    // back before it returns.
    setView(v.fitting(all));
    AcGePoint3d center;
    prompts().showViewBox(v.height());
    if (prompts().getPoint(nullptr, "\nCenter of view box: ", center) != RTNORM) {
        setView(v);
        return;
    }
    AcGePoint3d corner;
    prompts().showViewBox(v.height());
    int rc = prompts().getCorner(center, "\nCorner of view box <keep size>: ", corner);
    double height = v.height();
    if (rc == RTNORM) {
        // The box keeps the view's proportions and reaches the corner.
        const plot::Point2 c = plan(center), k = plan(corner);
        // The max keeps a pixel height of 0 from dividing by zero.
        const double aspect = static_cast<double>(v.widthPx()) / std::max(1, v.heightPx());
        // Takes the larger of the two heights needed to reach the corner. At 800 by 600 the aspect
        // is 4/3, so a corner 40 across and 10 up needs 20 for the vertical and 80 / (4/3) = 60
        // for the horizontal, and the height becomes 60.
        height = std::max(2 * std::abs(k.y - c.y), 2 * std::abs(k.x - c.x) / aspect);
        if (!(height > 0.0)) {
            editor().write("\nThe view box has no size.");
            setView(v);
            return;
        }
    } else if (rc != RTNONE) {
        setView(v);
        return;
    }
    setView(view::ViewTransform(plan(center), height, v.widthPx(), v.heightPx()));
}

void zoomCommand() {
    // Must come before any change of view, because it records the starting view when constructed.
    PreviousViewNote note;
    // kOther lets text that is neither a point nor a keyword through as RTKWORD, which is how a
    // scale such as "2x" reaches zoomScale in the last branch.
    prompts().initget(ed::kOther, "All Center Dynamic Extents Previous Window");
    AcGePoint3d first;
    int rc = prompts().getPoint(nullptr,
                                "\nAll/Center/Dynamic/Extents/Previous/Window/<Scale(X)>: ", first);
    if (rc == RTNORM) {
        zoomWindowFrom(first);
        return;
    }
    if (rc != RTKWORD)
        return;
    std::string option;
    prompts().getInput(option);
    view::ViewTransform v = currentView();
    if (option == "All") {
        plot::Box2 box = limits();
        box.add(drawingExtents());
        setView(v.fitting(box));
    } else if (option == "Dynamic") {
        zoomDynamic(v);
    } else if (option == "Previous") {
        zoomPrevious(note);
    } else if (option == "Extents") {
        plot::Box2 box = drawingExtents();
        // An empty box gives nothing to fit, so the limits take its place.
        if (box.isEmpty()) {
            editor().write("\nThe drawing is empty: the limits are shown.");
            box = limits();
        }
        setView(v.fitting(box));
    } else if (option == "Window") {
        if (prompts().getPoint(nullptr, "\nFirst corner: ", first) == RTNORM)
            zoomWindowFrom(first);
    } else if (option == "Center") {
        AcGePoint3d center;
        if (prompts().getPoint(nullptr, "\nCenter point: ", center) != RTNORM)
            return;
        double height = v.height();
        std::string answer;
        rc = prompts().getString(
            ed::StringBlanks::End,
            "\nMagnification or Height <" + distanceText(height) + ">: ", answer);
        if (rc != RTNORM)
            return;
        if (!answer.empty()) {
            char* end = nullptr;
            // back() needs a non-empty string, which the test above ensures.
            bool relative = answer.back() == 'x' || answer.back() == 'X';
            std::string number = relative ? answer.substr(0, answer.size() - 1) : answer;
            double value = std::strtod(number.c_str(), &end);
            if (number.empty() || end == nullptr || *end != '\0' || !(value > 0.0) ||
                !std::isfinite(value)) {
                editor().write("\nThe height must be a positive number or a scale such as 2x.");
                return;
            }
            // A magnification divides the height, a plain number replaces it: with a height of
            // 100, "2x" gives 50 and "20" gives 20.
            height = relative ? height / value : value;
        }
        setView(view::ViewTransform(plan(center), height, v.widthPx(), v.heightPx()));
    } else if (!zoomScale(option)) {
        editor().write("\nThat is no option of ZOOM nor a scale.");
    }
}

void panCommand() {
    PreviousViewNote note;
    AcGePoint3d first;
    if (prompts().getPoint(nullptr, "\nDisplacement: ", first) != RTNORM)
        return;
    AcGePoint3d second;
    int rc = prompts().getPoint(&first, "\nSecond point: ", second);
    plot::Point2 delta;
    // Subtracting the mapped origin removes the UCS offset, so the answer acts as a distance. With
    // the UCS origin at (100,0), an answer of (5,0) maps to (105,0), less (100,0), and leaves
    // (5,0).
    if (rc == RTNONE) {
        // Enter: the first answer was the displacement itself.
        delta = plan(first) - plan(AcGePoint3d::kOrigin);
    } else if (rc == RTNORM) {
        delta = plan(second) - plan(first);
    } else {
        return;
    }
    setView(currentView().panned(delta));
}

void redrawCommand() {
    // The hook may be unset, in which case the command does nothing.
    if (view::viewHooks().redraw)
        view::viewHooks().redraw();
}

void regenCommand() {
    editor().write("\nRegenerating drawing.");
    if (view::viewHooks().regen)
        view::viewHooks().regen();
}

} // namespace

void registerViewCommands() {
    ed::CommandStack& stack = ed::CommandStack::instance();
    // Transparent commands can be run in the middle of another command, so a user can zoom or pan
    // while answering its prompts. REGEN is registered as modal instead.
    auto transparent = static_cast<ed::CommandFlags>(ed::CommandFlag::Transparent);
    stack.add(kCommandGroup, "ZOOM", "ZOOM", transparent, zoomCommand);
    stack.add(kCommandGroup, "PAN", "PAN", transparent, panCommand);
    stack.add(kCommandGroup, "REDRAW", "REDRAW", transparent, redrawCommand);
    stack.add(kCommandGroup, "REGEN", "REGEN",
              static_cast<ed::CommandFlags>(ed::CommandFlag::Modal), regenCommand);
}

} // namespace cad::commands
