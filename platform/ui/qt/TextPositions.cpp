// Walks the UTF-8 text once per conversion; edits hold short texts.
#include "platform/ui/qt/TextPositions.h"

namespace ui::qt {

namespace {

/// Bytes of the UTF-8 character at i and the UTF-16 units Qt gives it.
/// A byte that starts no valid character is one byte and one unit (Qt
/// shows it as a replacement character).
void step(std::string_view text, std::size_t i, Lines lines, int& bytes, int& units) {
    auto c = static_cast<unsigned char>(text[i]);
    if (lines == Lines::Multi && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        bytes = 2;
        units = 1;
        return;
    }
    int length = c < 0x80           ? 1
                 : (c >> 5) == 0x6  ? 2
                 : (c >> 4) == 0xE  ? 3
                 : (c >> 3) == 0x1E ? 4
                                    : 1;
    if (i + static_cast<std::size_t>(length) > text.size())
        length = 1;
    for (int k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80)
            length = 1;
    bytes = length;
    units = length == 4 ? 2 : 1;
}

} // namespace

QString toQtText(std::string_view text, Lines lines) {
    QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (lines == Lines::Multi)
        q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

std::string fromQtText(const QString& text, Lines lines) {
    QString q = text;
    if (lines == Lines::Multi) {
        q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        q.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    }
    return q.toStdString();
}

int toQtPosition(std::string_view text, int bytes, Lines lines) {
    int units = 0;
    std::size_t i = 0;
    while (i < text.size() && static_cast<int>(i) < bytes) {
        int b = 0, u = 0;
        step(text, i, lines, b, u);
        if (static_cast<int>(i) + b > bytes)
            break;
        i += static_cast<std::size_t>(b);
        units += u;
    }
    return units;
}

int fromQtPosition(std::string_view text, int position, Lines lines) {
    int units = 0;
    std::size_t i = 0;
    while (i < text.size() && units < position) {
        int b = 0, u = 0;
        step(text, i, lines, b, u);
        i += static_cast<std::size_t>(b);
        units += u;
    }
    return static_cast<int>(i);
}

} // namespace ui::qt
