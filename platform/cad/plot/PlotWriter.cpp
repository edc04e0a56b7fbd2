// Page set-up and the cairo surfaces.
#include "platform/cad/plot/PlotWriter.h"

#include "platform/base/Ascii.h"

#include "platform/base/AtomicFile.h"

#include "platform/cad/plot/CairoSink.h"
#include "platform/cad/plot/ExtentsSink.h"
#include "platform/cad/plot/PdfSink.h"
#include "platform/cad/plot/PlotRecording.h"
#include "platform/cad/plot/PngEncoder.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace cad::plot {

namespace {

// Turns a walk, a function that hands its strokes to a sink, into a finished PDF, SVG or PNG file.
// writePlot checks the settings, finds the plotted area (running the walk once into an extents
// sink unless a window is given), derives the plan-to-paper transform and runs the walk again into
// the sink of the chosen format. PNG pages are first recorded and then drawn in tiles by several
// threads over one shared pixel buffer. Output goes through a single AtomicFile, whose commit
// comes last, so every earlier return leaves the target path as it was.
constexpr double kPointsPerMm = 72.0 / 25.4;
// Cairo's image surfaces hold at most this many pixels a side.
constexpr double kMaxPixelsPerSide = 32767.0;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// Passes cairo's stream output to the file. The closure must be a pointer to exactly a
// base::AtomicFile, since the cast from void pointer checks nothing; a refused write becomes an
// error status on the surface.
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<base::AtomicFile*>(closure);
    return file->write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// NaN and both infinities fail here as well as zero and negative values.
bool positiveFinite(double v) {
    return std::isfinite(v) && v > 0.0;
}

// The area and transform of the result keep their defaults, so callers can rely on them only when
// ok() is true.
PlotResult failure(PlotStatus status, std::string message) {
    PlotResult result;
    result.status = status;
    result.message = std::move(message);
    return result;
}

// Built by appending: GCC 12 misreports a chain of + on strings as an
// overlapping copy when optimising.
std::string quoted(const std::filesystem::path& path) {
    std::string out(1, '"');
    out += path.string();
    out += '"';
    return out;
}

// Plan to paper (mm, y down): the area fills the space inside the margins at
// the fit scale, or sits at the paper's centre at a fixed scale.
Affine2 planToPaper(const Box2& area, const PlotSettings& settings, PaperDimensions paper) {
    // Example: on 297 x 210 mm paper with 10 mm margins, 277 x 190 mm are available. An area from
    // (0, 0) to (100, 50) gives candidates 2.77 and 3.8, and the smaller wins so that both sides
    // fit.
    double availableWidth = paper.widthMm - 2 * settings.marginMm;
    double availableHeight = paper.heightMm - 2 * settings.marginMm;
    double s = settings.scale.mmPerUnit();
    // An empty area has no centre to use, so the drawing's origin goes to the middle of the paper.
    Point2 centre = area.isEmpty() ? Point2{} : area.center();
    if (settings.scale.kind() == PlotScale::Kind::Fit) {
        double w = area.width();
        double h = area.height();
        // A line along an axis (or a point) has no extent to fit across.
        double sx = w > 0 ? availableWidth / w : INFINITY;
        double sy = h > 0 ? availableHeight / h : INFINITY;
        s = std::min(sx, sy);
        // Both candidates are infinite when the area has neither width nor height; any finite
        // scale then serves, and 1 keeps infinity out of the transform.
        if (!std::isfinite(s))
            s = 1.0;
    }
    // The negative yy turns the drawing's upward y into the paper's downward y, and the offsets
    // put the area's centre on the paper's centre. With scale 2.77 and centre (50, 25) on 297 x
    // 210 mm they are 10 and 174.25, so (0, 0) lands at (10, 174.25) and (100, 50) at (287,
    // 35.75).
    Affine2 m;
    m.xx = s;
    m.yy = -s;
    m.x0 = paper.widthMm / 2 - s * centre.x;
    m.y0 = paper.heightMm / 2 + s * centre.y;
    return m;
}

// Returns the problem as the tail of a message, or an empty string when the settings are usable.
// The range tests are written as negated comparisons because NaN makes every comparison false and
// is thereby rejected too.
std::string checkSettings(const PlotSettings& settings, PaperDimensions paper) {
    if (!(settings.marginMm >= 0.0) ||
        2 * settings.marginMm >= std::min(paper.widthMm, paper.heightMm))
        return "the margins leave no room on the paper";
    if (!positiveFinite(settings.lineWeightMm))
        return "the line weight must be a positive number of millimetres";
    if (!(settings.pngDotsPerInch >= 10.0 && settings.pngDotsPerInch <= 2400.0))
        return "the PNG resolution must lie between 10 and 2400 dots per inch";
    // Only a fixed scale is checked: for a fit, planToPaper replaces the value by one computed
    // from the area.
    if (settings.scale.kind() == PlotScale::Kind::Fixed &&
        !positiveFinite(settings.scale.mmPerUnit()))
        return "the scale must be a positive number of millimetres per drawing unit";
    // The corners must differ in both x and y, in either order, because a window of no width or
    // height would leave no area to show.
    if (settings.area == PlotArea::Window) {
        Point2 a = settings.windowCorner1;
        Point2 b = settings.windowCorner2;
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
            !std::isfinite(b.y) || a.x == b.x || a.y == b.y)
            return "the plot window needs two corners that span an area";
    }
    return {};
}

