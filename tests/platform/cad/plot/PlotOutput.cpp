// Plot file inspection for the tests.
#include "tests/platform/cad/plot/PlotOutput.h"

#include "tests/support/TempDir.h"

#include <cairo.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <sstream>
#include <vector>

namespace plot_test {

// Turns plot files into values a test can assert on: pixel counts and colours from a PNG, a
// description of the first fault found in a PDF or SVG, decompressed PDF streams, and the
// difference between two renderings. PNG pixels pass through PngImage::at, which both the ink
// counters and the comparison use, so one rule for reading outside the image serves them. Work
// that needs a full reader goes to Python or poppler-utils through a shell, and stream
// decompression goes to zlib. The checkers return an empty string for success, so a test can print
// the result as its failure message.
struct PngImage::Surface {
    cairo_surface_t* surface = nullptr;
    ~Surface() {
        if (surface)
            cairo_surface_destroy(surface);
    }
};

PngImage::PngImage(const std::filesystem::path& path) : m_surface(std::make_unique<Surface>()) {
    // Cairo returns an error surface rather than null on failure, so the status decides, and the
    // destructor still has something to release. After a failed load the size stays 0 by 0 and
    // each pixel reads as white.
    m_surface->surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(m_surface->surface) != CAIRO_STATUS_SUCCESS)
        return;
    m_valid = true;
    m_width = cairo_image_surface_get_width(m_surface->surface);
    m_height = cairo_image_surface_get_height(m_surface->surface);
}

// Defined here because the unique_ptr can only delete a Surface where that type is complete; in
// the header it is only declared.
PngImage::~PngImage() = default;

cad::plot::Rgb PngImage::at(int x, int y) const {
    if (!m_valid || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {255, 255, 255};
    cairo_surface_flush(m_surface->surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface->surface);
    int stride = cairo_image_surface_get_stride(m_surface->surface);
    std::uint32_t pixel;
    // A row may be padded, so rows are stepped by the stride and not by width * 4. Cairo keeps a
    // pixel as a native-endian 32-bit word with red in bits 16 to 23 and blue lowest: 0x00FF8000
    // gives {255, 128, 0}.
    std::memcpy(&pixel, data + y * stride + x * 4, 4);
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
            static_cast<std::uint8_t>(pixel)};
}

int PngImage::inkAround(double x, double y, int radius) const {
    return inkIn(x - radius, y - radius, x + radius, y + radius);
}

int PngImage::inkIn(double x0, double y0, double x1, double y1) const {
    int count = 0;
    // The corners may come in any order, and the bounds are widened to whole pixels with both ends
    // included: 8.5 to 12.5 covers columns 8 to 13. Parts beyond the image read as white and add
    // nothing.
    for (int y = static_cast<int>(std::floor(std::min(y0, y1)));
         y <= static_cast<int>(std::ceil(std::max(y0, y1))); ++y) {
        for (int x = static_cast<int>(std::floor(std::min(x0, x1)));
             x <= static_cast<int>(std::ceil(std::max(x0, x1))); ++x) {
            cad::plot::Rgb c = at(x, y);
            // One dark channel is enough, so pure red counts as ink, while faint antialiased greys
            // of 200 and above do not.
            if (c.r < 200 || c.g < 200 || c.b < 200)
                ++count;
        }
    }
    return count;
}

int PngImage::colorAround(double cx, double cy, int radius, cad::plot::Rgb color) const {
    int count = 0;
    // The centre is truncated to a pixel, unlike the widening in inkIn: cx = 10.9 with radius 1
    // covers columns 9 to 11.
    for (int y = static_cast<int>(cy) - radius; y <= static_cast<int>(cy) + radius; ++y) {
        for (int x = static_cast<int>(cx) - radius; x <= static_cast<int>(cx) + radius; ++x) {
            cad::plot::Rgb c = at(x, y);
            if (std::abs(c.r - color.r) < 40 && std::abs(c.g - color.g) < 40 &&
                std::abs(c.b - color.b) < 40)
                ++count;
        }
    }
    return count;
}

void keepForViewing(const std::filesystem::path& file) {
    std::filesystem::path build = testing_support::binaryDir();
    if (build.empty())
        return;
    // Errors land in ec and are ignored, so a failed copy does not fail the test. Plots with the
    // same file name replace one another.
    std::error_code ec;
    std::filesystem::create_directories(build / "plot-output", ec);
    std::filesystem::copy_file(file, build / "plot-output" / file.filename(),
                               std::filesystem::copy_options::overwrite_existing, ec);
}

