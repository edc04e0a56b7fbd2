// The dialog layer's painter on a QPainter: what owner-drawn controls and
// custom-painted windows draw reaches the screen (or a QImage in tests).
#pragma once

#include "platform/ui/Painter.h"

#include <QColor>
#include <QImage>

class QPainter;

namespace ui::qt {

QColor toQColor(Color color);
/// A copy of the picture's pixels; a null image when the view is not valid.
QImage toQImage(const DibView& image);

class QtPainter : public Painter {
public:
    /// Paints on `painter`, whose origin is the client area's top-left.
    explicit QtPainter(QPainter& painter);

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

private:
    /// One edge ring one pixel wide: top-left and bottom-right colours.
    void ring(const Rect& r, Color topLeft, Color bottomRight, EdgeSides sides);

    QPainter& m_painter;
};

} // namespace ui::qt
