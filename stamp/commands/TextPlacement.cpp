// The placement dialogue of a new stamp text.
#include "stamp/commands/TextPlacement.h"

#include "stamp/commands/PluginState.h"
#include "stamp/model/SysVarText.h"

#include "host/acdb.h"
#include "host/aced.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace vistag {

namespace {

// Asks where a new stamp text goes and how large and how turned it is, then applies the answers.
// askPlacement sets points, modes and normal on the text as it goes, so a text whose placement
// fails at a later prompt may already be changed. Height and rotation are not set there but
// returned, and finishPlacement applies them after the style's width factor and oblique angle.
// Accepted sizes and angles go into the shared PluginState at once, even if a later prompt is
// cancelled. PlaceNewStamp joins both steps for callers that need no Attach answer.
constexpr double kPi = 3.14159265359;

struct Justification {
    const char* keyword;
    const char* firstPrompt; ///< Align and Fit only
    const char* pointPrompt;
    AcDb::TextHorzMode horizontal;
    AcDb::TextVertMode vertical;
};

// The keywords must match the list given to ads_initget in askPlacement. Middle and MC set the
// same modes and differ only in their prompt. A non-null firstPrompt is what makes askPlacement
// ask for two points.
constexpr Justification kJustifications[] = {
    {"Align", "\nFirst text line point: ", "\nSecond text line point: ", AcDb::kTextAlign,
     AcDb::kTextBase},
    {"Fit", "\nFirst text line point: ", "\nSecond text line point: ", AcDb::kTextFit,
     AcDb::kTextBase},
    {"Center", nullptr, "\nCenter point: ", AcDb::kTextCenter, AcDb::kTextBase},
    {"Middle", nullptr, "\nMiddle point: ", AcDb::kTextCenter, AcDb::kTextVertMid},
    {"Right", nullptr, "\nEnd point: ", AcDb::kTextRight, AcDb::kTextBase},
    {"TL", nullptr, "\nTop/left point: ", AcDb::kTextLeft, AcDb::kTextTop},
    {"TC", nullptr, "\nTop/center point: ", AcDb::kTextCenter, AcDb::kTextTop},
    {"TR", nullptr, "\nTop/right point: ", AcDb::kTextRight, AcDb::kTextTop},
    {"ML", nullptr, "\nMiddle/left point: ", AcDb::kTextLeft, AcDb::kTextVertMid},
    {"MC", nullptr, "\nMiddle/center point: ", AcDb::kTextCenter, AcDb::kTextVertMid},
    {"MR", nullptr, "\nMiddle/right point: ", AcDb::kTextRight, AcDb::kTextVertMid},
    {"BL", nullptr, "\nBottom/left point: ", AcDb::kTextLeft, AcDb::kTextBottom},
    {"BC", nullptr, "\nBottom/middle point: ", AcDb::kTextCenter, AcDb::kTextBottom},
    {"BR", nullptr, "\nBottom/right point: ", AcDb::kTextRight, AcDb::kTextBottom},
};

const Justification* justificationOf(const char* keyword) {
    for (const Justification& j : kJustifications)
        if (std::strcmp(j.keyword, keyword) == 0)
            return &j;
    return nullptr;
}

// Keeps a cancel apart from everything else, so Enter at a prompt without a default comes out as
// Refused.
PlacementResult failure(int status) {
    return status == RTCAN ? PlacementResult::Cancelled : PlacementResult::Refused;
}

AcGePoint3d toWorld(const ads_point ucs) {
    ads_point world = {ucs[0], ucs[1], ucs[2]};
    // A conversion the host refuses leaves the point as typed.
    acdbUcs2Wcs(ucs, world, false);
    return AcGePoint3d(world[0], world[1], world[2]);
}

std::optional<double> realVar(const char* name) {
    resbuf rb;
    // The type is checked because rreal is the valid member of the result union only for RTREAL.
    if (ads_getvar(name, &rb) != RTNORM || rb.restype != RTREAL)
        return std::nullopt;
    return rb.resval.rreal;
}

// The pattern must take an int precision and then a double: "<%.*f>" with 4 and 2.5 gives
// "<2.5000>".
std::string formatted(const char* pattern, int precision, double value) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, precision, value);
    return text;
}

} // namespace

