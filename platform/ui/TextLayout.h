// Breaking text into lines that fit a width, the way word-wrapping text
// drawing does; shared by the painters of all backends so their line
// breaks agree for equal metrics.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

/// Splits at line breaks ("\r\n" or "\n"), then breaks each line between
/// words so that it fits `width` pixels as measured by `measure`; a word
/// wider than the width stands alone on its line. Blanks at a break are
/// dropped. An empty text gives one empty line.
std::vector<std::string> wrapText(std::string_view text, int width,
                                  const std::function<int(std::string_view)>& measure);

} // namespace ui
