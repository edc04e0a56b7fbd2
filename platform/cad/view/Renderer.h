// Draws the display list into 32-bit pixels (0xAARRGGBB, as QImage's RGB32)
// through a view: what meets the part of the screen asked for, in drawing
// order, with one-pixel lines that come out the same pixel for pixel
// whichever part is drawn, so a frame can be made of pieces (a pan draws
// only the strip it uncovers, a change only its box). Detail below a pixel
// is simplified: an entity whose box is smaller than a pixel is one dot of
// its first colour, a text lower than 2.5 pixels a line through its box,
// an arc is drawn with as few chords as keep it within a quarter pixel.
// Large parts are drawn in horizontal bands by a few threads, which read
// the display list only.
#pragma once

#include "platform/cad/view/DisplayList.h"
#include "platform/cad/view/ViewTransform.h"

#include <cstdint>

namespace cad::view {

/// The colour behind the drawing. The colour that plots black (the
/// foreground, colour 7) shows white on the dark background; white shows
/// black on the light one.
enum class Background { Dark, Light };

struct Canvas {
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    /// Pixels from one row to the next.
    int stride = 0;
};

/// A part of the canvas, right and bottom edges excluded.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
};

struct RenderStats {
    std::size_t records = 0;
    /// Records drawn as one dot, being smaller than a pixel.
    std::size_t dots = 0;
};

/// The pixel value of the background.
std::uint32_t backgroundPixel(Background background);

/// Whole pixels added to where the view puts things: a frame panned by
/// whole pixels is drawn through the view it was first drawn with and the
/// pan, so its pieces round alike.
struct PixelShift {
    int dx = 0, dy = 0;
};

/// Clears `part` of the canvas to the background and draws into it what of
/// the list meets it. `threads` is the most threads to use (1: this one).
RenderStats render(const DisplayList& list, const ViewTransform& view, Background background,
                   const Canvas& canvas, PixelRect part, int threads = 4, PixelShift shift = {});

} // namespace cad::view
