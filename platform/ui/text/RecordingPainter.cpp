// The recording painter of the text backend.
#include "platform/ui/text/RecordingPainter.h"

#include "platform/ui/Backend.h"
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace ui::text {

namespace {

// Prints the position and then the size, not the far corner: left 10, top 20, width 75 and height
// 23 give "10,20 75x23".
std::string place(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

std::string hex(Color c) {
    // Seven characters and the terminating zero fill this exactly; with a longer format snprintf
    // would cut the end off.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c.red, c.green, c.blue);
    return buffer;
}

const char* edgeName(EdgeStyle e) {
    switch (e) {
    case EdgeStyle::Sunken:
        return "sunken";
    case EdgeStyle::Raised:
        return "raised";
    case EdgeStyle::Etched:
        return "etched";
    case EdgeStyle::Bump:
        return "bump";
    }
    return "?";
}

// The letters come in the fixed order left, top, right, bottom, however the set was put together,
// so top and bottom give "TB". The full set is shortened to "all", and an empty set gives an empty
// string.
std::string sidesName(EdgeSides s) {
    if (s == kAllEdges)
        return "all";
    std::string out;
    if (s.has(EdgeSide::Left))
        out += "L";
    if (s.has(EdgeSide::Top))
        out += "T";
    if (s.has(EdgeSide::Right))
        out += "R";
    if (s.has(EdgeSide::Bottom))
        out += "B";
    return out;
}

const char* frameName(FrameControl f) {
    switch (f) {
    case FrameControl::PushButton:
        return "push-button";
    case FrameControl::CheckBox:
        return "check-box";
    case FrameControl::RadioButton:
        return "radio";
    case FrameControl::ComboArrow:
        return "combo-arrow";
    }
    return "?";
}

// The last alternative of each chain is the fallback, so anything that is neither left nor centre
// reads "right". A left-aligned, vertically centred single line gives "left/centre single", and "
// literal&" follows only for Ampersand::Literal.
std::string formatName(const TextFormat& f) {
    std::string h = f.horizontal == HAlign::Left     ? "left"
                    : f.horizontal == HAlign::Centre ? "centre"
                                                     : "right";
    std::string v = f.vertical == VAlign::Top      ? "top"
                    : f.vertical == VAlign::Centre ? "centre"
                                                   : "bottom";
    std::string wrap = f.wrap == TextWrap::SingleLine ? "single" : "wrap";
    std::string amp = f.ampersand == Ampersand::Literal ? " literal&" : "";
    return h + "/" + v + " " + wrap + amp;
}

} // namespace

// Prints only fields that the matching draw method fills in, since the others still hold their
// defaults. A new PaintOpKind needs a case here, or its operations are listed as "?".
std::string PaintOp::describe() const {
    switch (kind) {
    case PaintOpKind::FillRect:
        return "fill " + place(rect) + " " + hex(color);
    case PaintOpKind::FrameRect:
        return "frame " + place(rect) + " " + hex(color);
    case PaintOpKind::Line:
        return "line " + std::to_string(from.x) + "," + std::to_string(from.y) + " " +
               std::to_string(to.x) + "," + std::to_string(to.y) + " " + hex(color);
    case PaintOpKind::Edge:
        return std::string("edge ") + edgeName(edge) + " " + sidesName(sides) + " " + place(rect);
    case PaintOpKind::FocusRect:
        return "focus " + place(rect);
    case PaintOpKind::FrameControl: {
        std::string s = std::string(frameName(frame)) + " " + place(rect);
        // The flags are appended in this fixed order and only when set, so equal states give equal
        // text.
        if (state.has(FrameState::Pushed))
            s += " pushed";
        if (state.has(FrameState::Checked))
            s += " checked";
        if (state.has(FrameState::Inactive))
            s += " inactive";
        return s;
    }
    case PaintOpKind::Text:
        // The text goes in as it is, without the escaping that quote() does, so a quotation mark
        // or line break in it shows up raw.
        return "text \"" + text + "\" " + place(rect) + " " + formatName(format) + " " + hex(color);
    case PaintOpKind::Image:
        return "image " + place(rect) + " " + std::to_string(bitsPerPixel) + "bpp palette " +
               std::to_string(paletteSize);
    }
    return "?";
}

void RecordingPainter::fillRect(const Rect& r, Color c) {
    PaintOp op;
    op.kind = PaintOpKind::FillRect;
    op.rect = r;
    op.color = c;
    m_ops.push_back(std::move(op));
}

void RecordingPainter::frameRect(const Rect& r, Color c) {
    PaintOp op;
    op.kind = PaintOpKind::FrameRect;
    op.rect = r;
    op.color = c;
    m_ops.push_back(std::move(op));
}

void RecordingPainter::drawLine(Point a, Point b, Color c) {
    PaintOp op;
    op.kind = PaintOpKind::Line;
    op.from = a;
    op.to = b;
    op.color = c;
    m_ops.push_back(std::move(op));
}

void RecordingPainter::drawEdge(const Rect& r, EdgeStyle style, EdgeSides sides) {
    PaintOp op;
    op.kind = PaintOpKind::Edge;
    op.rect = r;
    op.edge = style;
    op.sides = sides;
    m_ops.push_back(std::move(op));
}

void RecordingPainter::drawFocusRect(const Rect& r) {
    PaintOp op;
    op.kind = PaintOpKind::FocusRect;
    op.rect = r;
    m_ops.push_back(std::move(op));
}

void RecordingPainter::drawFrameControl(const Rect& r, FrameControl kind, FrameStates state) {
    PaintOp op;
    op.kind = PaintOpKind::FrameControl;
    op.rect = r;
    op.frame = kind;
    op.state = state;
    m_ops.push_back(std::move(op));
}

int RecordingPainter::drawText(std::string_view text, const Rect& r, const TextFormat& format,
                               Color color, const Font& font) {
    PaintOp op;
    op.kind = PaintOpKind::Text;
    op.rect = r;
    // A string_view does not own its characters, so the operation takes a copy that outlives the
    // call.
    op.text = std::string(text);
    op.format = format;
    op.color = color;
    op.font = font;
    m_ops.push_back(std::move(op));
    // The result is the height the text needs, not the height of the rectangle: one line for
    // SingleLine, otherwise the number of lines wrapped to the width of the rectangle. With a line
    // height of 13, text that wraps into three lines returns 39.
    int lineHeight = fixedFontMetrics(font).height;
    if (format.wrap == TextWrap::SingleLine)
        return lineHeight;
    auto lines = wrapText(text, r.width(), [&](std::string_view s) { return textWidth(s, font); });
    return lineHeight * static_cast<int>(lines.size());
}

int RecordingPainter::textWidth(std::string_view text, const Font& font) {
    return fixedTextWidth(font, text);
}

FontMetrics RecordingPainter::fontMetrics(const Font& font) {
    return fixedFontMetrics(font);
}

void RecordingPainter::drawImage(Point at, const DibView& image) {
    PaintOp op;
    op.kind = PaintOpKind::Image;
    op.rect = Rect::fromSize(at.x, at.y, image.pixelWidth(), image.pixelHeight());
    op.bitsPerPixel = image.bitsPerPixel;
    op.paletteSize = static_cast<int>(image.palette.size());
    // The rows and palette are copied so that checksum() can run long after the caller's image is
    // gone. The raw width and height are kept, not the pixel sizes used for the rectangle above,
    // because checksum() builds a DibView from them again.
    auto picture = std::make_shared<PaintOp::Picture>();
    picture->width = image.width;
    picture->height = image.height;
    picture->bitsPerPixel = image.bitsPerPixel;
    picture->pixels.assign(image.pixels.begin(), image.pixels.end());
    picture->palette.assign(image.palette.begin(), image.palette.end());
    op.picture = std::move(picture);
    m_ops.push_back(std::move(op));
}

// Returns 0 for an operation without a picture. The result is stored in the picture, which copies
// of the operation share, so the pixels are hashed once however many copies are asked.
std::uint32_t PaintOp::checksum() const {
    if (picture == nullptr)
        return 0;
    if (picture->checksum)
        return *picture->checksum;
    std::uint32_t hash = 2166136261u;
    // FNV-1a needs the exclusive-or before the multiplication; the product wraps at 32 bits. A
    // first byte of 0 turns the start value 0x811c9dc5 into 0x050c5d1f.
    auto mix = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 16777619u;
    };
    const DibView image{picture->width, picture->height, picture->bitsPerPixel, picture->pixels,
                        picture->palette};
    // One row buffer serves the whole picture. The lower bound of 0 keeps a negative width from
    // turning into a huge size in the cast.
    std::vector<Color> row(static_cast<std::size_t>(std::max(image.pixelWidth(), 0)));
    // An invalid image skips the loop and yields the bare start value, which differs from the 0 of
    // an operation without a picture. If a row cannot be decoded, the hash covers the rows before
    // it.
    if (image.isValid())
        for (int y = 0; y < image.pixelHeight(); ++y) {
            if (!image.rowColors(y, row))
                break;
            for (const Color& c : row) {
                mix(c.red);
                mix(c.green);
                mix(c.blue);
            }
        }
    picture->checksum = hash;
    return hash;
}

} // namespace ui::text
