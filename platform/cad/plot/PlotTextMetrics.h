// The plot's text measurement offered to the drawing database, so that the
// extents of texts and the heights of multiline texts that entities report
// come from the glyphs the plot draws.
#pragma once

namespace cad::plot {

class FontRegistry;

/// Installs the measurement of the shared font registry into the database
/// library. Loading this library does so already; the call is for hosts
/// that want to be explicit about it. Safe to call more than once.
void installTextMetrics();

} // namespace cad::plot
