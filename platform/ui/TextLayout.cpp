// Word wrapping for text drawing.
#include "platform/ui/TextLayout.h"

namespace ui {

namespace {

// Breaks text greedily: wrapText cuts it into paragraphs at newlines, and wrapParagraph fills a
// line word by word until `measure` reports more than the width. Both append to one vector, so the
// lines come out in text order. A paragraph adds at least one line, even when it is empty.
void wrapParagraph(std::string_view para, int width,
                   const std::function<int(std::string_view)>& measure,
                   std::vector<std::string>& lines) {
    std::string line;
    std::size_t pos = 0;
    bool any = false;
    while (pos < para.size()) {
        std::size_t wordStart = para.find_first_not_of(' ', pos);
        if (wordStart == std::string_view::npos) {
            // Trailing blanks belong to the last line when nothing follows.
            line.append(para.substr(pos));
            break;
        }
        std::size_t wordEnd = para.find(' ', wordStart);
        if (wordEnd == std::string_view::npos)
            wordEnd = para.size();
        // Blanks join a line only together with the word after them, so a break drops them, while
        // blanks that open a paragraph stay.
        std::string_view blanks = para.substr(pos, wordStart - pos);
        std::string_view word = para.substr(wordStart, wordEnd - wordStart);
        std::string candidate = line;
        candidate.append(blanks).append(word);
        // The first word is taken unmeasured, so an overlong one leaves no empty line before it.
        // With width 5 and one unit per byte, "ab cd ef" gives "ab cd" and "ef".
        if (!any || measure(candidate) <= width) {
            line = std::move(candidate);
        } else {
            lines.push_back(std::move(line));
            line = std::string(word);
        }
        any = true;
        pos = wordEnd;
    }
    lines.push_back(std::move(line));
}

} // namespace

std::vector<std::string> wrapText(std::string_view text, int width,
                                  const std::function<int(std::string_view)>& measure) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string_view para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!para.empty() && para.back() == '\r')
            para.remove_suffix(1);
        wrapParagraph(para, width, measure, lines);
        if (nl == std::string_view::npos)
            break;
        // After a final newline this equals the text's size, so "a\n" gives "a" and an empty line.
        start = nl + 1;
    }
    return lines;
}

} // namespace ui
