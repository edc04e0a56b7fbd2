// Classic control frames drawn pixel by pixel, so owner-drawn controls look
// the same whatever Qt style is in use and tests can check exact pixels.
#include "platform/ui/qt/QtPainter.h"

#include "platform/ui/Backend.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/qt/FontMapping.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

namespace ui::qt {

namespace {

// Right and bottom lie one past the last pixel, so the QRect is built from width and height: left
// 10 and right 14 cover pixels 10 to 13, and QRect::right() gives 13.
QRect toQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// The text a user reads: "&x" shows x (underlined) and "&&" one "&".
QString withoutMnemonics(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Steps over the marker and copies what follows, so "A && B" gives "A & B". An ampersand
        // at the very end has nothing to mark and is kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

} // namespace

QColor toQColor(Color color) {
    return QColor(color.red, color.green, color.blue);
}

QImage toQImage(const DibView& image) {
    if (!image.isValid())
        return {};
    QImage out(image.pixelWidth(), image.pixelHeight(), QImage::Format_RGB32);
    for (int y = 0; y < image.pixelHeight(); ++y) {
        // The cast relies on Format_RGB32, which stores each pixel as one 32-bit QRgb; another
        // format would need another way of writing.
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image.pixelWidth(); ++x) {
            Color c = image.pixel(x, y);
            line[x] = qRgb(c.red, c.green, c.blue);
        }
    }
    return out;
}

QtPainter::QtPainter(QPainter& painter) : m_painter(painter) {
    // Smoothing would blend edge colours into neighbouring pixels. The hint is set on the caller's
    // painter and is not put back.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

void QtPainter::fillRect(const Rect& r, Color c) {
    if (!r.isEmpty())
        m_painter.fillRect(toQRect(r), toQColor(c));
}

// Uses filled strips because a QRect outlined with a one-pixel pen reaches one pixel further right
// and down. A 4 by 3 rectangle at the origin fills rows 0 and 2 and columns 0 and 3.
void QtPainter::frameRect(const Rect& r, Color c) {
    if (r.isEmpty())
        return;
    QColor q = toQColor(c);
    m_painter.fillRect(QRect(r.left, r.top, r.width(), 1), q);
    m_painter.fillRect(QRect(r.left, r.bottom - 1, r.width(), 1), q);
    m_painter.fillRect(QRect(r.left, r.top, 1, r.height()), q);
    m_painter.fillRect(QRect(r.right - 1, r.top, 1, r.height()), q);
}

void QtPainter::drawLine(Point a, Point b, Color c) {
    if (a == b)
        return;
    // The end point is not drawn: step back one pixel along the line.
    int dx = b.x - a.x, dy = b.y - a.y;
    // The longer axis gives the number of pixels. It is at least 1 because equal points have
    // returned already, so the division below cannot be by zero.
    int steps = std::max(std::abs(dx), std::abs(dy));
    // From (0,0) to (4,2) there are 4 steps and the line ends at (3,1). With a single step the end
    // equals the start and one pixel is drawn.
    QPoint end(a.x + dx * (steps - 1) / steps, a.y + dy * (steps - 1) / steps);
    // Width 0 is Qt's cosmetic pen, one device pixel wide under any transformation.
    m_painter.setPen(QPen(toQColor(c), 0));
    m_painter.drawLine(QPoint(a.x, a.y), end);
}

// Bottom and right are painted last, so with all sides on, the top-right and bottom-left corners
// take the bottomRight colour. Reordering the strips would change those pixels.
void QtPainter::ring(const Rect& r, Color topLeft, Color bottomRight, EdgeSides sides) {
    QColor tl = toQColor(topLeft), br = toQColor(bottomRight);
    if (sides.has(EdgeSide::Top))
        m_painter.fillRect(QRect(r.left, r.top, r.width(), 1), tl);
    if (sides.has(EdgeSide::Left))
        m_painter.fillRect(QRect(r.left, r.top, 1, r.height()), tl);
    if (sides.has(EdgeSide::Bottom))
        m_painter.fillRect(QRect(r.left, r.bottom - 1, r.width(), 1), br);
    if (sides.has(EdgeSide::Right))
        m_painter.fillRect(QRect(r.right - 1, r.top, 1, r.height()), br);
}

// Builds each style from two nested rings, so an edge takes two pixels per side. Dark colours at
// the top left look sunken and light ones raised; Etched and Bump swap the colours between the
// rings, which leaves a groove or a ridge.
void QtPainter::drawEdge(const Rect& r, EdgeStyle style, EdgeSides sides) {
    if (r.isEmpty())
        return;
    Color light = systemColor(SystemColor::ButtonFace);
    Color highlight = systemColor(SystemColor::ButtonHighlight);
    Color shadow = systemColor(SystemColor::ButtonShadow);
    Color dark = Color::rgb(0, 0, 0);
    Rect inner = r.inflated(-1, -1);
    switch (style) {
    case EdgeStyle::Sunken:
        ring(r, shadow, highlight, sides);
        ring(inner, dark, light, sides);
        break;
    case EdgeStyle::Raised:
        ring(r, light, dark, sides);
        ring(inner, highlight, shadow, sides);
        break;
    case EdgeStyle::Etched:
        ring(r, shadow, highlight, sides);
        ring(inner, highlight, shadow, sides);
        break;
    case EdgeStyle::Bump:
        ring(r, highlight, shadow, sides);
        ring(inner, shadow, highlight, sides);
        break;
    }
}

void QtPainter::drawFocusRect(const Rect& r) {
    if (r.isEmpty())
        return;
    // Every other pixel inverted, so a second call on the same rectangle
    // restores what was there.
    m_painter.save();
    // Exclusive-or with white flips every colour bit: 0x20 becomes 0xDF, and the second call turns
    // it back into 0x20.
    m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QColor white(255, 255, 255);
    auto dot = [&](int x, int y) { m_painter.fillRect(QRect(x, y, 1, 1), white); };
    for (int x = r.left; x < r.right; ++x) {
        if ((x - r.left) % 2 == 0) {
            dot(x, r.top);
            // In a rectangle one pixel high both edges are the same row, and a second dot there
            // would cancel the first.
            if (r.bottom - 1 != r.top)
                dot(x, r.bottom - 1);
        }
    }
    // Leaves out the top and bottom rows, whose corner dots are already inverted. A 5 by 5
    // rectangle at the origin gets columns 0, 2 and 4 in rows 0 and 4, then columns 0 and 4 in row
    // 2.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        if ((y - r.top) % 2 == 0) {
            dot(r.left, y);
            if (r.right - 1 != r.left)
                dot(r.right - 1, y);
        }
    }
    m_painter.restore();
}

