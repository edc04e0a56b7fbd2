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

/// Installs the hooks of the view on the screen (empty hooks: none) and
/// returns the previous ones, for a view that goes to put them back.
ViewHooks setViewHooks(ViewHooks hooks);
const ViewHooks& viewHooks();

/// Defines VIEWCTR, VIEWSIZE and SCREENSIZE (800 by 600 until a view says
/// otherwise) on the editor, once.
void defineViewVariables(ed::Editor& editor);
/// Sets SCREENSIZE on the active editor.
void setScreenSize(int width, int height);

} // namespace cad::view
