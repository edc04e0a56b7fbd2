// Paper sizes.
#include "platform/cad/plot/PlotSettings.h"

#include <algorithm>
#include <utility>

namespace cad::plot {

namespace {

// Answers questions about paper sizes from one constant table, searched by enumerator in paperOf()
// for dimensions and names, and by name in paperSizeFromName().
struct Paper {
    PaperSize size;
    std::string_view name;
    double shortMm;
    double longMm;
};

constexpr Paper kPapers[] = {
    {PaperSize::A4, "A4", 210.0, 297.0},  {PaperSize::A3, "A3", 297.0, 420.0},
    {PaperSize::A2, "A2", 420.0, 594.0},  {PaperSize::A1, "A1", 594.0, 841.0},
    {PaperSize::A0, "A0", 841.0, 1189.0}, {PaperSize::Letter, "Letter", 215.9, 279.4},
};

const Paper& paperOf(PaperSize size) {
    for (const Paper& p : kPapers) {
        if (p.size == size)
            return p;
    }
    // A value without a table entry falls back to A4, the first row, so the returned reference
    // always points into the table.
    return kPapers[0];
}

} // namespace

PaperDimensions paperDimensions(PaperSize paper, Orientation orientation) {
    const Paper& p = paperOf(paper);
    if (orientation == Orientation::Landscape)
        return {p.longMm, p.shortMm};
    return {p.shortMm, p.longMm};
}

std::optional<PaperSize> paperSizeFromName(std::string_view name) {
    for (const Paper& p : kPapers) {
        // The lengths must be compared first, since std::equal reads as many characters of the
        // table's name as `name` has.
        if (p.name.size() == name.size() &&
            std::equal(name.begin(), name.end(), p.name.begin(), [](char a, char b) {
                // Folds ASCII letters only, whatever the locale, so "a3" matches "A3".
                auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
                return lower(a) == lower(b);
            }))
            return p.size;
    }
    return std::nullopt;
}

std::string_view paperSizeName(PaperSize paper) {
    return paperOf(paper).name;
}

} // namespace cad::plot
