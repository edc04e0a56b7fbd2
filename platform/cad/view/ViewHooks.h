// What the drawing view on the screen lends the view commands (REDRAW and
// REGEN reach it here), and the variables of the view: VIEWCTR and VIEWSIZE
// (read-only, the drawing's current view) and SCREENSIZE (read-only, the
// size of the view in pixels, which ZOOM fits views to).
#pragma once

#include <functional>

namespace cad::ed {
class Editor;
}

namespace cad::view {

/// Every member may be empty.
struct ViewHooks {
    /// REDRAW: draw the frame again.
    std::function<void()> redraw;
    /// REGEN: record the drawing again and draw it.
    std::function<void()> regen;
};

/// Lends the hooks of a view by its address; the view shown last whose
/// hooks are still lent is the one the commands reach. A view takes its
/// hooks back when it goes, in whatever order views go.
void lendViewHooks(const void* view, ViewHooks hooks);
void takeBackViewHooks(const void* view);
/// The hooks the commands use now (all empty when no view lent any).
const ViewHooks& viewHooks();

/// Defines VIEWCTR, VIEWSIZE and SCREENSIZE (800 by 600 until a view says
/// otherwise) on the editor, once.
void defineViewVariables(ed::Editor& editor);
/// Sets SCREENSIZE on the active editor.
void setScreenSize(int width, int height);

} // namespace cad::view