std::string pdfProblems(const std::filesystem::path& path, double widthPt, double heightPt) {
    std::string pdf = testing_support::readFile(path);
    if (pdf.rfind("%PDF-1.", 0) != 0)
        return "no %PDF-1.x header";
    std::size_t end = pdf.find_last_not_of("\r\n");
    // The header check above guarantees at least seven characters, so end is 6 or more and end - 4
    // cannot wrap around.
    if (end == std::string::npos || pdf.compare(end - 4, 5, "%%EOF") != 0)
        return "does not end with %%EOF";
    std::size_t startxref = pdf.rfind("startxref");
    if (startxref == std::string::npos)
        return "no startxref";
    // The 9 skips the word itself and strtol skips the line break after it. Without digits it
    // yields 0, which the next check rejects.
    long xrefOffset = std::strtol(pdf.c_str() + startxref + 9, nullptr, 10);
    if (xrefOffset <= 0 || static_cast<std::size_t>(xrefOffset) >= pdf.size() ||
        pdf.compare(xrefOffset, 4, "xref") != 0)
        return "startxref does not point at the xref table";
    // "xref\n0 N\n" then N entries of 20 bytes: offset, generation, n|f.
    std::istringstream table(pdf.substr(xrefOffset + 4));
    int first = 0, count = 0;
    table >> first >> count;
    // Entry 0 is the head of the free list, so a table with even one object has two entries.
    if (count < 2)
        return "the xref table is empty";
    std::string line;
    std::getline(table, line);
    for (int i = 0; i < count; ++i) {
        long offset = 0;
        int generation = 0;
        char kind = 0;
        table >> offset >> generation >> kind;
        if (kind != 'n')
            continue;
        // The object number follows from the position in the table: with first = 0 and i = 3, the
        // bytes at the offset must begin "3 0 obj".
        std::string head = std::to_string(first + i) + " 0 obj";
        if (offset <= 0 || pdf.compare(offset, head.size(), head) != 0)
            return "xref entry " + std::to_string(first + i) + " does not point at its object";
    }
    if (pdf.find("trailer") == std::string::npos || pdf.find("/Root") == std::string::npos)
        return "no trailer with a /Root";
    std::smatch box;
    std::regex mediaBox(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])");
    if (!std::regex_search(pdf, box, mediaBox))
        return "no page with a /MediaBox";
    double w = std::stod(box[1]), h = std::stod(box[2]);
    // One point of slack absorbs rounding in the written size.
    if (std::fabs(w - widthPt) > 1 || std::fabs(h - heightPt) > 1)
        return "the media box is " + box[1].str() + " x " + box[2].str();
    if (pdf.find("/Type /Page") == std::string::npos)
        return "no /Type /Page";
    return {};
}

std::string svgProblems(const std::filesystem::path& path, double widthPt, double heightPt) {
    testing_support::TempDir dir("plot-svg");
    std::filesystem::path script = dir / "check.py";
    std::filesystem::path report = dir / "report.txt";
    testing_support::writeFile(script, R"(import sys, xml.etree.ElementTree as ET
try:
    root = ET.parse(sys.argv[1]).getroot()
except ET.ParseError as e:
    print("not XML:", e); sys.exit(0)
if root.tag != "{http://www.w3.org/2000/svg}svg":
    print("root is", root.tag); sys.exit(0)
w = float(root.get("width").rstrip("pt")); h = float(root.get("height").rstrip("pt"))
if abs(w - float(sys.argv[2])) > 1 or abs(h - float(sys.argv[3])) > 1:
    print("size", w, h); sys.exit(0)
if len(list(root.iter("{http://www.w3.org/2000/svg}path"))) == 0:
    print("no path drawn"); sys.exit(0)
print("ok")
)");
    // The paths are quoted for the shell against blanks. Stderr joins the report, so a Python
    // traceback ends up in the returned message.
    std::string command = "/usr/bin/python3 '" + script.string() + "' '" + path.string() + "' " +
                          std::to_string(widthPt) + " " + std::to_string(heightPt) + " > '" +
                          report.string() + "' 2>&1";
    int rc = std::system(command.c_str());
    std::string out = testing_support::readFile(report);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    // The script exits with 0 even when it finds a problem, so a nonzero status means that Python
    // itself failed, for instance on a root without a width.
    if (rc != 0)
        return "python failed: " + out;
    return out == "ok" ? std::string() : out;
}

namespace {

// Runs a command of poppler-utils; its exit status, with the output in `out`.
int runTool(const std::string& command, std::string& out) {
    // The unique_ptr closes the pipe if appending throws. Stderr is merged into the output so that
    // a failing tool's message reaches the caller.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe)
        return -1;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        out.append(buffer, n);
    // Released first so that pclose runs once and its result can be returned. That is a wait
    // status, so on Linux an exit code of 1 arrives as 256; callers only compare it with 0.
    return pclose(pipe.release());
}

// A plain mean without luminance weights: pure red gives 85, and a point outside the image gives
// 255.
int greyAt(const PngImage& image, int x, int y) {
    cad::plot::Rgb c = image.at(x, y);
    return (c.r + c.g + c.b) / 3;
}

} // namespace

std::string pdfText(const std::filesystem::path& pdf) {
    std::string out;
    int rc = runTool("pdftotext -enc UTF-8 '" + pdf.string() + "' -", out);
    if (rc != 0)
        return "pdftotext failed (" + std::to_string(rc) + "): " + out;
    return out;
}

