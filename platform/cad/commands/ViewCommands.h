// ZOOM, PAN, REDRAW and REGEN. ZOOM and PAN change the drawing's current
// view (its view centre and height, VIEWCTR and VIEWSIZE), so they work
// without a window; a drawing view on the screen follows the drawing at its
// next refresh. REDRAW and REGEN reach the view through its hooks
// (platform/cad/view/ViewHooks.h).
#pragma once

namespace cad::commands {

void registerViewCommands();

} // namespace cad::commands
