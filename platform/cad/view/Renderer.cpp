// The view's rasterizer. Lines are the exact integer lines between the
// pixels their ends fall in, computed from the line's own ends however the
// part is cut, so pieces of a frame meet without seams; fills sample pixel
// centres even-odd.
#include "platform/cad/view/Renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace cad::view {

namespace {

// Pixel coordinates beyond this are cut back first, so the integer
// arithmetic of a line zoomed far in cannot overflow.
constexpr double kFar = 1 << 24;
// Fewer records than this are drawn by one thread.
constexpr std::size_t kRecordsPerThread = 8000;
// Text lower than this many pixels is drawn as a single line through its middle.
constexpr double kGreekHeight = 2.5;

// Division in C++ rounds toward zero, but lines need rounding down on both sides of it: -7 / 2 is
// -3, and this gives -4.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Packs a colour as opaque 0xFFRRGGBB, the layout of the 32-bit frame.
std::uint32_t pixelOf(Rgb c) {
    return 0xFF000000u | (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
}

// Draws into one band of the canvas. Each band has its own Painter, so the scratch vectors are
// reused from record to record without sharing them between threads.
struct Painter {
    const Canvas& canvas;
    /// In the view's own pixels; `base` is where its pixel (0, 0) is in the
    /// canvas.
    PixelRect clip;
    // Pixel (x, y) of the view lies at base + y * stride + x. The view's coordinates may be
    // negative as long as the clip holds the sum inside the canvas.
    std::ptrdiff_t base;
    Background background;
    std::uint32_t color = 0;
    std::vector<double> crossings;
    std::vector<Point2> pixels;

    // Pure black on dark and pure white on light would be hard or impossible to see, so they are
    // swapped; other colours stay as they are.
    void setColor(Rgb c) {
        if (background == Background::Dark && c == Rgb{0, 0, 0})
            c = {255, 255, 255};
        else if (background == Background::Light && c == Rgb{255, 255, 255})
            c = {0, 0, 0};
        color = pixelOf(c);
    }

    void put(std::int64_t x, std::int64_t y) {
        if (x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1)
            canvas.bits[base + y * canvas.stride + x] = color;
    }
    // The range test comes before the cast, because a double too large for the integer has no
    // defined conversion.
    void dot(Point2 p) {
        if (std::fabs(p.x) < kFar && std::fabs(p.y) < kFar)
            put(static_cast<std::int64_t>(std::floor(p.x)),
                static_cast<std::int64_t>(std::floor(p.y)));
    }

    // Cuts the segment to the far square (Liang-Barsky); false when nothing
    // of it is left.
    static bool cutFar(Point2& a, Point2& b) {
        // The part kept runs from t0 to t1 along the segment, and each edge narrows it. From x = 0
        // to 33554432, the edge at 16777216 gives t = 0.5, so the far half goes.
        double t0 = 0.0, t1 = 1.0;
        const double d[2] = {b.x - a.x, b.y - a.y};
        const double s[2] = {a.x, a.y};
        for (int axis = 0; axis < 2; ++axis) {
            for (double edge : {-kFar, kFar}) {
                const double p = edge < 0 ? -d[axis] : d[axis];
                const double q = edge < 0 ? s[axis] - edge : edge - s[axis];
                // Parallel to this edge: either wholly outside it or not limited by it.
                if (p == 0.0) {
                    if (q < 0.0)
                        return false;
                    continue;
                }
                const double t = q / p;
                if (p < 0.0)
                    t0 = std::max(t0, t);
                else
                    t1 = std::min(t1, t);
            }
        }
        if (t0 > t1)
            return false;
        // A copy, because a is overwritten before b is worked out from the same start.
        const Point2 from = a;
        a = {from.x + d[0] * t0, from.y + d[1] * t0};
        b = {from.x + d[0] * t1, from.y + d[1] * t1};
        return true;
    }

    void segment(Point2 a, Point2 b) {
        if (!(std::fabs(a.x) < kFar && std::fabs(a.y) < kFar && std::fabs(b.x) < kFar &&
              std::fabs(b.y) < kFar) &&
            !cutFar(a, b))
            return;
        // Each end becomes the pixel it falls in; from here on the line is integer arithmetic
        // alone.
        std::int64_t x0 = static_cast<std::int64_t>(std::floor(a.x));
        std::int64_t y0 = static_cast<std::int64_t>(std::floor(a.y));
        std::int64_t x1 = static_cast<std::int64_t>(std::floor(b.x));
        std::int64_t y1 = static_cast<std::int64_t>(std::floor(b.y));
        // Quick reject against the part.
        if (std::max(x0, x1) < clip.x0 || std::min(x0, x1) >= clip.x1 ||
            std::max(y0, y1) < clip.y0 || std::min(y0, y1) >= clip.y1)
            return;
        // The longer axis is stepped one pixel at a time, so the line has no gaps.
        const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
        // The same ends in the same order, so every part computes one line.
        if (xMajor ? (x0 > x1 || (x0 == x1 && y0 > y1)) : (y0 > y1)) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        // A steep line uses the same stepping with x and y exchanged, along with their clip limits
        // and strides.
        if (xMajor)
            run(x0, y0, x1, y1, clip.x0, clip.x1, clip.y0, clip.y1, 1, canvas.stride);
        else
            run(y0, x0, y1, x1, clip.y0, clip.y1, clip.x0, clip.x1, canvas.stride, 1);
    }

    // Steps u from u0 to u1 (u0 <= u1); v follows the exact rounding of the
    // line. uStep and vStep are the pixel strides of the two axes.
    void run(std::int64_t u0, std::int64_t v0, std::int64_t u1, std::int64_t v1, std::int64_t cu0,
             std::int64_t cu1, std::int64_t cv0, std::int64_t cv1, std::int64_t uStep,
             std::int64_t vStep) {
        const std::int64_t du = u1 - u0, dv = v1 - v0;
        // Starts at the clip edge, not at the line's end, so a long line costs only its visible
        // length.
        const std::int64_t from = std::max(u0, cu0), to = std::min(u1, cu1 - 1);
        if (from > to)
            return;
        // u is the longer axis, so a zero length means both ends are in one pixel.
        if (du == 0) {
            if (v0 >= cv0 && v0 < cv1)
                canvas.bits[base + u0 * uStep + v0 * vStep] = color;
            return;
        }
        // v is v0 + (u - u0) * dv / du rounded to nearest, halves upward, as floor(num / 2du).
        // From (0, 0) to (4, 1), num starts at 4 of 8 and v runs 0, 0, 1, 1, 1. Reckoning it
        // directly at the clip edge gives each part the pixels a whole run would give.
        const std::int64_t twoDu = 2 * du;
        std::int64_t num = 2 * (from - u0) * dv + du;
        std::int64_t v = v0 + floorDiv(num, twoDu);
        std::int64_t rem = num - floorDiv(num, twoDu) * twoDu;
        for (std::int64_t u = from; u <= to; ++u) {
            // Once v has left the clip in the direction it moves, it cannot come back, so the run
            // ends; before it has entered, the stepping goes on.
            if (v >= cv0 && v < cv1)
                canvas.bits[base + u * uStep + v * vStep] = color;
            else if ((dv > 0 && v >= cv1) || (dv < 0 && v < cv0))
                return;
            rem += 2 * dv;
            // One correction is enough, as dv is no longer than du; rem stays from 0 up to but not
            // including 2du.
            if (rem >= twoDu) {
                ++v;
                rem -= twoDu;
            } else if (rem < 0) {
                --v;
                rem += twoDu;
            }
        }
    }

    enum class Rule { EvenOdd, NonZero };
    // Where an edge crosses the row's centre line, with +1 for an edge going down the screen and
    // -1 for one going up.
    struct Crossing {
        double x;
        int winding;
        bool operator<(const Crossing& o) const { return x < o.x; }
    };
    std::vector<Crossing> windings;

    // Fills one or more loops held end to end in poly; ends gives the index just past each loop.
    // poly must not be empty, as its first point starts the search for the height.
    void fillPixels(std::span<const Point2> poly, std::span<const std::size_t> ends,
                    Rule rule = Rule::EvenOdd) {
        double minY = poly[0].y, maxY = poly[0].y;
        for (Point2 p : poly) {
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // Limited to the clip while still double, so loops reaching far outside neither overflow
        // the cast nor cost rows.
        const auto top = static_cast<std::int64_t>(std::max<double>(clip.y0, std::floor(minY)));
        const auto bottom = static_cast<std::int64_t>(std::min<double>(clip.y1, std::ceil(maxY)));
        for (std::int64_t y = top; y < bottom; ++y) {
            const double yc = static_cast<double>(y) + 0.5;
            crossings.clear();
            windings.clear();
            std::size_t begin = 0;
            for (std::size_t end : ends) {
                for (std::size_t i = begin; i < end; ++i) {
                    // The last point joins the first of its own loop, not the start of the next.
                    Point2 a = poly[i], b = poly[i + 1 < end ? i + 1 : begin];
                    // One end counts as above when exactly on the line and the other does not, so
                    // a vertex there is not counted twice. A level edge never passes, which also
                    // keeps the division from dividing by zero.
                    if ((a.y <= yc) != (b.y <= yc))
                        windings.push_back(
                            {a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y), a.y <= yc ? 1 : -1});
                }
                begin = end;
            }
            std::sort(windings.begin(), windings.end());
            if (rule == Rule::EvenOdd) {
                for (const Crossing& c : windings)
                    crossings.push_back(c.x);
            } else {
                // The spans where the winding number is not zero.
                int winding = 0;
                // Only crossings where the number leaves or returns to zero are kept. Two nested
                // loops of one direction give +1, +1, -1, -1, so the sums are 1, 2, 1, 0 and only
                // the outer two remain.
                for (const Crossing& c : windings) {
                    const int before = winding;
                    winding += c.winding;
                    if ((before == 0) != (winding == 0))
                        crossings.push_back(c.x);
                }
            }
            // A pixel is filled when its centre is at or past the left crossing and before the
            // right one. From 2.3 to 5.5 that is pixels 2, 3 and 4; centre 5.5 falls to a
            // neighbour starting there, so shapes sharing an edge neither overlap nor leave a gap.
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                const double left = std::max<double>(std::ceil(crossings[i] - 0.5), clip.x0);
                const double right = std::min<double>(std::ceil(crossings[i + 1] - 0.5), clip.x1);
                std::uint32_t* row = canvas.bits + base + y * canvas.stride;
                for (auto x = static_cast<std::int64_t>(left); x < static_cast<std::int64_t>(right);
                     ++x)
                    row[x] = color;
            }
        }
    }
};

// What the bands share; they only read it while drawing.
struct Job {
    const DisplayList& list;
    const ViewTransform& view;
    const std::vector<DisplayList::Index>& records;
};

// p is the four points RecordingSink::arc wrote: two axes, the centre and the angles.
void drawArc(Painter& painter, const ViewTransform& view, std::span<const Point2> p) {
    // The unit circle's map, on to pixels.
    const Point2 o = view.toPixel(p[2]);
    const double k = 1.0 / view.unitsPerPixel();
    // The axes are directions, so they are scaled without the view's offset, and y is turned over
    // for the screen.
    const Point2 ex{p[0].x * k, -p[0].y * k}, ey{p[1].x * k, -p[1].y * k};
    const double start = p[3].x, end = p[3].y;
    const double radius = std::max(std::hypot(ex.x, ex.y), std::hypot(ey.x, ey.y));
    if (radius < 0.5) {
        painter.dot(o);
        return;
    }
    // A chord of angle a stands off the arc by r (1 - cos(a/2)) ~ r a^2 / 8.
    const double step = std::sqrt(2.0 / radius);
    const int chords = std::clamp(static_cast<int>(std::ceil((end - start) / step)), 2, 4096);
    auto at = [&](double t) {
        return Point2{o.x + ex.x * std::cos(t) + ey.x * std::sin(t),
                      o.y + ex.y * std::cos(t) + ey.y * std::sin(t)};
    };
    Point2 prev = at(start);
    for (int i = 1; i <= chords; ++i) {
        Point2 next = at(start + (end - start) * i / chords);
        painter.segment(prev, next);
        prev = next;
    }
}

void drawRecord(Painter& painter, const Job& job, const DisplayList::Record& r,
                RenderStats& stats) {
    const ViewTransform& view = job.view;
    // The record's box on the screen. A record more than a pixel outside the clip is skipped
    // before its ops are read.
    const Point2 a = view.toPixel(r.box.lowerLeft()), b = view.toPixel(r.box.upperRight());
    // a is lower left in the world: left and bottom on the screen.
    if (b.x < painter.clip.x0 - 1 || a.x > painter.clip.x1 + 1 || a.y < painter.clip.y0 - 1 ||
        b.y > painter.clip.y1 + 1)
        return;
    ++stats.records;
    std::span<const Op> ops = job.list.ops(r);
    std::span<const Point2> pts = job.list.points(r);
    // Smaller than a pixel both ways: one dot in the colour of the first op stands for the whole
    // record.
    if (b.x - a.x < 1.0 && a.y - b.y < 1.0) {
        ++stats.dots;
        painter.setColor(ops[0].color);
        painter.dot(view.toPixel(r.box.center()));
        return;
    }
    // Ops do not store where their points begin, so this index must advance past the points of
    // every op, drawn or skipped. One miss would shift all that follow.
    std::size_t at = 0;
    Rgb current{1, 2, 3};
    bool first = true;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const Op& op = ops[i];
        if (first || !(op.color == current)) {
            painter.setColor(op.color);
            current = op.color;
            first = false;
        }
        std::span<const Point2> p = pts.subspan(at, pointsOf(op));
        at += p.size();
        switch (op.kind) {
        case OpKind::Line:
        case OpKind::Loop: {
            // A lone point has no segment, so it is drawn as a dot.
            if (p.size() == 1) {
                painter.dot(view.toPixel(p[0]));
                break;
            }
            Point2 prev = view.toPixel(p[0]);
            const Point2 start = prev;
            for (std::size_t k = 1; k < p.size(); ++k) {
                Point2 next = view.toPixel(p[k]);
                painter.segment(prev, next);
                prev = next;
            }
            if (op.kind == OpKind::Loop)
                painter.segment(prev, start);
            break;
        }
        case OpKind::Arc:
            drawArc(painter, view, p);
            break;
        case OpKind::Fill: {
            painter.pixels.clear();
            for (Point2 q : p)
                painter.pixels.push_back(view.toPixel(q));
            const std::size_t ends[] = {painter.pixels.size()};
            painter.fillPixels(painter.pixels, ends);
            break;
        }
        case OpKind::Loops:
        case OpKind::WindingLoops: {
            painter.pixels.clear();
            std::vector<std::size_t> ends;
            // The Part ops are consumed here by moving i along with at, so the outer loop
            // continues after the last loop of the fill.
            for (std::uint32_t part = 0; part < op.count && i + 1 < ops.size(); ++part) {
                const Op& loop = ops[++i];
                for (Point2 q : pts.subspan(at, loop.count))
                    painter.pixels.push_back(view.toPixel(q));
                at += loop.count;
                ends.push_back(painter.pixels.size());
            }
            if (!painter.pixels.empty())
                painter.fillPixels(painter.pixels, ends,
                                   op.kind == OpKind::Loops ? Painter::Rule::EvenOdd
                                                            : Painter::Rule::NonZero);
            break;
        }
        case OpKind::Text: {
            // The corners in the order RecordingSink::text recorded them.
            const Point2 ll = view.toPixel(p[0]), lr = view.toPixel(p[1]), ur = view.toPixel(p[2]),
                         ul = view.toPixel(p[3]);
            // Measured along the text's left edge, so rotated text is judged by its own height.
            // Leaving here lets the outer loop draw the ops that follow as usual.
            if (std::hypot(ul.x - ll.x, ul.y - ll.y) >= kGreekHeight)
                break; // its strokes follow
            painter.segment((ll + ul) * 0.5, (lr + ur) * 0.5);
            // Past its own ops and their points.
            for (std::uint32_t s = 0; s < op.count && i + 1 < ops.size(); ++s) {
                // A Part is counted by its own count, as in the fill above; other ops go by
                // pointsOf.
                const Op& own = ops[++i];
                at += own.kind == OpKind::Part ? own.count : pointsOf(own);
            }
            break;
        }
        case OpKind::Part:
            break;
        }
    }
}

