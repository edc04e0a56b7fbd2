// The script rules: blanks and line breaks end answers, empty answers are
// Enter, ^C cancels, parentheses make one AutoLISP answer across lines,
// comments and DLG lines.
#include "platform/cad/ed/InputReader.h"

#include <gtest/gtest.h>

namespace {

using namespace cad::ed;

// Feeds short scripts to an InputReader and compares the answers it cuts out of them, without an
// editor. The text becomes a script source, describe turns each answer into a tagged string, and
// all collects these strings up to the end, so a whole script is checked against one list. Tests
// that change the way an answer ends, or look at the source in between, call next themselves,
// because every call chooses its own ending.
InputReader reader(const std::string& text) {
    InputReader r;
    r.appendSource(std::make_unique<TextSource>(text, SourceKind::Script));
    return r;
}

std::string describe(const Answer& a) {
    switch (a.kind) {
    case AnswerKind::Text:
        return "T:" + a.text;
    case AnswerKind::Enter:
        return "<enter>";
    case AnswerKind::Cancel:
        return "<cancel>";
    case AnswerKind::Lisp:
        return "L:" + a.text;
    case AnswerKind::Dialog:
        return "D:" + a.text;
    case AnswerKind::End:
        return "<end>";
    default:
        return "?";
    }
}

// The end marker is stored before the loop stops, so an expected list must finish with "<end>".
// One ending rule applies to the whole script.
std::vector<std::string> all(InputReader& r, AnswerEnd end = AnswerEnd::Blank) {
    std::vector<std::string> out;
    while (true) {
        Answer a = r.next(end);
        out.push_back(describe(a));
        if (a.kind == AnswerKind::End)
            return out;
    }
}

TEST(InputReader, BlanksAndLineBreaksEndAnswers) {
    // The blank after 1,1 ends that answer, so the two line breaks that follow give two empty
    // answers. Between 5,5 and 2 the first blank ends the point and the second gives another
    // Enter.
    InputReader r = reader("LINE 0,0 1,1 \n\nCIRCLE 5,5  2\n");
    EXPECT_EQ(all(r), (std::vector<std::string>{"T:LINE", "T:0,0", "T:1,1", "<enter>", "<enter>",
                                                "T:CIRCLE", "T:5,5", "<enter>", "T:2", "<end>"}));
}

TEST(InputReader, StringAnswersWithBlanksRunToTheLineBreak) {
    InputReader r = reader("TEXT REV A\nnext");
    EXPECT_EQ(describe(r.next()), "T:TEXT");
    EXPECT_EQ(describe(r.next(AnswerEnd::LineBreak)), "T:REV A");
    EXPECT_EQ(describe(r.next()), "T:next");
}

TEST(InputReader, CancelLispCommentsAndDialogLines) {
    // The parenthesis inside the quoted string must not close the expression, and neither comment
    // may leave an empty answer behind. "!a" arrives as the Lisp answer "a".
    InputReader r = reader("; a comment line\n^C\n(setq a\n  \"x ) y\") ; trailing\n"
                           "!a\nDLG CLICK 1\n(princ)(princ)\n");
    EXPECT_EQ(all(r),
              (std::vector<std::string>{"<cancel>", "L:(setq a\n  \"x ) y\")", "L:a",
                                        "D:DLG CLICK 1", "L:(princ)", "L:(princ)", "<end>"}));
}

TEST(InputReader, SourcesRunInOrderAndPushedOnesFirst) {
    InputReader r;
    r.appendSource(std::make_unique<TextSource>("a b", SourceKind::Script));
    r.appendSource(std::make_unique<TextSource>("c", SourceKind::Terminal));
    EXPECT_EQ(describe(r.next()), "T:a");
    EXPECT_EQ(r.currentKind(), SourceKind::Script);
    r.pushSource(std::make_unique<TextSource>("inner", SourceKind::Script));
    // Pushed after the inner source, so it is read before it; the interrupted script then goes on
    // with "b".
    r.pushAnswers({Answer{AnswerKind::Text, "given"}});
    EXPECT_EQ(describe(r.next()), "T:given");
    EXPECT_EQ(describe(r.next()), "T:inner");
    EXPECT_EQ(describe(r.next()), "T:b");
    EXPECT_EQ(describe(r.next()), "T:c");
    EXPECT_EQ(r.currentKind(), SourceKind::Terminal);
    EXPECT_EQ(describe(r.next()), "<end>");
}

TEST(InputReader, UnbalancedLispAtTheEndIsHandedOverWhole) {
    InputReader r = reader("(setq a (+ 1");
    Answer a = r.next();
    EXPECT_EQ(a.kind, AnswerKind::Lisp);
    // The script has no final line break, yet the answer ends with one.
    EXPECT_EQ(a.text, "(setq a (+ 1\n");
    EXPECT_EQ(r.next().kind, AnswerKind::End);
}

TEST(InputReader, NextLineGivesTheRestOfTheLine) {
    InputReader r = reader("PLOT DLG SHOW\nDLG CLICK 1\n");
    EXPECT_EQ(describe(r.next()), "T:PLOT");
    EXPECT_EQ(r.nextLine(), "DLG SHOW");
    EXPECT_EQ(r.nextLine(), "DLG CLICK 1");
    EXPECT_EQ(r.nextLine(), std::nullopt);
}

} // namespace
