// Reads the Hershey stroke fonts in the ".jhf" text format that Debian's
// hershey-fonts-data ships.
#pragma once

#include "platform/cad/plot/StrokeFont.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace cad::plot {

/// A font, or why it could not be read.
struct JhfResult {
    std::shared_ptr<const StrokeFont> font;
    /// Empty on success; otherwise names the line and what was wrong.
    std::string error;

    explicit operator bool() const { return font != nullptr; }
};

/// Parses the text of a .jhf file into a font called `name`. The glyph lines
/// stand for the characters from the space (32) on; the first 95 (up to '~')
/// are used and any further lines are ignored. Glyph coordinates are scaled
/// so that the height of the capital H is 1 and its foot is the baseline
/// (fonts without an H use the Roman grid of 21 units above y 9). The
/// Cyrillic and Greek fonts of Debian's set (by `name`) also carry their
/// letters under their Unicode code points (`HersheyUnicode.h`). A file that
/// is empty, holds a malformed line or ends inside a glyph gives an error.
JhfResult parseJhf(std::string_view text, std::string name);

/// Reads and parses a .jhf file; the font is named after the file's stem.
/// An unreadable file gives the system's reason as the error.
JhfResult readJhfFile(const std::filesystem::path& path);

} // namespace cad::plot
