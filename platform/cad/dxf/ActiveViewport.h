// The drawing's view in the *ACTIVE record of the VPORT table. The database
// keeps the view as VIEWCTR and VIEWSIZE; the VPORT table itself is kept as
// the file gave it (a proxy table), so the reader takes the view from the
// record and the writer puts the current view back into it.
#pragma once

#include "platform/cad/db/FiledItem.h"

#include <optional>
#include <vector>

namespace cad::dxf {

/// The name of the viewport record that holds the current view.
inline constexpr const char* kActiveViewportName = "*ACTIVE";

/// A view: its centre in world coordinates and the height it shows.
struct ActiveView {
    double x = 0.0;
    double y = 0.0;
    double height = 0.0;
};

/// The groups of a VPORT record name it *ACTIVE.
bool isActiveViewport(const std::vector<cad::DxfItem>& items);

/// The view of a VPORT record's groups (after its handle and owner) when
/// the record is named *ACTIVE and shows a positive, finite height. Its
/// centre (12) is in view coordinates, whose origin is the target (17).
std::optional<ActiveView> activeViewOf(const std::vector<cad::DxfItem>& items);

/// The same groups showing `view`: the centre (12) and height (40) replaced,
/// or added after the record's name and flags when the record lacks them;
/// everything else (aspect, snap, grid, target) as it was.
std::vector<cad::DxfItem> withActiveView(const std::vector<cad::DxfItem>& items,
                                         const ActiveView& view);

} // namespace cad::dxf
