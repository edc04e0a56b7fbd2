// A painter that records what is painted, so tests can check what an
// owner-drawn control or a custom-painted window drew. Text is measured with
// the fixed metric model of Backend.h.
#pragma once

#include "platform/ui/Painter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui::text {

enum class PaintOpKind { FillRect, FrameRect, Line, Edge, FocusRect, FrameControl, Text, Image };

struct PaintOp {
    PaintOpKind kind = PaintOpKind::FillRect;
    Rect rect;  ///< the rectangle drawn in; for Image the picture's place
    Point from; ///< Line
    Point to;   ///< Line
    Color color;
    EdgeStyle edge = EdgeStyle::Sunken;
    EdgeSides sides;
    FrameControl frame = FrameControl::PushButton;
    FrameStates state;
    std::string text;
    TextFormat format;
    Font font;
    int bitsPerPixel = 0; ///< Image
    int paletteSize = 0;  ///< Image

    /// Image: FNV-1a over the decoded RGB pixels, top row first. Worked out
    /// when first asked from a copy of the picture taken when it was drawn:
    /// most paintings are never compared, and hashing every picture as it
    /// was drawn made showing a splash cost more than loading its module.
    std::uint32_t checksum() const;

    /// One line such as `text "Abc" 0,0 20x13 left/centre single #000000`.
    std::string describe() const;

    /// Image: the picture as drawn (its rows, palette and size).
    struct Picture {
        int width = 0;
        int height = 0;
        int bitsPerPixel = 0;
        std::vector<std::uint8_t> pixels;
        std::vector<Color> palette;
        mutable std::optional<std::uint32_t> checksum;
    };
    std::shared_ptr<const Picture> picture;
};

class RecordingPainter : public Painter {
public:
    void fillRect(const Rect& r, Color c) override;
    void frameRect(const Rect& r, Color c) override;
    void drawLine(Point a, Point b, Color c) override;
    void drawEdge(const Rect& r, EdgeStyle style, EdgeSides sides) override;
    void drawFocusRect(const Rect& r) override;
    void drawFrameControl(const Rect& r, FrameControl kind, FrameStates state) override;
    int drawText(std::string_view text, const Rect& r, const TextFormat& format, Color color,
                 const Font& font) override;
    int textWidth(std::string_view text, const Font& font) override;
    FontMetrics fontMetrics(const Font& font) override;
    void drawImage(Point at, const DibView& image) override;

    const std::vector<PaintOp>& ops() const { return m_ops; }
    std::vector<PaintOp> take() { return std::move(m_ops); }

private:
    std::vector<PaintOp> m_ops;
};

} // namespace ui::text
