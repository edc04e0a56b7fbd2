// FreeType outlines flattened into loops.
#include "platform/cad/plot/OutlineFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <system_error>
#include <unordered_map>

namespace cad::plot {

namespace {

// Curves are cut into chords that stray at most this far from them, in cap
// heights: a tenth of a millimetre on a text 100 mm high.
constexpr double kTolerance = 0.001;
constexpr int kMaxChords = 64;

// A plain handle with no destructor: copies share the FreeType face, and ~Impl releases it once.
struct Face {
    FT_Face face = nullptr;
    // Font units per cap height.
    double cap = 1.0;
};

// Gathers one glyph's contours in cap-height units.
struct Flattener {
    double scale;
    // The contour being gathered. Its last point is the pen position from which the next line or
    // curve starts.
    std::vector<Point2> loop;
    Glyph* glyph;

    Point2 at(const FT_Vector* v) const { return {v->x * scale, v->y * scale}; }
    // Hands the contour to the glyph and empties the loop for the next one. An end point equal to
    // the start is dropped so that it is not stored twice; exact comparison works because equal
    // font coordinates scale to equal doubles.
    void close() {
        if (loop.size() > 1 && loop.front() == loop.back())
            loop.pop_back();
        glyph->addLoop(loop);
        loop.clear();
    }
    // Appends a curve of three or four control points, the first being the point already last in
    // the loop. The points arrive as copies, so growing the loop cannot disturb them.
    void curve(std::initializer_list<Point2> controls) {
        std::vector<Point2> c(controls);
        // The chord error of a Bezier curve cut into n pieces falls with n
        // squared; its second differences bound it.
        double bend = 0.0;
        for (std::size_t i = 0; i + 2 < c.size(); ++i)
            bend = std::max(bend, std::hypot(c[i].x - 2 * c[i + 1].x + c[i + 2].x,
                                             c[i].y - 2 * c[i + 1].y + c[i + 2].y));
        // A chord strays by at most 1/8 of the second derivative over n squared, and that
        // derivative is bounded by 2 * bend for a quadratic and 6 * bend for a cubic. A quadratic
        // with bend 0.36 gives sqrt(0.25 * 0.36 / 0.001) = 9.49, so 10 chords; bend 0 is raised to
        // 1 chord.
        double factor = c.size() == 3 ? 0.25 : 0.75;
        int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(factor * bend / kTolerance))), 1,
                           kMaxChords);
        // Starts at 1 because the start point is already in the loop. At k = n, u is 0 and the
        // point is the curve's exact end.
        for (int k = 1; k <= n; ++k) {
            double t = static_cast<double>(k) / n, u = 1.0 - t;
            Point2 p;
            if (c.size() == 3)
                p = c[0] * (u * u) + c[1] * (2 * u * t) + c[2] * (t * t);
            else
                p = c[0] * (u * u * u) + c[1] * (3 * u * u * t) + c[2] * (3 * u * t * t) +
                    c[3] * (t * t * t);
            loop.push_back(p);
        }
    }
};

// FreeType announces the start of a contour but not its end, so the previous contour is closed
// here and the last one by load().
int moveTo(const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    f->close();
    f->loop.push_back(f->at(to));
    return 0;
}
int lineTo(const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    f->loop.push_back(f->at(to));
    return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    // Without a current point there is nothing to curve from. A nonzero result stops
    // FT_Outline_Decompose, and load() goes on to the next file.
    if (f->loop.empty())
        return 1;
    f->curve({f->loop.back(), f->at(control), f->at(to)});
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    if (f->loop.empty())
        return 1;
    f->curve({f->loop.back(), f->at(c1), f->at(c2), f->at(to)});
    return 0;
}

// The cap height in font units: the font's own figure, else the height of
// its H, else seven tenths of the em.
double capHeight(FT_Face face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The table carries sCapHeight only from version 2 on.
    if (os2 && os2->version >= 2 && os2->sCapHeight > 0)
        return os2->sCapHeight;
    FT_UInt h = FT_Get_Char_Index(face, 'H');
    // Unscaled loading keeps the box in font units, the same units as the other two answers.
    if (h != 0 && FT_Load_Glyph(face, h, FT_LOAD_NO_SCALE) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        if (box.yMax > 0)
            return static_cast<double>(box.yMax);
    }
    // An em of 2048 gives 1433.6. The minimum of 1 keeps the result above zero, since load()
    // divides by it.
    return 0.7 * std::max<double>(face->units_per_EM, 1.0);
}

