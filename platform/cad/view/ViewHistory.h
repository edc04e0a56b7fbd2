// The views each drawing showed before, for ZOOM Previous: ZOOM and PAN
// note the view they started from when they change it, the drawing view
// notes the view before each wheel zoom and before each middle-button drag.
// Kept for the session, per drawing, the last kPreviousViews of them; a
// drawing that goes takes its views with it.
#pragma once

#include "platform/cad/plot/Point2.h"

#include <cstddef>
#include <optional>

class AcDbDatabase;

namespace cad::view {

/// How many earlier views each drawing keeps.
constexpr std::size_t kPreviousViews = 10;

struct SavedView {
    plot::Point2 center;
    double height = 0.0;
    friend bool operator==(const SavedView&, const SavedView&) = default;
};

/// The drawing's view now (VIEWCTR, VIEWSIZE).
SavedView viewOf(const AcDbDatabase& db);
/// Notes `view` as the drawing's latest earlier view; the oldest goes when
/// more than kPreviousViews are kept. A view equal to the latest is not
/// noted twice.
void rememberView(AcDbDatabase& db, const SavedView& view);
/// The latest earlier view, taken off the drawing's list; nothing when none
/// is left.
std::optional<SavedView> takePreviousView(AcDbDatabase& db);
/// How many earlier views the drawing keeps now.
std::size_t previousViewCount(const AcDbDatabase& db);

} // namespace cad::view
