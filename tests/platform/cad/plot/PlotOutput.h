// Looks at plot files the way a reader would: the pixels of a PNG, the
// structure of a PDF, an SVG parsed as XML.
#pragma once

#include "platform/cad/plot/ColorIndex.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace plot_test {

class PngImage {
public:
    /// Loads a PNG; isValid() is false when it cannot be read.
    explicit PngImage(const std::filesystem::path& path);
    ~PngImage();
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    bool isValid() const { return m_valid; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// The pixel at (x, y); white outside the image.
    cad::plot::Rgb at(int x, int y) const;
    /// Pixels within the square of half side `radius` about (x, y) that are
    /// not white.
    int inkAround(double x, double y, int radius) const;
    /// Pixels of the rectangle that are not white.
    int inkIn(double x0, double y0, double x1, double y1) const;
    /// The pixels of this colour (within a tolerance) around (x, y).
    int colorAround(double x, double y, int radius, cad::plot::Rgb color) const;

private:
    struct Surface;
    std::unique_ptr<Surface> m_surface;
    bool m_valid = false;
    int m_width = 0;
    int m_height = 0;
};

/// Copies a plot into the build tree's "plot-output" folder, so that a
/// person can look at what the test looked at; does nothing when the test
/// runs outside the build tree.
void keepForViewing(const std::filesystem::path& file);

/// Checks a PDF file's structure: header, trailer, cross-reference table
/// whose offsets each point at their object, and a page whose media box is
/// `widthPt` by `heightPt`. Empty when it holds; otherwise what is wrong.
std::string pdfProblems(const std::filesystem::path& path, double widthPt, double heightPt);

/// The text poppler's pdftotext finds in a PDF (in reading order, lines
/// as it groups them); what it says on failure otherwise, starting "pdftotext".
std::string pdfText(const std::filesystem::path& pdf);

/// Renders a PDF's first page with poppler's pdftoppm at `dpi` into a PNG
/// beside it; the PNG's path, or empty when pdftoppm failed.
std::filesystem::path renderPdf(const std::filesystem::path& pdf, double dpi);

/// How two renderings of one page differ.
struct RenderingDifference {
    /// Pixels of either image whose grey level has no counterpart within
    /// `tolerance` in the other image's pixel or its eight neighbours: a
    /// stroke missing, moved by more than a pixel, or far lighter or darker.
    long unmatched = 0;
    /// The ink (the sum of darkness) of the first over that of the second,
    /// within the region compared: strokes too thin or too heavy.
    double inkRatio = 1.0;
};

/// Compares the rectangle [x0, x1) x [y0, y1) of two renderings of the same
/// page (the whole page by default) and, when `diff` is given, writes a
/// picture of where they differ: grey ink of both, red where only the first
/// has ink, blue where only the second has.
RenderingDifference compareRenderings(const PngImage& first, const PngImage& second, int tolerance,
                                      const std::filesystem::path& diff = {}, int x0 = 0,
                                      int y0 = 0, int x1 = -1, int y1 = -1);

/// Every stream of a PDF, in file order, Flate streams decompressed (one
/// that does not inflate is left out).
std::vector<std::string> pdfStreams(const std::filesystem::path& pdf);

/// The decompressed content stream of a PDF page written by our PDF writer
/// (the file's first Flate stream); empty when there is none.
std::string pdfPageContent(const std::filesystem::path& pdf);

/// Parses an SVG file as XML (with Debian's Python) and checks its root
/// element and size in points. Empty when it holds; otherwise what is wrong.
std::string svgProblems(const std::filesystem::path& path, double widthPt, double heightPt);

} // namespace plot_test