std::string freetypeReason(FT_Error error) {
    // Null when FreeType was built without its error texts.
    const char* text = FT_Error_String(error);
    return text ? text : "FreeType error " + std::to_string(error);
}

} // namespace

struct OutlineFont::Impl {
    std::vector<std::filesystem::path> files;
    Reporter reporter;
    // Held by glyph() around open() and load(): the faces, their glyph slots and the map are
    // shared by all callers.
    std::mutex mutex;
    bool opened = false;
    FT_Library library = nullptr;
    std::vector<Face> faces;
    // Null for a character no file has, so it is looked up once.
    std::unordered_map<char32_t, std::unique_ptr<Glyph>> glyphs;

    // Opens the files; returns what to report.
    std::vector<std::string> open() {
        // Set before anything can fail, so the files are tried and reported only once.
        opened = true;
        std::vector<std::string> reports;
        auto report = [&](const std::filesystem::path& file, const std::string& reason) {
            reports.push_back("The outline font \"" + file.string() + "\" cannot be read (" +
                              reason + "); the characters it would draw are drawn as boxes.");
        };
        if (FT_Error error = FT_Init_FreeType(&library)) {
            library = nullptr;
            for (const auto& file : files)
                report(file, freetypeReason(error));
            return reports;
        }
        for (const auto& file : files) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) {
                report(file, ec ? ec.message() : "no such file");
                continue;
            }
            FT_Face face = nullptr;
            // Index 0 takes the first face of a collection such as a .ttc file.
            if (FT_Error error = FT_New_Face(library, file.c_str(), 0, &face)) {
                report(file, freetypeReason(error));
                continue;
            }
            if (!(face->face_flags & FT_FACE_FLAG_SCALABLE)) {
                // This face never enters faces, so the destructor would not release it.
                FT_Done_Face(face);
                report(file, "not an outline font");
                continue;
            }
            faces.push_back({face, capHeight(face)});
        }
        return reports;
    }

    // Tries the faces in file order. A face that lacks the character, or whose outline cannot be
    // loaded or decomposed, is passed over, and its half-built glyph is dropped.
    std::unique_ptr<Glyph> load(char32_t code) {
        for (const Face& f : faces) {
            FT_UInt index = FT_Get_Char_Index(f.face, code);
            if (index == 0)
                continue;
            if (FT_Load_Glyph(f.face, index, FT_LOAD_NO_SCALE) != 0 ||
                f.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                continue;
            auto glyph = std::make_unique<Glyph>();
            Flattener flat{1.0 / f.cap, {}, glyph.get()};
            FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
            if (FT_Outline_Decompose(&f.face->glyph->outline, &funcs, &flat) != 0)
                continue;
            flat.close();
            // The advance is in font units too: 700 with a cap height of 1400 becomes 0.5.
            glyph->advance = f.face->glyph->metrics.horiAdvance / f.cap;
            return glyph;
        }
        return nullptr;
    }

    ~Impl() {
        // Faces go before the library, which would otherwise free them first and leave these
        // handles dangling.
        for (Face& f : faces)
            FT_Done_Face(f.face);
        if (library)
            FT_Done_FreeType(library);
    }
};

OutlineFont::OutlineFont(std::vector<std::filesystem::path> files, Reporter reporter)
    : m(std::make_unique<Impl>()) {
    m->files = std::move(files);
    m->reporter = std::move(reporter);
}

OutlineFont::~OutlineFont() = default;

std::vector<std::filesystem::path> OutlineFont::defaultFiles() {
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
}

const Glyph* OutlineFont::glyph(char32_t code) const {
    std::vector<std::string> reports;
    const Glyph* out = nullptr;
    {
        std::lock_guard lock(m->mutex);
        if (!m->opened)
            reports = m->open();
        auto it = m->glyphs.find(code);
        // A null result is stored as well. The map owns glyphs through pointers, so the address
        // returned stays valid when the map grows.
        if (it == m->glyphs.end())
            it = m->glyphs.emplace(code, m->load(code)).first;
        out = it->second.get();
    }
    // Told outside the lock, so a reporter may draw text itself.
    for (const std::string& report : reports) {
        if (m->reporter)
            m->reporter(report);
    }
    return out;
}

} // namespace cad::plot