std::filesystem::path renderPdf(const std::filesystem::path& pdf, double dpi) {
    std::filesystem::path stem = pdf;
    stem.replace_extension();
    stem += "-rendered";
    std::string out;
    int rc = runTool("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " '" + pdf.string() +
                         "' '" + stem.string() + "'",
                     out);
    std::filesystem::path png = stem;
    // Appended rather than set with replace_extension, which would cut a stem that contains a dot:
    // "a.b-rendered" would become "a.png".
    png += ".png";
    if (rc != 0 || !std::filesystem::exists(png))
        return {};
    return png;
}

RenderingDifference compareRenderings(const PngImage& first, const PngImage& second, int tolerance,
                                      const std::filesystem::path& diff, int x0, int y0, int x1,
                                      int y1) {
    RenderingDifference result;
    // A negative end means the larger of the two sizes, so ink in the part that only one image
    // covers is compared with white.
    if (x1 < 0)
        x1 = std::max(first.width(), second.width());
    if (y1 < 0)
        y1 = std::max(first.height(), second.height());
    const int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(w) * h, 0xFFFFFF);
    // Looks for the grey level in the 3 by 3 block around the pixel. A one-pixel black stroke at x
    // = 10 matches one at x = 11, but against one at x = 12 both strokes are unmatched, two pixels
    // per row.
    auto matched = [&](const PngImage& other, int x, int y, int grey) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (std::abs(greyAt(other, x + dx, y + dy) - grey) <= tolerance)
                    return true;
        return false;
    };
    double inkFirst = 0, inkSecond = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int a = greyAt(first, x, y), b = greyAt(second, x, y);
            inkFirst += 255 - a;
            inkSecond += 255 - b;
            std::uint32_t colour = a < 250 || b < 250 ? 0xC0C0C0 : 0xFFFFFF;
            // Both directions are tested, since a stroke found only in the second image can leave
            // the first one's white matched by a neighbour. The else keeps a pixel that fails both
            // ways from counting twice.
            if (!matched(second, x, y, a)) {
                ++result.unmatched;
                colour = 0xFF0000;
            } else if (!matched(first, x, y, b)) {
                ++result.unmatched;
                colour = 0x0000FF;
            }
            picture[static_cast<std::size_t>(y - y0) * w + (x - x0)] = colour;
        }
    }
    // A blank second image would divide by zero: the ratio is then infinite if the first has ink,
    // and 1 if both are blank.
    result.inkRatio = inkSecond > 0 ? inkFirst / inkSecond : (inkFirst > 0 ? INFINITY : 1.0);
    if (!diff.empty() && w > 0 && h > 0) {
        // Cairo draws from the vector's memory without copying it, so picture must outlive the
        // surface. RGB24 takes four bytes per pixel, hence the stride of w * 4.
        cairo_surface_t* s = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(picture.data()), CAIRO_FORMAT_RGB24, w, h, w * 4);
        cairo_surface_write_to_png(s, diff.c_str());
        cairo_surface_destroy(s);
    }
    return result;
}

namespace {

bool inflateAll(std::string_view in, std::string& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    char buffer[1 << 16];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    int rc = Z_OK;
    // Each round empties a full buffer into out. Truncated input ends the loop too, because
    // inflate reports Z_BUF_ERROR once it can make no progress. Only Z_STREAM_END counts as
    // success; on failure out may hold partial data, which both callers drop.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

} // namespace

std::vector<std::string> pdfStreams(const std::filesystem::path& pdf) {
    const std::string file = testing_support::readFile(pdf);
    std::vector<std::string> streams;
    for (std::size_t at = file.find(">>\nstream\n"); at != std::string::npos;
         at = file.find(">>\nstream\n", at + 1)) {
        const std::size_t dictionary = file.rfind("<<", at);
        // The marker ">>\nstream\n" is 10 characters long, so start is the first byte of data.
        const std::size_t start = at + 10;
        const std::size_t end = file.find("\nendstream", start);
        if (dictionary == std::string::npos || end == std::string::npos)
            break;
        // A view into file, which has to stay alive and unchanged until the data is inflated or
        // copied.
        std::string_view data(file.data() + start, end - start);
        if (file.substr(dictionary, at - dictionary).find("/FlateDecode") != std::string::npos) {
            std::string out;
            if (inflateAll(data, out))
                streams.push_back(std::move(out));
        } else {
            streams.emplace_back(data);
        }
    }
    return streams;
}

std::string pdfPageContent(const std::filesystem::path& pdf) {
    std::string file = testing_support::readFile(pdf);
    std::size_t filter = file.find("/FlateDecode");
    if (filter == std::string::npos)
        return {};
    std::size_t start = file.find("stream\n", filter);
    // If start is npos this search finds nothing either, so both results can be checked together
    // before start moves past the 7 characters of "stream\n".
    std::size_t end = file.find("\nendstream", start);
    if (start == std::string::npos || end == std::string::npos)
        return {};
    start += 7;
    std::string out;
    return inflateAll(std::string_view(file.data() + start, end - start), out) ? out
                                                                               : std::string();
}

} // namespace plot_test
