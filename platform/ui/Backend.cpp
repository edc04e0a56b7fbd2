// The installed backend and the default metrics without one.
#include "platform/ui/Backend.h"

#include "platform/ui/Utf8.h"

#include <cmath>

namespace ui {

namespace {
// The static is built on first use, so a call during another file's static initialisation still
// finds a valid, empty slot.
std::unique_ptr<Backend>& slot() {
    static std::unique_ptr<Backend> installed;
    return installed;
}

int defaultMetric(SystemMetric metric) {
    switch (metric) {
    case SystemMetric::VScrollWidth:
    case SystemMetric::HScrollHeight:
    case SystemMetric::HScrollThumbWidth:
        return 16;
    case SystemMetric::EdgeWidth:
    case SystemMetric::EdgeHeight:
        return 2;
    case SystemMetric::BorderWidth:
    case SystemMetric::BorderHeight:
        return 1;
    case SystemMetric::DialogFrameWidth:
    case SystemMetric::DialogFrameHeight:
        return 3;
    }
    // Reached only by a value outside the cases above.
    return 0;
}

Color defaultColor(SystemColor color) {
    switch (color) {
    case SystemColor::Window:
        return Color::rgb(255, 255, 255);
    case SystemColor::WindowText:
        return Color::rgb(0, 0, 0);
    case SystemColor::Highlight:
        return Color::rgb(0, 0, 128);
    case SystemColor::HighlightText:
        return Color::rgb(255, 255, 255);
    case SystemColor::ButtonFace:
        return Color::rgb(192, 192, 192);
    case SystemColor::ButtonText:
        return Color::rgb(0, 0, 0);
    case SystemColor::ButtonShadow:
        return Color::rgb(128, 128, 128);
    case SystemColor::ButtonHighlight:
        return Color::rgb(255, 255, 255);
    case SystemColor::GrayText:
        return Color::rgb(128, 128, 128);
    }
    return {};
}
} // namespace

// At 8 points, pixels is 10.67 and height rounds from 13.01 to 13; the width is 6 and the ascent
// (52 + 2) / 5 = 10, where the + 2 makes integer division round to nearest. The lower bound of 1
// matters for tiny fonts: a height of 1 would otherwise round to a width of 0.
FontMetrics fixedFontMetrics(const Font& font) {
    double pixels = font.pointSize * 96.0 / 72.0;
    int height = std::max(1, static_cast<int>(std::lround(pixels * 1.22)));
    FontMetrics m;
    m.height = height;
    m.ascent = (height * 4 + 2) / 5;
    m.averageCharWidth = std::max(1, static_cast<int>(std::lround(height * 6.0 / 13.0)));
    return m;
}

FontMetrics Backend::fontMetrics(const Font& font) {
    return fixedFontMetrics(font);
}

// Counts characters rather than bytes, so a multi-byte UTF-8 character counts once; five
// characters at 8 points give 30 pixels.
int fixedTextWidth(const Font& font, std::string_view text) {
    return utf8::characterCount(text) * fixedFontMetrics(font).averageCharWidth;
}

// Uses the fixed model directly, not the virtual fontMetrics, so a backend overriding only
// fontMetrics still gets fixed widths here.
int Backend::textWidth(const Font& font, std::string_view text) {
    return fixedTextWidth(font, text);
}

int Backend::systemMetric(SystemMetric metric) {
    return defaultMetric(metric);
}

Color Backend::systemColor(SystemColor color) {
    return defaultColor(color);
}

// The slot keeps ownership; the pointer dangles once the backend is replaced and its returned
// owner destroyed.
Backend* backend() {
    return slot().get();
}

// Moves the old backend out before the assignment, which would otherwise destroy it. The caller
// owns the result, and discarding it destroys that backend.
std::unique_ptr<Backend> setBackend(std::unique_ptr<Backend> backend) {
    std::unique_ptr<Backend> previous = std::move(slot());
    slot() = std::move(backend);
    return previous;
}

// The slot is consulted on every call, so a newly installed backend counts at once, but sizes
// computed earlier are not refreshed.
FontMetrics fontMetrics(const Font& font) {
    return slot() ? slot()->fontMetrics(font) : fixedFontMetrics(font);
}

int textWidth(const Font& font, std::string_view text) {
    return slot() ? slot()->textWidth(font, text) : fixedTextWidth(font, text);
}

int systemMetric(SystemMetric metric) {
    return slot() ? slot()->systemMetric(metric) : defaultMetric(metric);
}

Color systemColor(SystemColor color) {
    return slot() ? slot()->systemColor(color) : defaultColor(color);
}

} // namespace ui
