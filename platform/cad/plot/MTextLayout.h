// Multiline text: the paragraphs of a multiline text's contents, wrapped at
// its width and placed about its insertion point by its attachment.
#pragma once

#include "platform/cad/plot/Box2.h"
#include "platform/cad/plot/TextLayout.h"

#include <string_view>
#include <vector>

namespace cad::plot {

/// Where the insertion point of a multiline text lies on its block of lines,
/// with the values the drawing stores.
enum class MTextAttachment {
    TopLeft = 1,
    TopCenter = 2,
    TopRight = 3,
    MiddleLeft = 4,
    MiddleCenter = 5,
    MiddleRight = 6,
    BottomLeft = 7,
    BottomCenter = 8,
    BottomRight = 9,
};

/// Baselines of a multiline text are this many text heights apart at a
/// line spacing factor of 1.
inline constexpr double kMTextLineSpacing = 5.0 / 3.0;

struct MTextShape {
    TextShape text;
    /// Lines longer than this are broken at blanks, and before or after any
    /// Chinese, Japanese or Korean character; 0 or less for no wrap.
    double width = 0.0;
    double lineSpacingFactor = 1.0;
    /// Values outside 1..9 are read as top left.
    MTextAttachment attachment = MTextAttachment::TopLeft;
};

/// Splits multiline text contents into paragraphs of characters. Understood:
/// "\P" ends a paragraph, "\~" is a blank that does not break, "\\", "\{"
/// and "\}" are the characters themselves, "\L"/"\l" and "\O"/"\o" switch
/// underline and overline, "\S" stacks "a/b;" (and "a^b;", "a#b;") shown as
/// "a/b" on the line (after a digit with a blank that does not break, so a
/// mixed number keeps its whole part apart), "\U+XXXX" and the "%%" codes as in single-line texts.
/// Formatting codes with an argument up to ';' (\A \C \c \F \f \H \Q \T \W
/// \p) and the switches \K \k \N \X are dropped: lines take the entity's
/// own font, height and colour. Braces that group formatting are dropped.
std::vector<std::vector<TextChar>> parseMTextContents(std::string_view contents);

class MTextLayout {
public:
    struct Line {
        TextLayout layout;
        /// Where the line's pen starts, relative to the insertion point.
        Point2 origin;
    };

    MTextLayout(const StrokeFont& font, std::string_view contents, const MTextShape& shape);

    const std::vector<Line>& lines() const { return m_lines; }
    /// The box of every line's strokes about the insertion point; empty for
    /// contents that draw nothing.
    const Box2& box() const { return m_box; }
    /// From the cap line of the first line to the baseline of the last: the
    /// block that the attachment refers to.
    double blockHeight() const { return m_blockHeight; }

private:
    std::vector<Line> m_lines;
    Box2 m_box;
    double m_blockHeight = 0.0;
};

} // namespace cad::plot
