// Stroke-font measurement behind the database's text metrics.
#include "platform/cad/plot/PlotTextMetrics.h"

#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/plot/MTextLayout.h"
#include "platform/cad/plot/TextBox.h"

#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/entities/TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace cad::plot {

namespace {

// Answers the database's questions about text size with the fonts the plot draws with. Each query
// turns a style id into a font through styleFont(); single lines are then measured by textBox(),
// while multiline texts are laid out by lay() and their height or width is read off the layout.
// The one instance, kMetrics, holds no state of its own; a static object registers it during
// initialization and unregisters it at destruction, and installTextMetrics() registers it on
// request.
struct StyleFont {
    std::shared_ptr<const StrokeFont> font;
    std::string fontFile;
    double widthFactor = 1.0;
    double obliqueAngle = 0.0;
};

// The font of a style; the default font for a style that cannot be read,
// as the plot draws such texts.
StyleFont styleFont(AcDbObjectId styleId) {
    FontRegistry& fonts = FontRegistry::shared();
    StyleFont out;
    AcDbObjectPointer<AcDbTextStyleTableRecord> style(styleId, AcDb::kForRead);
    const char* file = nullptr;
    // Width factor and oblique angle are taken only together with a file name; otherwise they stay
    // at 1.0 and 0.0.
    if (style && style->fileName(file) == Acad::eOk && file) {
        out.fontFile = file;
        out.widthFactor = style->xScale();
        out.obliqueAngle = style->obliquingAngle();
    }
    out.font = fonts.font(out.fontFile);
    return out;
}

class StrokeFontMetrics final : public cad::TextMetrics {
public:
    std::optional<TextBox2d> textBox(const AcDbDatabase*, AcDbObjectId styleId,
                                     std::string_view text, double height, double widthFactor,
                                     double obliqueAngle) const override {
        // Only the font file comes from the style here. Width factor and oblique angle are the
        // caller's, unlike in lay(), which takes both from the style.
        StyleFont style = styleFont(styleId);
        std::optional<TextBox> box =
            cad::plot::textBox(style.fontFile, text, height, widthFactor, obliqueAngle);
        if (!box)
            return std::nullopt;
        return TextBox2d{AcGePoint2d(box->lowerLeft.x, box->lowerLeft.y),
                         AcGePoint2d(box->upperRight.x, box->upperRight.y)};
    }

    // The plot puts a bottom-justified text's point on the font's descender
    // line; the database places it the same way.
    std::optional<double> descent(const AcDbDatabase*, AcDbObjectId styleId,
                                  double height) const override {
        // Written as a negation so that NaN is refused along with zero and negative heights; the
        // second test refuses infinity.
        if (!(height > 0.0) || !std::isfinite(height))
            return std::nullopt;
        // The font's descent is relative to the text height: 0.25 at height 4 gives 1.
        return styleFont(styleId).font->descent() * height;
    }

    std::optional<double> mtextHeight(const AcDbDatabase*, AcDbObjectId styleId,
                                      std::string_view contents, double height, double width,
                                      double lineSpacingFactor) const override {
        std::optional<MTextLayout> layout =
            lay(styleId, contents, height, width, lineSpacingFactor);
        if (!layout)
            return std::nullopt;
        return layout->blockHeight();
    }

    std::optional<double> mtextWidth(const AcDbDatabase*, AcDbObjectId styleId,
                                     std::string_view contents, double height, double width,
                                     double lineSpacingFactor) const override {
        std::optional<MTextLayout> layout =
            lay(styleId, contents, height, width, lineSpacingFactor);
        if (!layout)
            return std::nullopt;
        // Starting from zero makes a layout without lines answer 0 rather than no value. The
        // result is the widest line's box, not the `width` asked for.
        double widest = 0.0;
        for (const MTextLayout::Line& line : layout->lines())
            widest = std::max(widest, line.layout.box().width());
        return widest;
    }

private:
    static std::optional<MTextLayout> lay(AcDbObjectId styleId, std::string_view contents,
                                          double height, double width, double lineSpacingFactor) {
        if (!(height > 0.0) || !std::isfinite(height))
            return std::nullopt;
        StyleFont style = styleFont(styleId);
        MTextShape shape;
        // A zero, negative or NaN width factor becomes 1.0, as does such a line spacing factor
        // below. A width that is not finite becomes 0, while a negative one is passed on as it is.
        shape.text =
            TextShape{height, style.widthFactor > 0 ? style.widthFactor : 1.0, style.obliqueAngle};
        shape.width = std::isfinite(width) ? width : 0.0;
        shape.lineSpacingFactor = lineSpacingFactor > 0 ? lineSpacingFactor : 1.0;
        return MTextLayout(*style.font, contents, shape);
    }
};

const StrokeFontMetrics kMetrics;

// Installed while the library is loaded, so that every entity of a host
// that links the plot measures with the plot's fonts, and removed before
// the measurement goes away.
struct Installation {
    Installation() { cad::setTextMetrics(&kMetrics); }
    ~Installation() { cad::setTextMetrics(nullptr); }
};
// Must stay defined after kMetrics: statics of one file are destroyed in reverse order, so the
// pointer is cleared while kMetrics still exists.
const Installation kInstallation;

} // namespace

// Sets the same pointer as the static object, so repeating it changes nothing unless other metrics
// were set in between.
void installTextMetrics() {
    cad::setTextMetrics(&kMetrics);
}

} // namespace cad::plot
