// Looks at plot files the way a reader would: the pixels of a PNG, the
// structure of a PDF, an SVG parsed as XML.
#pragma once

#include "platform/cad/plot/ColorIndex.h"

#include <filesystem>
#include <memory>
#include <string>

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

/// Parses an SVG file as XML (with Debian's Python) and checks its root
/// element and size in points. Empty when it holds; otherwise what is wrong.
std::string svgProblems(const std::filesystem::path& path, double widthPt, double heightPt);

} // namespace plot_test
