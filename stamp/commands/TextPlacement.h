// Placing and sizing a new stamp text on the command line: a start point or
// a justification and its point(s), then the height and the rotation, with
// the last accepted height and rotation offered as defaults and remembered
// at once (PluginState::textSize, PluginState::rotation).
#pragma once

class AcDbText;

namespace vistag {

/// Whether the first prompt offers "Attach" (the create command's own
/// placement) or not (the dialog flow's PlaceNewStamp).
enum class PlacementVariant { Plain, WithAttach };

enum class PlacementResult {
    Placed,
    /// The user answered "Attach"; nothing was set on the text.
    Attach,
    Cancelled,
    /// Enter where nothing is the default, or another refused input.
    Refused,
};

/// Runs the placement dialogue up to, not including, the finishing; on
/// Placed the text has its points, modes and normal and `height` and
/// `rotation` hold the answers (or the remembered values where a prompt was
/// skipped).
PlacementResult askPlacement(AcDbText& text, PlacementVariant variant, double& height,
                             double& rotation);

/// Width factor and oblique angle from the drawing's current text style,
/// then the height and the rotation.
void finishPlacement(AcDbText& text, double height, double rotation);

/// The whole placement with the first prompt "\nJustify/<Start point>: ".
/// False, silently, on every refused or cancelled input.
bool PlaceNewStamp(AcDbText* text);

} // namespace vistag