// Thrown out of the walk when the user stops the plot; caught below, so it
// never leaves this file.
struct PlotInterrupted {};

// Hands everything on to the real sink and asks the settings' interruption
// check at the first call and then every kPollEvery calls, so a long plot
// notices a stop within a few strokes without asking at every one.
class PollingSink : public PlotSink {
public:
    // Keeps references to both arguments, so the sink and the function must outlive this object.
    PollingSink(PlotSink& inner, const std::function<bool()>& interrupted)
        : m_inner(inner), m_interrupted(interrupted) {}

    // Changing colour draws nothing and is not counted as a call.
    void setColor(Rgb color) override { m_inner.setColor(color); }
    void polyline(std::span<const Point2> points, Closure closure) override {
        poll();
        m_inner.polyline(points, closure);
    }
    void arc(const Affine2& unitCircle, double start, double end) override {
        poll();
        m_inner.arc(unitCircle, start, end);
    }
    void bezier(std::span<const Point2> points) override {
        poll();
        m_inner.bezier(points);
    }
    void fill(std::span<const Point2> polygon) override {
        poll();
        m_inner.fill(polygon);
    }
    void fillLoops(std::span<const std::span<const Point2>> loops) override {
        poll();
        m_inner.fillLoops(loops);
    }
    void text(const TextLayout& layout, const Affine2& toPlan) override {
        poll();
        m_inner.text(layout, toPlan);
    }

private:
    static constexpr unsigned kPollEvery = 64;

    void poll() {
        // The counter is compared before it grows, so the check runs at calls 0, 64, 128 and so
        // on. Unsigned wrap-around does no harm, as 64 divides the counter's range evenly.
        if (m_calls++ % kPollEvery == 0 && m_interrupted())
            throw PlotInterrupted{};
    }

    PlotSink& m_inner;
    const std::function<bool()>& m_interrupted;
    unsigned m_calls = 0;
};

// Runs the walk into the sink, through the interruption check when the
// settings have one; false when the user stopped it.
bool walkInto(const PlotWalk& walk, PlotSink& sink, const PlotSettings& settings) {
    if (!settings.interrupted) {
        walk(sink);
        return true;
    }
    // Asked before the walk starts, so that a walk which makes no drawing calls can be stopped as
    // well.
    if (settings.interrupted())
        return false;
    PollingSink polling(sink, settings.interrupted);
    // The exception passes through the walk's own code, so a walk must not swallow it; otherwise
    // the plot would carry on as if nobody had stopped it.
    try {
        walk(polling);
    } catch (const PlotInterrupted&) {
        return false;
    }
    return true;
}

// Raster pages are drawn in square tiles by up to kMaxThreads threads, each
// tile from the recorded primitives that reach it.
constexpr int kTileSide = 256;
constexpr unsigned kMaxThreads = 8;

// Edges in device units with y downwards. Right may lie left of left, and bottom above top, when
// the clip is empty; users clamp the size to zero.
struct DeviceRect {
    double left, top, right, bottom;
};

