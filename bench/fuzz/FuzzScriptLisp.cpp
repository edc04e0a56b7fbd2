// Fuzz target for what a script brings: the command line's cutting of lines
// into answers and the AutoLISP reader on every expression (and on the whole
// text, as `load` reads a file). Never a crash, a hang or a leak; the reader
// always ends.
#include "platform/cad/ed/InputReader.h"
#include "platform/cad/lisp/Printer.h"
#include "platform/cad/lisp/Reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

void readForms(std::string_view text) {
    cad::lisp::Reader reader(text);
    // Each form consumes text, so a text of n bytes gives at most n + 1
    // results before the end.
    for (std::size_t steps = 0;; ++steps) {
        if (steps > text.size() + 1)
            std::abort();
        cad::lisp::ReadResult read = reader.next();
        if (read.status == cad::lisp::ReadStatus::End)
            return;
        if (read.status == cad::lisp::ReadStatus::Error) {
            if (read.message.empty())
                std::abort();
            continue;
        }
        (void)cad::lisp::printValue(read.form, cad::lisp::PrintStyle::Prin1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    readForms(text);
    cad::ed::InputReader input;
    input.appendSource(std::make_unique<cad::ed::TextSource>(text, cad::ed::SourceKind::Script));
    bool strings = false;
    for (std::size_t answers = 0;; ++answers) {
        if (answers > size + 1)
            std::abort(); // every answer consumes input
        // Alternate the two ways a request cuts answers.
        strings = !strings;
        cad::ed::Answer answer =
            input.next(strings ? cad::ed::AnswerEnd::LineBreak : cad::ed::AnswerEnd::Blank);
        if (answer.kind == cad::ed::AnswerKind::End)
            break;
        if (answer.kind == cad::ed::AnswerKind::Lisp)
            readForms(answer.text);
    }
    return 0;
}
