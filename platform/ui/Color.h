// Colours as red, green and blue bytes, and the named colours of the system's
// theme that owner-drawn controls paint with.
#pragma once

#include <cstdint>

namespace ui {

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b}; }
    friend constexpr bool operator==(Color, Color) = default;
};

/// Theme colours. A backend maps them to its own palette; `systemColor` in
/// Backend.h resolves them.
enum class SystemColor {
    Window,        ///< background of edits and lists
    WindowText,    ///< text on Window
    Highlight,     ///< background of selected items
    HighlightText, ///< text on Highlight
    ButtonFace,    ///< dialog and button background
    ButtonText,
    ButtonShadow,
    ButtonHighlight,
    GrayText, ///< text of disabled controls
};

} // namespace ui
