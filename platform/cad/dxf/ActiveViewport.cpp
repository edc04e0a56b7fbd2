// The current view in the *ACTIVE VPORT record.
#include "platform/cad/dxf/ActiveViewport.h"

#include "platform/base/Ascii.h"

#include <cmath>

namespace cad::dxf {

namespace {

// Finds the current view among the groups of a VPORT record and puts a changed view back. Both
// directions use the first group of each code and shift the centre by the target: reading adds it,
// writing subtracts it, so a view written and read again comes out the same up to rounding.
// Nothing is kept between calls, and the caller's groups are copied, not changed.
constexpr short kName = 2;
constexpr short kFlags = 70;
constexpr short kCenter = 12;
constexpr short kTarget = 17;
constexpr short kHeight = 40;

const cad::DxfItem* find(const std::vector<cad::DxfItem>& items, short code) {
    for (const cad::DxfItem& item : items) {
        if (item.code == code)
            return &item;
    }
    return nullptr;
}

} // namespace

bool isActiveViewport(const std::vector<cad::DxfItem>& items) {
    const cad::DxfItem* name = find(items, kName);
    return name != nullptr && base::equalsCaseless(name->text, kActiveViewportName);
}

std::optional<ActiveView> activeViewOf(const std::vector<cad::DxfItem>& items) {
    if (!isActiveViewport(items))
        return std::nullopt;
    const cad::DxfItem* center = find(items, kCenter);
    const cad::DxfItem* height = find(items, kHeight);
    if (center == nullptr || height == nullptr)
        return std::nullopt;
    const cad::DxfItem* target = find(items, kTarget);
    ActiveView view;
    // A centre x of 5 with a target x of 100 gives world x 105; a missing target counts as the
    // origin.
    view.x = center->real[0] + (target != nullptr ? target->real[0] : 0.0);
    view.y = center->real[1] + (target != nullptr ? target->real[1] : 0.0);
    view.height = height->real[0];
    if (!std::isfinite(view.x) || !std::isfinite(view.y) || !std::isfinite(view.height) ||
        !(view.height > 0.0))
        return std::nullopt;
    return view;
}

std::vector<cad::DxfItem> withActiveView(const std::vector<cad::DxfItem>& items,
                                         const ActiveView& view) {
    // Neither the record's name nor the view's values are checked here: a height of 0 would be
    // written and then refused by activeViewOf.
    const cad::DxfItem* target = find(items, kTarget);
    const double tx = target != nullptr ? target->real[0] : 0.0;
    const double ty = target != nullptr ? target->real[1] : 0.0;
    std::vector<cad::DxfItem> out = items;
    bool haveCenter = false;
    bool haveHeight = false;
    for (cad::DxfItem& item : out) {
        // Only the first group of each code is replaced, the one find returns; later duplicates
        // stay as they were.
        if (item.code == kCenter && !haveCenter) {
            item.real[0] = view.x - tx;
            item.real[1] = view.y - ty;
            item.real[2] = 0.0;
            haveCenter = true;
        } else if (item.code == kHeight && !haveHeight) {
            item.real[0] = view.height;
            haveHeight = true;
        }
    }
    if (haveCenter && haveHeight)
        return out;
    // After the name and the flags, where other writers put the view.
    std::size_t at = 0;
    // Ends just after the last 2 or 70, or at the front when there is neither: with codes 2, 70,
    // 40 the missing centre goes in at index 2, before the 40.
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i].code == kName || out[i].code == kFlags)
            at = i + 1;
    }
    std::vector<cad::DxfItem> added;
    if (!haveCenter) {
        cad::DxfItem c;
        c.code = kCenter;
        c.real[0] = view.x - tx;
        c.real[1] = view.y - ty;
        added.push_back(c);
    }
    if (!haveHeight) {
        cad::DxfItem h;
        h.code = kHeight;
        h.real[0] = view.height;
        added.push_back(h);
    }
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    return out;
}

} // namespace cad::dxf