// Draws the recording onto an image page whose background is already painted. Threads take tile
// numbers from a shared counter until none are left, and the calling thread works too. All of them
// replay the same recording at once, so replaying must not change it. Returns a failure status if
// any tile failed.
cairo_status_t drawInTiles(const PlotRecording& recording, cairo_surface_t* page,
                           const Affine2& toDevice, double lineWidth, DeviceRect clip) {
    // Cairo must finish its pending drawing before the pixels are touched directly; the mark_dirty
    // call at the end tells it that they changed.
    cairo_surface_flush(page);
    unsigned char* data = cairo_image_surface_get_data(page);
    const int width = cairo_image_surface_get_width(page);
    const int height = cairo_image_surface_get_height(page);
    const int stride = cairo_image_surface_get_stride(page);
    // Both divisions round up so that partial tiles count. A 1000 x 600 page has 4 columns and 3
    // rows, 12 tiles; tile 7 starts at (768, 256) and is 232 pixels wide and 256 high.
    const int columns = (width + kTileSide - 1) / kTileSide;
    const int tiles = columns * ((height + kTileSide - 1) / kTileSide);
    std::atomic<int> next{0};
    std::atomic<int> failed{CAIRO_STATUS_SUCCESS};
    auto drawTile = [&](int t) {
        const int tx = (t % columns) * kTileSide, ty = (t / columns) * kTileSide;
        const int tw = std::min(kTileSide, width - tx), th = std::min(kTileSide, height - ty);
        if (clip.right <= tx || clip.left >= tx + tw || clip.bottom <= ty || clip.top >= ty + th)
            return;
        // The tile is a surface over its rows and columns of the page, so
        // the threads write apart, and integer shifts keep every pixel as
        // one surface would draw it.
        SurfacePtr tile(cairo_image_surface_create_for_data(
            data + static_cast<std::ptrdiff_t>(ty) * stride + static_cast<std::ptrdiff_t>(tx) * 4,
            CAIRO_FORMAT_RGB24, tw, th, stride));
        ContextPtr cr(cairo_create(tile.get()));
        // Moves page coordinates onto the tile, so the clip and the recorded strokes can be given
        // in page pixels whichever tile is drawn.
        cairo_translate(cr.get(), -tx, -ty);
        cairo_rectangle(cr.get(), clip.left, clip.top, std::max(0.0, clip.right - clip.left),
                        std::max(0.0, clip.bottom - clip.top));
        cairo_clip(cr.get());
        {
            CairoSink sink(cr.get(), toDevice, lineWidth, TextGlyphs::Cached);
            // Describes the same memory as the tile's surface, with the origin and the clip in
            // page pixels, for glyphs composited without going through cairo. The clip has to be
            // repeated here because cairo's own clip does not govern direct writes.
            DirectPixels pixels;
            pixels.data = data + static_cast<std::ptrdiff_t>(ty) * stride +
                          static_cast<std::ptrdiff_t>(tx) * 4;
            pixels.stride = stride;
            pixels.originX = tx;
            pixels.originY = ty;
            pixels.width = tw;
            pixels.height = th;
            pixels.clipLeft = clip.left;
            pixels.clipTop = clip.top;
            pixels.clipRight = clip.right;
            pixels.clipBottom = clip.bottom;
            sink.compositeGlyphsInto(pixels);
            recording.replay(sink, tx, ty, tx + tw, ty + th);
        }
        // Cairo keeps the first error in the context, so one look after the replay covers the
        // whole tile, including a surface that could not be created.
        if (cairo_status_t status = cairo_status(cr.get()); status != CAIRO_STATUS_SUCCESS)
            failed.store(status);
        cr.reset();
        cairo_surface_finish(tile.get());
    };
    auto work = [&] {
        try {
            for (int t = next++; t < tiles; t = next++)
                drawTile(t);
        } catch (const std::bad_alloc&) {
            // An exception leaving a thread's function would end the program, so it becomes a
            // status. Moving the counter to the end makes the other threads stop after their
            // current tile.
            failed.store(CAIRO_STATUS_NO_MEMORY);
            next.store(tiles);
        }
    };
    // hardware_concurrency may answer 0, which the clamp raises to 1; there are never more threads
    // than tiles.
    const unsigned threads =
        std::min(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads),
                 static_cast<unsigned>(std::max(tiles, 1)));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is the first worker.
    for (unsigned i = 1; i < threads; ++i) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads draw the same page
        }
    }
    work();
    for (std::thread& t : pool)
        t.join();
    cairo_surface_mark_dirty(page);
    return static_cast<cairo_status_t>(failed.load());
}

PlotResult interruptedPlot(const std::filesystem::path& path) {
    return failure(PlotStatus::Interrupted,
                   "Plot interrupted; " + quoted(path) + " was not written.");
}

} // namespace