// Clears one band to the background and draws the records over it in the order of the query. Bands
// cover separate rows, so several can run at once on one canvas.
RenderStats renderBand(const Job& job, Background background, const Canvas& canvas, PixelRect band,
                       PixelShift shift) {
    const std::uint32_t bg = backgroundPixel(background);
    for (int y = band.y0; y < band.y1; ++y)
        std::fill(canvas.bits + static_cast<std::ptrdiff_t>(y) * canvas.stride + band.x0,
                  canvas.bits + static_cast<std::ptrdiff_t>(y) * canvas.stride + band.x1, bg);
    // The clip is moved into the view's pixels and base moves them back. With dx = 10, canvas
    // columns 0 to 9 are view columns -10 to -1, and column -10 lands on 0.
    const PixelRect clip{band.x0 - shift.dx, band.y0 - shift.dy, band.x1 - shift.dx,
                         band.y1 - shift.dy};
    const std::ptrdiff_t base = static_cast<std::ptrdiff_t>(shift.dy) * canvas.stride + shift.dx;
    Painter painter{canvas, clip, base, background, 0, {}, {}, {}};
    RenderStats stats;
    for (DisplayList::Index i : job.records)
        drawRecord(painter, job, job.list.record(i), stats);
    return stats;
}

} // namespace

