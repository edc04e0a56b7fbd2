// TextExtents: an entity description list for ads_textbox.
#include "host/TextExtents.h"

#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/ed/ads.h"

// Describes the text to ads_textbox as a temporary list of group codes and values, and hands back
// the corners it measures. The style record is open only while its name is read, and the outputs
// are written last, so a failure at any step leaves them untouched.
bool TextExtents(const AcDbText* text, ads_point lowerLeft, ads_point upperRight) {
    if (text == nullptr)
        return false;
    std::string styleName;
    {
        AcDbObjectPointer<AcDbTextStyleTableRecord> style(text->textStyle(), AcDb::kForRead);
        if (!style)
            return false;
        const char* name = nullptr;
        if (style->getName(name) != Acad::eOk || name == nullptr)
            return false;
        // Copied into a string that outlives this block, because the record closes at its end and
        // the list is built after it.
        styleName = name;
    }
    resbuf* list =
        acutBuildList(RTDXF0, "TEXT", 1, text->textStringConst(), 7, styleName.c_str(), 40,
                      text->height(), 41, text->widthFactor(), 51, text->oblique(), 0);
    if (list == nullptr)
        return false;
    ads_point a, b;
    int rc = ads_textbox(list, a, b);
    // Freed before rc is tested, so that a failed measurement releases the list too.
    acutRelRb(list);
    if (rc != RTNORM)
        return false;
    for (int i = 0; i < 3; ++i) {
        lowerLeft[i] = a[i];
        upperRight[i] = b[i];
    }
    return true;
}
