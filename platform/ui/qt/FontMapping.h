// The Qt fonts and metrics of the dialog layer's fonts. Faces that Linux
// systems do not have ("MS Sans Serif") become the system's sans-serif or
// fixed-pitch face, so dialog units come from a font that exists.
#pragma once

#include "platform/ui/Font.h"

#include <QFont>

#include <string_view>

namespace ui::qt {

/// The Qt font for a dialog layer font: the same point size and weight, the
/// face itself when installed, else a face of the same kind.
QFont toQFont(const Font& font);
/// Line height, ascent and the average width of the 52 Latin letters.
FontMetrics metricsOf(const Font& font);
/// Width of one line of UTF-8 text, without wrapping.
int widthOf(const Font& font, std::string_view text);

} // namespace ui::qt
