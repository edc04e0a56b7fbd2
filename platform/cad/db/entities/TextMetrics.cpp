// The installed text measurement and the estimate used without one.
#include "platform/cad/db/entities/TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace cad {
namespace {

/// Counts what a line shows, not its bytes: UTF-8 continuation bytes and
/// "%%" codes take no room of their own.
double estimatedCharacters(std::string_view text) {
    double count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80)
            continue;
        // The code and the character after it count as one: "%%c20" gives 3. A "%%" at the very
        // end has no third character and counts as two.
        if (c == '%' && i + 2 < text.size() && text[i + 1] == '%') {
            i += 2;
        }
        count += 1;
    }
    return count;
}

// Estimates sizes from character counts alone, at 0.6 of the height per character, without looking
// at the database or the style.
class EstimatedMetrics final : public TextMetrics {
public:
    std::optional<TextBox2d> textBox(const AcDbDatabase*, AcDbObjectId, std::string_view text,
                                     double height, double widthFactor,
                                     double obliqueAngle) const override {
        // Written as !(x > 0) so that NaN is turned away along with zero and negative values.
        if (!(height > 0) || !(widthFactor > 0) || !std::isfinite(obliqueAngle))
            return std::nullopt;
        if (text.empty())
            return TextBox2d{};
        // Four characters of height 10 at width factor 1 give a box 24 wide and 10 high.
        double width = estimatedCharacters(text) * 0.6 * height * widthFactor;
        return TextBox2d{AcGePoint2d(0, 0), AcGePoint2d(width, height)};
    }

    std::optional<double> mtextHeight(const AcDbDatabase*, AcDbObjectId, std::string_view contents,
                                      double height, double, double spacing) const override {
        if (!(height > 0))
            return std::nullopt;
        int lines = 1;
        for (std::size_t at = contents.find("\\P"); at != std::string_view::npos;
             at = contents.find("\\P", at + 2))
            ++lines;
        // Lines are 5/3 of the height apart, times the spacing: height 3 with two "\P" breaks
        // gives 3 + 2 * 5 = 13. Only explicit breaks count, not wrapping at the width.
        return height + (lines - 1) * height * 5.0 / 3.0 * (spacing > 0 ? spacing : 1.0);
    }

    std::optional<double> mtextWidth(const AcDbDatabase*, AcDbObjectId, std::string_view contents,
                                     double height, double width, double) const override {
        if (!(height > 0))
            return std::nullopt;
        double widest = 0;
        std::size_t start = 0;
        while (true) {
            std::size_t end = contents.find("\\P", start);
            // On the last line end is npos, and substr cuts the oversized count down to the rest
            // of the text.
            widest = std::max(widest, estimatedCharacters(contents.substr(start, end - start)) *
                                          0.6 * height);
            if (end == std::string_view::npos)
                break;
            start = end + 2;
        }
        // A width of zero or less sets no limit.
        return width > 0 ? std::min(widest, width) : widest;
    }
};

const TextMetrics* gInstalled = nullptr;

} // namespace

void setTextMetrics(const TextMetrics* metrics) {
    // Only the pointer is kept, so the caller's object must outlive its use here; null brings the
    // estimate back.
    gInstalled = metrics;
}

const TextMetrics& textMetrics() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const EstimatedMetrics estimate;
    return gInstalled ? *gInstalled : estimate;
}

} // namespace cad
