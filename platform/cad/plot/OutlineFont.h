// Glyphs of outline (TrueType / OpenType) fonts read with FreeType, for the
// characters no stroke font has: CJK, Arabic, Hebrew, symbols. Glyphs come
// as filled loops in the cap-height units of stroke fonts, so they stand on
// the same baseline and measure by the same rules.
#pragma once

#include "platform/cad/plot/StrokeFont.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cad::plot {

class OutlineFont {
public:
    using Reporter = std::function<void(const std::string& message)>;

    /// Looks characters up in `files` in order. The files are opened when
    /// the first character is asked for; one that cannot be read is told
    /// to `reporter` once and left out, so its characters draw as boxes.
    OutlineFont(std::vector<std::filesystem::path> files, Reporter reporter);
    ~OutlineFont();
    OutlineFont(const OutlineFont&) = delete;
    OutlineFont& operator=(const OutlineFont&) = delete;

    /// Debian's DejaVu Sans (Latin, Greek, Cyrillic, Arabic, Hebrew,
    /// symbols) and WenQuanYi Micro Hei (Chinese, Japanese, Korean).
    static std::vector<std::filesystem::path> defaultFiles();

    /// The glyph of a code point from the first file that has it, or null.
    /// Each file's glyphs are scaled so that its capital H is 1 high. The
    /// glyph lives as long as the font. Safe to call from several threads.
    const Glyph* glyph(char32_t code) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace cad::plot
