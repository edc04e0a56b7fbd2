// A font as templates and controls name it, and the metrics a backend reports
// for it.
#pragma once

#include <string>

namespace ui {

enum class FontWeight { Normal, Bold };

/// A font by face name and size in points. Faces that the system lacks
/// ("MS Sans Serif") are mapped by the backend to a close sans-serif face.
struct Font {
    std::string face = "MS Sans Serif";
    double pointSize = 8.0;
    FontWeight weight = FontWeight::Normal;
    friend bool operator==(const Font&, const Font&) = default;
};

/// Pixel metrics of a font on one backend.
struct FontMetrics {
    int height = 0;           ///< line height: ascent plus descent
    int ascent = 0;           ///< baseline offset from the top of a line
    int averageCharWidth = 0; ///< average width of the 52 Latin letters, rounded
};

} // namespace ui
