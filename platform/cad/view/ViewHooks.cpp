// The view's hooks and variables.
#include "platform/cad/view/ViewHooks.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/ed/Editor.h"

#include <optional>
#include <utility>
#include <vector>

namespace cad::view {

namespace {
// Keeps one list of the hooks views have lent, tagged by view address, where the entry at the back
// is the one viewHooks hands out. The view variables live on the editor instead: centre and height
// go through getters that ask its current database, while the screen size is a stored value that
// setScreenSize forces past the read-only access.
struct Lent {
    const void* view;
    ViewHooks hooks;
};
std::vector<Lent>& lent() {
    static std::vector<Lent> views;
    return views;
}
} // namespace

void lendViewHooks(const void* view, ViewHooks hooks) {
    // An earlier entry of the same view goes first, so a view that lends again moves to the back
    // instead of standing twice.
    takeBackViewHooks(view);
    lent().push_back({view, std::move(hooks)});
}

void takeBackViewHooks(const void* view) {
    std::erase_if(lent(), [view](const Lent& l) { return l.view == view; });
}

// A reference into the list is good only until the next lend or take back, which may move the
// entries.
const ViewHooks& viewHooks() {
    static const ViewHooks none;
    return lent().empty() ? none : lent().back().hooks;
}

void setScreenSize(int width, int height) {
    ed::Editor* ed = ed::Editor::active();
    if (ed == nullptr || width < 1 || height < 1)
        return;
    defineViewVariables(*ed);
    ed->sysvars().set("SCREENSIZE", ed::VarValue(AcGePoint3d(width, height, 0.0)),
                      ed::SysVars::Force::Yes);
}

void defineViewVariables(ed::Editor& ed) {
    if (ed.sysvars().isDefined("VIEWCTR"))
        return;
    ed::SysVarDefinition center;
    center.name = "VIEWCTR";
    center.type = ed::VarType::Point3d;
    center.access = ed::VarAccess::ReadOnly;
    center.get = [&ed]() -> std::optional<ed::VarValue> {
        if (ed.database() == nullptr)
            return std::nullopt;
        return ed::VarValue(ed.database()->viewctr());
    };
    ed.sysvars().define(std::move(center));
    ed::SysVarDefinition size;
    size.name = "VIEWSIZE";
    size.type = ed::VarType::Real;
    size.access = ed::VarAccess::ReadOnly;
    size.get = [&ed]() -> std::optional<ed::VarValue> {
        if (ed.database() == nullptr)
            return std::nullopt;
        return ed::VarValue(ed.database()->viewsize());
    };
    ed.sysvars().define(std::move(size));
    ed::SysVarDefinition screen;
    screen.name = "SCREENSIZE";
    screen.type = ed::VarType::Point2d;
    screen.access = ed::VarAccess::ReadOnly;
    screen.defaultValue = AcGePoint3d(800.0, 600.0, 0.0);
    ed.sysvars().define(std::move(screen));
}

} // namespace cad::view