void QtPainter::drawFrameControl(const Rect& r, FrameControl kind, FrameStates state) {
    if (r.isEmpty())
        return;
    bool pushed = state.has(FrameState::Pushed);
    bool inactive = state.has(FrameState::Inactive);
    Color text = systemColor(inactive ? SystemColor::GrayText : SystemColor::ButtonText);
    switch (kind) {
    case FrameControl::PushButton:
        fillRect(r, systemColor(SystemColor::ButtonFace));
        drawEdge(r, pushed ? EdgeStyle::Sunken : EdgeStyle::Raised, kAllEdges);
        break;
    case FrameControl::CheckBox:
    case FrameControl::RadioButton: {
        fillRect(r,
                 systemColor(pushed || inactive ? SystemColor::ButtonFace : SystemColor::Window));
        drawEdge(r, EdgeStyle::Sunken, kAllEdges);
        if (state.has(FrameState::Checked)) {
            // Two of the three pixels per side are the edge and one is a gap, so a 13 by 13 box
            // leaves 7 by 7 for the mark.
            QRect inside = toQRect(r.inflated(-3, -3));
            m_painter.save();
            m_painter.setPen(QPen(toQColor(text), 2));
            if (kind == FrameControl::CheckBox) {
                QPolygon tick;
                // For a 7 by 7 inside starting at (3,3) the tick runs from (3,6) down to (5,9) and
                // up to (9,3).
                tick << QPoint(inside.left(), inside.center().y())
                     << QPoint(inside.left() + inside.width() / 3, inside.bottom())
                     << QPoint(inside.right(), inside.top());
                m_painter.drawPolyline(tick);
            } else {
                m_painter.setBrush(toQColor(text));
                // Drawn one pixel smaller on each side because the two-pixel pen also paints
                // outside the ellipse's outline.
                m_painter.drawEllipse(inside.adjusted(1, 1, -1, -1));
            }
            m_painter.restore();
        }
        break;
    }
    case FrameControl::ComboArrow: {
        fillRect(r, systemColor(SystemColor::ButtonFace));
        drawEdge(r, pushed ? EdgeStyle::Sunken : EdgeStyle::Raised, kAllEdges);
        Point c = r.centre();
        // A quarter of the shorter side, but at least 2, so that small buttons still show a
        // triangle.
        int half = std::max(2, std::min(r.width(), r.height()) / 4);
        if (pushed)
            c = {c.x + 1, c.y + 1};
        QColor q = toQColor(text);
        // Each row is two pixels narrower than the one above and stays centred on c.x. With half
        // at 4 the widths are 7, 5, 3 and 1, starting two pixels above the centre.
        for (int row = 0; row < half; ++row)
            m_painter.fillRect(
                QRect(c.x - half + row + 1, c.y - half / 2 + row, 2 * (half - row) - 1, 1), q);
        break;
    }
    }
}