OutputFormat resolveFormat(OutputFormat requested, const std::filesystem::path& path) {
    if (requested != OutputFormat::FromExtension)
        return requested;
    // Lower-casing lets "Plan.PDF" match. A file named just ".pdf" has no extension by the rules
    // of std::filesystem and stays unresolved.
    std::string ext = base::lowerAscii(path.extension().string());
    if (ext == ".pdf")
        return OutputFormat::Pdf;
    if (ext == ".svg")
        return OutputFormat::Svg;
    if (ext == ".png")
        return OutputFormat::Png;
    return OutputFormat::FromExtension;
}

PlotResult writePlot(const PlotWalk& walk, const PlotSettings& settings,
                     const std::filesystem::path& path) {
    const PaperDimensions paper = paperDimensions(settings.paper, settings.orientation);
    if (std::string problem = checkSettings(settings, paper); !problem.empty())
        return failure(PlotStatus::BadSettings, "Cannot plot to " + quoted(path) + ": " + problem);
    const OutputFormat format = resolveFormat(settings.format, path);
    if (format == OutputFormat::FromExtension)
        return failure(PlotStatus::UnknownFormat,
                       "Cannot plot to " + quoted(path) +
                           ": the file name must end in .pdf, .svg or .png");

    PlotResult result;
    if (settings.area == PlotArea::Window) {
        result.area.add(settings.windowCorner1);
        result.area.add(settings.windowCorner2);
    } else {
        // Measuring happens before the output file is opened, so a stop here has touched nothing
        // on disk.
        ExtentsSink extents;
        if (!walkInto(walk, extents, settings))
            return interruptedPlot(path);
        result.area = extents.box();
    }
    result.toPaperMm = planToPaper(result.area, settings, paper);

    // Device units are pixels for PNG and points otherwise. A side of 420 mm at 2400 dots per inch
    // would be about 39685 pixels and is refused below, while 297 mm gives about 28063 and passes.
    const double devicePerMm =
        format == OutputFormat::Png ? settings.pngDotsPerInch / 25.4 : kPointsPerMm;
    const double deviceWidth = paper.widthMm * devicePerMm;
    const double deviceHeight = paper.heightMm * devicePerMm;
    if (format == OutputFormat::Png &&
        (deviceWidth > kMaxPixelsPerSide || deviceHeight > kMaxPixelsPerSide))
        return failure(PlotStatus::BadSettings,
                       "Cannot plot to " + quoted(path) +
                           ": the page would be larger than 32767 pixels a side");

    // A plot replaces its file as a save does: never half-written, never
    // over a read-only file, keeping the mode of the file it replaces.
    base::AtomicFile file(path);
    if (!file.ok())
        return failure(PlotStatus::CannotWrite,
                       "Cannot write " + quoted(path) + ": " + file.reason());

    // Nothing is drawn on the margins; in window mode nothing outside the
    // window either. A half line of slack keeps edge strokes whole.
    const double slack = settings.lineWeightMm * devicePerMm / 2;
    double left = settings.marginMm * devicePerMm - slack;
    double top = settings.marginMm * devicePerMm - slack;
    double right = deviceWidth - left;
    double bottom = deviceHeight - top;
    if (settings.area == PlotArea::Window) {
        // The y flip puts the lower left corner at the larger device y, hence the min and max
        // below. The window only ever narrows the clip set by the margins.
        Point2 a = result.toPaperMm.apply(result.area.lowerLeft()) * devicePerMm;
        Point2 b = result.toPaperMm.apply(result.area.upperRight()) * devicePerMm;
        left = std::max(left, std::min(a.x, b.x) - slack);
        right = std::min(right, std::max(a.x, b.x) + slack);
        top = std::max(top, std::min(a.y, b.y) - slack);
        bottom = std::min(bottom, std::max(a.y, b.y) + slack);
    }
    // Scaling all six coefficients applies the millimetre-to-device step after the paper
    // transform; the result itself keeps millimetres for the caller.
    Affine2 toDevice = result.toPaperMm;
    toDevice.xx *= devicePerMm;
    toDevice.xy *= devicePerMm;
    toDevice.x0 *= devicePerMm;
    toDevice.yx *= devicePerMm;
    toDevice.yy *= devicePerMm;
    toDevice.y0 *= devicePerMm;
    double lineWidth = settings.lineWeightMm * devicePerMm;
    // Thinner lines would fade on a pixel grid: 0.05 mm at 100 dots per inch is only about 0.2
    // pixels.
    if (format == OutputFormat::Png)
        lineWidth = std::max(lineWidth, 1.0);

    if (format == OutputFormat::Pdf) {
        PdfPage page{deviceWidth, deviceHeight, {left, top}, {right, bottom}};
        PdfSink sink(page, toDevice, lineWidth);
        // The temporary output file goes with `file` when the plot is
        // stopped: nothing is left behind.
        if (!walkInto(walk, sink, settings))
            return interruptedPlot(path);
        std::string error;
        const bool written = sink.write(
            [&file](const void* data, std::size_t size) { return file.write(data, size); }, error);
        // The file is asked before the sink's answer, since a refused write fails both and the
        // file knows the system's reason.
        if (!file.ok())
            return failure(PlotStatus::CannotWrite,
                           "Cannot write " + quoted(path) + ": " + file.reason());
        if (!written)
            return failure(PlotStatus::RenderFailed,
                           "Cannot plot to " + quoted(path) + ": " + error);
        // A true answer from commit means failure.
        if (file.commit())
            return failure(PlotStatus::CannotWrite,
                           "Cannot write " + quoted(path) + ": " + file.reason());
        return result;
    }

    // Declared after the file so that it is destroyed first: an SVG surface may still write
    // through the file when it is closed.
    SurfacePtr surface;
    switch (format) {
    case OutputFormat::Svg:
        surface.reset(
            cairo_svg_surface_create_for_stream(writeToFile, &file, deviceWidth, deviceHeight));
        break;
    default:
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                                 static_cast<int>(std::lround(deviceWidth)),
                                                 static_cast<int>(std::lround(deviceHeight))));
        break;
    }
    // Cairo reports a failed creation by an error surface, not by a null pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return failure(PlotStatus::RenderFailed,
                       "Cannot plot to " + quoted(path) + ": " +
                           cairo_status_to_string(cairo_surface_status(surface.get())));

    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    {
        ContextPtr cr(cairo_create(surface.get()));
        // The white goes down before the clip is set, so the margins are painted too; a new image
        // surface would otherwise show black there.
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());

        cairo_rectangle(cr.get(), left, top, std::max(0.0, right - left),
                        std::max(0.0, bottom - top));
        cairo_clip(cr.get());

        // The temporary output file goes with `file` when the plot is
        // stopped: nothing is left behind.
        if (format == OutputFormat::Png) {
            // The stop check runs only while the walk is being recorded; once the tiles are
            // started they run to the end.
            PlotRecording recording(toDevice, lineWidth);
            if (!walkInto(walk, recording, settings))
                return interruptedPlot(path);
            status = drawInTiles(recording, surface.get(), toDevice, lineWidth,
                                 {left, top, right, bottom});
        } else {
            CairoSink sink(cr.get(), toDevice, lineWidth, TextGlyphs::AsPaths);
            if (!walkInto(walk, sink, settings))
                return interruptedPlot(path);
        }
        if (format != OutputFormat::Png)
            cairo_show_page(cr.get());
        // Keeps an error from the tiles instead of overwriting it with the page context's status.
        if (status == CAIRO_STATUS_SUCCESS)
            status = cairo_status(cr.get());
    }
    // A failed write shows in cairo as a bare stream error; the file knows
    // the system's reason.
    auto writeOrRenderFailure = [&](cairo_status_t cause) {
        if (!file.ok())
            return failure(PlotStatus::CannotWrite,
                           "Cannot write " + quoted(path) + ": " + file.reason());
        return failure(PlotStatus::RenderFailed,
                       "Cannot plot to " + quoted(path) + ": " + cairo_status_to_string(cause));
    };
    if (status != CAIRO_STATUS_SUCCESS)
        return writeOrRenderFailure(status);

    if (format == OutputFormat::Png) {
        cairo_surface_flush(surface.get());
        std::string encodeError;
        if (!encodePng(
                cairo_image_surface_get_data(surface.get()),
                cairo_image_surface_get_width(surface.get()),
                cairo_image_surface_get_height(surface.get()),
                cairo_image_surface_get_stride(surface.get()),
                [&file](const void* data, std::size_t size) { return file.write(data, size); },
                encodeError))
            status = CAIRO_STATUS_WRITE_ERROR;
    } else {
        // Finishing makes cairo write out the rest of the SVG, so it must come before the file's
        // state is checked and before the commit.
        cairo_surface_finish(surface.get());
        status = cairo_surface_status(surface.get());
    }
    if (status != CAIRO_STATUS_SUCCESS || !file.ok())
        return writeOrRenderFailure(status);
    surface.reset();
    if (file.commit())
        return failure(PlotStatus::CannotWrite,
                       "Cannot write " + quoted(path) + ": " + file.reason());
    return result;
}

} // namespace cad::plot