PlacementResult askPlacement(AcDbText& text, PlacementVariant variant, double& height,
                             double& rotation) {
    PluginState& state = pluginState();
    const bool withAttach = variant == PlacementVariant::WithAttach;
    ads_point p = {0, 0, 0};
    bool aligned = false;
    bool fitted = false;

    ads_initget(0, withAttach ? "Justify Attach" : "Justify");
    int rc = ads_getpoint(
        nullptr, withAttach ? "\nJustify/Attach/<Start point>: " : "\nJustify/<Start point>: ", p);
    if (rc == RTNORM) {
        text.setPosition(toWorld(p));
    } else if (rc == RTKWORD) {
        char keyword[kMaxStringAnswer + 1] = {0};
        // RTKWORD only says that a keyword was entered; its text has to be fetched before the next
        // input call.
        ads_getinput(keyword);
        if (withAttach && std::strcmp(keyword, "Attach") == 0)
            return PlacementResult::Attach;
        if (std::strcmp(keyword, "Justify") != 0)
            return PlacementResult::Refused;
        ads_initget(0, "Align Fit Center Middle Right TL TC TR ML MC MR BL BC BR");
        rc = ads_getkword("\nAlign/Fit/Center/Middle/Right/TL/TC/TR/ML/MC/MR/BL/BC/BR:", keyword);
        if (rc != RTNORM)
            return failure(rc);
        const Justification* j = justificationOf(keyword);
        if (j == nullptr)
            return PlacementResult::Refused;
        ads_point first = {0, 0, 0};
        if (j->firstPrompt != nullptr) {
            if ((rc = ads_getpoint(nullptr, j->firstPrompt, first)) != RTNORM)
                return failure(rc);
            // The first point serves as base, so the host draws a line from it to the cursor.
            if ((rc = ads_getpoint(first, j->pointPrompt, p)) != RTNORM)
                return failure(rc);
            aligned = j->horizontal == AcDb::kTextAlign;
            fitted = j->horizontal == AcDb::kTextFit;
        } else if ((rc = ads_getpoint(nullptr, j->pointPrompt, p)) != RTNORM) {
            return failure(rc);
        }
        text.setHorizontalMode(j->horizontal);
        text.setVerticalMode(j->vertical);
        // Justified text is placed by its alignment point. Align and Fit also need the position,
        // set below, as the start of their line.
        text.setAlignmentPoint(toWorld(p));
        if (j->firstPrompt != nullptr)
            text.setPosition(toWorld(first));
    } else {
        return failure(rc);
    }
    ads_point z = {0, 0, 1};
    ads_point normal = {0, 0, 1};
    // The last argument converts a direction, not a point, so the origin of the user coordinate
    // system plays no part. With an unrotated system whose origin is (10,0,0), the result is
    // (0,0,1), where a point would become (10,0,1).
    acdbUcs2Wcs(z, normal, true);
    text.setNormal(AcGeVector3d(normal[0], normal[1], normal[2]));

    int precision = static_cast<int>(integerVar("LUPREC").value_or(4));
    // Aligned text gets its height from the distance between its two points, so none is asked.
    if (!aligned) {
        std::string prompt;
        // Zero stands for "nothing remembered yet". The TEXTSIZE value, or 2.0 if it cannot be
        // read, is then stored before the prompt, so Enter simply keeps what is in the state.
        if (state.textSize == 0.0) {
            if (std::optional<double> size = realVar("TEXTSIZE")) {
                state.textSize = *size;
                prompt = formatted("\nPlot Stamp Text Height <%.*f>: ", precision, state.textSize);
            } else {
                state.textSize = 2.0;
                prompt = "\nPlot Stamp Text Height <2.0>: ";
            }
        } else {
            prompt = formatted("\nPlot Stamp Text Height <%.*f>: ", precision, state.textSize);
        }
        ads_initget(0, nullptr);
        ads_real d = 0.0;
        // With p as base, the height can also be shown by picking a point at that distance from
        // the text.
        rc = ads_getdist(p, prompt.c_str(), &d);
        if (rc == RTNORM)
            state.textSize = d;
        else if (rc != RTNONE)
            return failure(rc);
    }
    // For Align and Fit the line between the two points fixes the angle, so the question is left
    // out.
    if (!aligned && !fitted) {
        // The state holds radians, as ads_getangle returns them, and only the prompt shows
        // degrees: 1.5708 appears as about 90.
        double degrees = state.rotation == 0.0 ? 0.0 : state.rotation * 180.0 / kPi;
        std::string prompt = formatted("\nRotation Angle <%.*f>: ", precision, degrees);
        ads_initget(0, nullptr);
        ads_real a = 0.0;
        rc = ads_getangle(p, prompt.c_str(), &a);
        if (rc == RTNORM)
            state.rotation = a;
        else if (rc != RTNONE)
            return failure(rc);
    }
    height = state.textSize;
    rotation = state.rotation;
    return PlacementResult::Placed;
}

void finishPlacement(AcDbText& text, double height, double rotation) {
    if (AcDbDatabase* db = acdbCurDwg()) {
        AcDbObjectPointer<AcDbTextStyleTableRecord> style(db->textstyle(), AcDb::kForRead);
        // If the style cannot be opened, the text keeps its own width factor and oblique angle;
        // height and rotation are still set below.
        if (style) {
            text.setWidthFactor(style->xScale());
            text.setOblique(style->obliquingAngle());
        }
    }
    text.setHeight(height);
    text.setRotation(rotation);
}

bool PlaceNewStamp(AcDbText* text) {
    double height = 0.0;
    double rotation = 0.0;
    // The Plain variant offers no Attach, so false here means a cancelled or refused input.
    if (askPlacement(*text, PlacementVariant::Plain, height, rotation) != PlacementResult::Placed)
        return false;
    finishPlacement(*text, height, rotation);
    return true;
}

} // namespace vistag