std::uint32_t backgroundPixel(Background background) {
    return background == Background::Dark ? 0xFF212830u : 0xFFFFFFFFu;
}

// Draws one part of the canvas: clamps it, asks the list for the records beneath it, and shares
// the rows among threads when there are enough records.
RenderStats render(const DisplayList& list, const ViewTransform& view, Background background,
                   const Canvas& canvas, PixelRect part, int threads, PixelShift shift) {
    part.x0 = std::max(part.x0, 0);
    part.y0 = std::max(part.y0, 0);
    part.x1 = std::min(part.x1, canvas.width);
    part.y1 = std::min(part.y1, canvas.height);
    if (part.isEmpty() || canvas.bits == nullptr)
        return {};
    // The world under the part, a pixel wider for lines that round into it.
    const Point2 ll = view.toWorld({part.x0 - shift.dx - 1.0, part.y1 - shift.dy + 1.0});
    // The upper right takes the part's top row, since world y grows upward.
    const Point2 ur = view.toWorld({part.x1 - shift.dx + 1.0, part.y0 - shift.dy - 1.0});
    std::vector<DisplayList::Index> records;
    list.query(Box2(ll, ur), records);
    const Job job{list, view, records};

    const int height = part.y1 - part.y0;
    // 20000 records make two bands, if threads allows as many; fewer than 16000 make one.
    int bands =
        std::clamp(static_cast<int>(records.size() / kRecordsPerThread), 1, std::max(threads, 1));
    // A band gets at least 16 rows, so the thin strip of a pan is drawn without starting threads.
    bands = std::min(bands, std::max(height / 16, 1));
    if (bands <= 1)
        return renderBand(job, background, canvas, part, shift);
    // One slot for each band, so the threads write their results without a lock.
    std::vector<RenderStats> results(static_cast<std::size_t>(bands));
    std::vector<std::thread> workers;
    for (int b = 1; b < bands; ++b) {
        // Each band ends at the row where the next begins, by the same division, so no row is lost
        // or drawn twice when the height does not divide evenly.
        PixelRect band{part.x0, part.y0 + height * b / bands, part.x1,
                       part.y0 + height * (b + 1) / bands};
        // band and b are copied, as they change or end with each turn of the loop; the rest is
        // taken by reference and lives until the join.
        workers.emplace_back([&, band, b] {
            results[static_cast<std::size_t>(b)] = renderBand(job, background, canvas, band, shift);
        });
    }
    // The calling thread draws the first band itself instead of waiting idle.
    results[0] = renderBand(job, background, canvas,
                            {part.x0, part.y0, part.x1, part.y0 + height / bands}, shift);
    // The workers refer to locals of this function, so it must not return before they finish.
    for (std::thread& w : workers)
        w.join();
    RenderStats total;
    // A record that spans bands is counted once per band it is drawn in.
    for (const RenderStats& r : results) {
        total.records = std::max(total.records, r.records);
        total.dots = std::max(total.dots, r.dots);
    }
    total.records = records.size();
    return total;
}

} // namespace cad::view
