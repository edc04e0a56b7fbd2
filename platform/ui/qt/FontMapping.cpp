// Font lookup with a cache: dialogs ask for the metrics of the same few
// fonts over and over while they lay out and paint.
#include "platform/ui/qt/FontMapping.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <cmath>
#include <map>
#include <tuple>

namespace ui::qt {

namespace {

// Turns the dialog layer's fonts into Qt fonts and measures text with them. metricsOf and widthOf
// both go through toQFont, so line metrics and text widths rest on the same choice of face.
// metricsOf keeps its results for the life of the process, while widthOf measures anew on each
// call. The face names listed here, compared without regard to case, fall back to a monospaced
// family instead of a sans-serif one.
bool isFixedPitchFace(const QString& face) {
    static const QStringList fixed = {"Courier", "Courier New", "Fixedsys", "Terminal",
                                      "Lucida Console"};
    return fixed.contains(face, Qt::CaseInsensitive);
}

} // namespace

QFont toQFont(const Font& font) {
    QString face = QString::fromStdString(font.face);
    QFont q;
    bool fixed = isFixedPitchFace(face);
    if (!face.isEmpty() && QFontDatabase::hasFamily(face))
        q.setFamilies({face});
    else
        q.setFamilies({fixed ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"),
                       fixed ? QStringLiteral("Monospace") : QStringLiteral("Sans Serif")});
    q.setStyleHint(fixed ? QFont::Monospace : QFont::SansSerif);
    // Qt accepts only sizes above zero, so a missing or negative size becomes 8 points.
    q.setPointSizeF(font.pointSize > 0 ? font.pointSize : 8.0);
    q.setWeight(font.weight == FontWeight::Bold ? QFont::Bold : QFont::Normal);
    return q;
}

FontMetrics metricsOf(const Font& font) {
    using Key = std::tuple<std::string, double, FontWeight>;
    static std::map<Key, FontMetrics> cache;
    // The key holds the size as requested, so 0 and 8 points are cached separately though they
    // give the same font.
    Key key{font.face, font.pointSize, font.weight};
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    QFontMetrics fm(toQFont(font));
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    FontMetrics m;
    m.height = fm.height();
    m.ascent = fm.ascent();
    // Letters 390 pixels wide in total give 390 / 52 = 7.5, rounded to 8. The lower bound keeps
    // the average from becoming zero with tiny fonts.
    m.averageCharWidth =
        std::max(1, static_cast<int>(std::lround(fm.horizontalAdvance(letters) / 52.0)));
    cache.emplace(key, m);
    return m;
}

int widthOf(const Font& font, std::string_view text) {
    QFontMetrics fm(toQFont(font));
    return fm.horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace ui::qt
