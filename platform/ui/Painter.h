// The drawing surface that owner-drawn controls and custom-painted windows
// paint on. Coordinates are pixels in the client area of whatever is being
// painted. The text backend records the calls; the Qt backend draws them on a
// QPainter.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Dib.h"
#include "platform/ui/Flags.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <string_view>

namespace ui {

/// Three-dimensional edges, as around edits (sunken) and buttons (raised).
enum class EdgeStyle { Sunken, Raised, Etched, Bump };

enum class EdgeSide : std::uint8_t { Left = 1, Top = 2, Right = 4, Bottom = 8 };
using EdgeSides = Flags<EdgeSide>;
inline constexpr EdgeSides kAllEdges{EdgeSide::Left, EdgeSide::Top, EdgeSide::Right,
                                     EdgeSide::Bottom};

/// Frames of standard controls that owner-drawn controls imitate.
enum class FrameControl { PushButton, CheckBox, RadioButton, ComboArrow };

enum class FrameState : std::uint8_t { Pushed = 1, Checked = 2, Inactive = 4 };
using FrameStates = Flags<FrameState>;

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Centre, Bottom };
enum class TextWrap {
    SingleLine, ///< one line; VAlign applies
    WordBreak,  ///< break between words to fit the width; lines from the top
};
enum class Ampersand {
    Mnemonic, ///< "&x" underlines x and "&&" shows one "&", as on buttons
    Literal,  ///< "&" is an ordinary character
};

struct TextFormat {
    HAlign horizontal = HAlign::Left;
    VAlign vertical = VAlign::Top;
    TextWrap wrap = TextWrap::SingleLine;
    Ampersand ampersand = Ampersand::Mnemonic;
    friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

class Painter {
public:
    virtual ~Painter() = default;

    virtual void fillRect(const Rect& r, Color c) = 0;
    /// A one-pixel frame just inside r.
    virtual void frameRect(const Rect& r, Color c) = 0;
    /// A one-pixel line from a to b, b excluded.
    virtual void drawLine(Point a, Point b, Color c) = 0;
    /// A two-pixel 3-D edge just inside r on the given sides.
    virtual void drawEdge(const Rect& r, EdgeStyle style, EdgeSides sides = kAllEdges) = 0;
    /// The dotted focus rectangle just inside r. Drawing it twice on the same
    /// rectangle removes it (it is drawn by inverting).
    virtual void drawFocusRect(const Rect& r) = 0;
    /// A push-button face, check box or drop-down arrow button filling r.
    virtual void drawFrameControl(const Rect& r, FrameControl kind, FrameStates state = {}) = 0;
    /// Draws text in r with a transparent background; returns the height of
    /// the text drawn (all lines for WordBreak). Text is clipped to r.
    virtual int drawText(std::string_view text, const Rect& r, const TextFormat& format,
                         Color color, const Font& font) = 0;
    /// The width of one line of text, without wrapping.
    virtual int textWidth(std::string_view text, const Font& font) = 0;
    virtual FontMetrics fontMetrics(const Font& font) = 0;
    /// The picture at its natural size with its top-left corner at `at`.
    virtual void drawImage(Point at, const DibView& image) = 0;
};

} // namespace ui