// Returns the height of the laid-out text, including what the clip to r cuts off.
int QtPainter::drawText(std::string_view text, const Rect& r, const TextFormat& format, Color color,
                        const Font& font) {
    QFont qfont = toQFont(font);
    QFontMetrics fm(qfont);
    bool mnemonic = format.ampersand == Ampersand::Mnemonic;
    int flags = mnemonic ? Qt::TextShowMnemonic : 0;
    switch (format.horizontal) {
    case HAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    case HAlign::Centre:
        flags |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    }
    m_painter.save();
    // Intersecting keeps a clip the caller has set; replacing it could let text out of the area
    // being painted.
    m_painter.setClipRect(toQRect(r), Qt::IntersectClip);
    m_painter.setFont(qfont);
    m_painter.setPen(toQColor(color));
    int drawn = 0;
    if (format.wrap == TextWrap::SingleLine) {
        switch (format.vertical) {
        case VAlign::Top:
            flags |= Qt::AlignTop;
            break;
        case VAlign::Centre:
            flags |= Qt::AlignVCenter;
            break;
        case VAlign::Bottom:
            flags |= Qt::AlignBottom;
            break;
        }
        QString line = toQString(text);
        // The pair is replaced first so that it becomes one space; the other way round would leave
        // a stray carriage return.
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        line.replace('\n', ' ');
        // A line wider than the rectangle is clipped, not wrapped: the
        // rectangle is made wide enough for Qt to lay it out on one line.
        QRect box = toQRect(r);
        // Measured without the markers, since Qt does not draw them; counting them would make the
        // box too wide.
        int width = fm.horizontalAdvance(mnemonic ? withoutMnemonics(line) : line);
        if (width > box.width()) {
            // The right edge stays put and the text overflows to the left: with right() at 99 and
            // a width of 130, left becomes -30. Centred text keeps its box and overflows on both
            // sides.
            if (format.horizontal == HAlign::Right)
                box.setLeft(box.right() + 1 - width);
            else if (format.horizontal == HAlign::Left)
                box.setWidth(width);
        }
        m_painter.drawText(box, flags | Qt::TextSingleLine, line);
        drawn = fm.height();
    } else {
        // Measures with the same font and ampersand rule as the drawing, so lines break where the
        // visible text reaches the width.
        auto measure = [&](std::string_view piece) {
            QString q = toQString(piece);
            return fm.horizontalAdvance(mnemonic ? withoutMnemonics(q) : q);
        };
        std::vector<std::string> lines = wrapText(text, r.width(), measure);
        // Wrapped text starts at the top; format.vertical is consulted for single lines only.
        int y = r.top;
        for (const std::string& line : lines) {
            m_painter.drawText(QRect(r.left, y, r.width(), fm.height()), flags | Qt::AlignTop,
                               toQString(line));
            y += fm.height();
        }
        // Three lines of 15 pixels return 45, even if r is lower than that.
        drawn = static_cast<int>(lines.size()) * fm.height();
    }
    m_painter.restore();
    return drawn;
}

int QtPainter::textWidth(std::string_view text, const Font& font) {
    return widthOf(font, text);
}

FontMetrics QtPainter::fontMetrics(const Font& font) {
    return metricsOf(font);
}

void QtPainter::drawImage(Point at, const DibView& image) {
    QImage q = toQImage(image);
    // An invalid view comes back as a null image, and then nothing is drawn.
    if (!q.isNull())
        m_painter.drawImage(QPoint(at.x, at.y), q);
}

} // namespace ui::qt
