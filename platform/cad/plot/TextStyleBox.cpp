// Text measurement by the name of a drawing's text style.
#include "platform/cad/plot/TextBox.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbTextStyleTable.h"

#include <string>

namespace cad::plot {

// Finds the style record by name, takes its font file name and passes the rest to the overload
// that measures by font file, which also checks the shape values. A lookup that fails at any step
// gives nothing.
std::optional<TextBox> textBox(const AcDbDatabase& db, std::string_view styleName,
                               std::string_view text, double height, double widthFactor,
                               double obliqueAngle, FontRegistry* fonts) {
    AcDbTextStyleTable* table = nullptr;
    if (db.getTextStyleTable(table, AcDb::kForRead) != Acad::eOk)
        return std::nullopt;
    // Takes over the opened table, so the early return below closes it too.
    AcDbObjectPointer<AcDbTextStyleTable> tableGuard(table);
    AcDbObjectId styleId;
    if (table->getAt(std::string(styleName).c_str(), styleId) != Acad::eOk)
        return std::nullopt;
    tableGuard.close();
    AcDbObjectPointer<AcDbTextStyleTableRecord> style(styleId, AcDb::kForRead);
    if (!style)
        return std::nullopt;
    const char* fontFile = nullptr;
    if (style->fileName(fontFile) != Acad::eOk || fontFile == nullptr)
        return std::nullopt;
    // Copied while the record is still open, because fileName hands out only a pointer.
    std::string font(fontFile);
    style.close();
    return textBox(font, text, height, widthFactor, obliqueAngle, fonts);
}

} // namespace cad::plot
