// The reader and the printer: what each text reads as and prints back to,
// the positions of forms, syntax errors, and input completeness.
#include "platform/cad/lisp/Printer.h"
#include "platform/cad/lisp/Reader.h"

#include <gtest/gtest.h>

namespace {

using namespace cad::lisp;

// Checks text to value and back: a Reader turns text into forms, and printValue turns them into
// text again. This helper insists on exactly one form, since a second read must report the end,
// and the printing tests build their values with it. Two parameter tables hold the accepted
// spellings and the syntax errors with their positions. The remaining tests cover successive reads
// from one Reader, whose state after an error decides what the next call returns, and structures
// too deep for recursion.
Value readOne(std::string_view text) {
    Reader reader(text);
    ReadResult result = reader.next();
    EXPECT_EQ(result.status, ReadStatus::Form) << text << ": " << result.message;
    EXPECT_EQ(reader.next().status, ReadStatus::End) << text;
    return result.form;
}

// The printed text often differs from the source, as foo becomes FOO, so both are given.
struct RoundTrip {
    const char* text;
    const char* printed;
};

class LispReadPrintRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(LispReadPrintRoundTrip, ReadsAndPrintsInAutoLispForm) {
    const RoundTrip& c = GetParam();
    std::string printed = printValue(readOne(c.text), PrintStyle::Prin1);
    EXPECT_EQ(printed, c.printed) << c.text;
    // What prin1 writes reads back as a value that prints the same.
    EXPECT_EQ(printValue(readOne(printed), PrintStyle::Prin1), printed) << c.text;
}

// 2147483648 is one more than a 32-bit integer can hold, so it reads as a real and prints with six
// significant digits as 2.14748e+09. Text that is not a complete number, such as 1e or 1+, is a
// symbol. In strings \101 is octal for A, and an unknown escape such as \q loses its backslash. A
// dotted pair whose tail is a list prints as a plain list, so (1 . (2 3)) gives (1 2 3).
INSTANTIATE_TEST_SUITE_P(
    Table, LispReadPrintRoundTrip,
    testing::Values(
        RoundTrip{"42", "42"}, RoundTrip{"-7", "-7"}, RoundTrip{"+5", "5"},
        RoundTrip{"2147483647", "2147483647"}, RoundTrip{"-2147483648", "-2147483648"},
        RoundTrip{"2147483648", "2.14748e+09"}, RoundTrip{"1.5", "1.5"}, RoundTrip{".5", "0.5"},
        RoundTrip{"5.", "5.0"}, RoundTrip{"-.25", "-0.25"}, RoundTrip{"1e3", "1000.0"},
        RoundTrip{"1.23456789", "1.23457"}, RoundTrip{"1234567.0", "1.23457e+06"},
        RoundTrip{"1e-5", "1.0e-05"}, RoundTrip{"0.1", "0.1"}, RoundTrip{"foo", "FOO"},
        RoundTrip{"S::STARTUP", "S::STARTUP"}, RoundTrip{"c:brqldr", "C:BRQLDR"},
        RoundTrip{"1+", "1+"}, RoundTrip{"-", "-"}, RoundTrip{"1e", "1E"}, RoundTrip{"a.b", "A.B"},
        RoundTrip{"nil", "nil"}, RoundTrip{"NiL", "nil"}, RoundTrip{"t", "T"},
        RoundTrip{"()", "nil"}, RoundTrip{R"("a\"b\\c\n\t\r")", R"("a\"b\\c\n\t\r")"},
        RoundTrip{R"("\101\e")", R"("A\e")"}, RoundTrip{R"("\q")", R"("q")"},
        RoundTrip{R"("\001")", R"("\001")"}, RoundTrip{"(1 2 3)", "(1 2 3)"},
        RoundTrip{"(a . b)", "(A . B)"}, RoundTrip{"(1 2 . 3)", "(1 2 . 3)"},
        RoundTrip{"(1 . (2 3))", "(1 2 3)"}, RoundTrip{"(0 . \"TEXT\")", "(0 . \"TEXT\")"},
        RoundTrip{"'x", "(QUOTE X)"}, RoundTrip{"''x", "(QUOTE (QUOTE X))"},
        RoundTrip{"'(1 \"s\" (nil))", "(QUOTE (1 \"s\" (nil)))"},
        RoundTrip{"( a ; comment\n b )", "(A B)"}, RoundTrip{"(a ;| block\n |; b)", "(A B)"},
        RoundTrip{"(\"x\"\"y\"(z)w)", "(\"x\" \"y\" (Z) W)"},
        RoundTrip{"((a . 1) (b . 2.5))", "((A . 1) (B . 2.5))"}));

TEST(LispPrinter, PrincWritesStringsAsTheirBytes) {
    // In the raw literal \n is two characters, which the reader turns into one line break. Princ
    // writes that break itself, while Prin1 writes the escape again.
    Value v = readOne(R"(("a\nb" 1 "say \"hi\""))");
    EXPECT_EQ(printValue(v, PrintStyle::Princ), "(a\nb 1 say \"hi\")");
    EXPECT_EQ(printValue(v, PrintStyle::Prin1), R"(("a\nb" 1 "say \"hi\""))");
}

TEST(LispPrinter, PrintsHostNamesAndRealsOutsideTheReadableForms) {
    // An entity name prints its first number in hexadecimal and leaves out the second.
    EXPECT_EQ(printValue(Value::entityName({0x7ef0a2b8, 1}), PrintStyle::Prin1),
              "<Entity name: 7ef0a2b8>");
    // A real without a fraction gets .0, which keeps 3.0 apart from the integer 3. The same
    // happens before an exponent, so 1e20 gives 1.0e+20.
    EXPECT_EQ(formatReal(3.0), "3.0");
    EXPECT_EQ(formatReal(-0.5), "-0.5");
    EXPECT_EQ(formatReal(1.0 / 3.0), "0.333333");
    EXPECT_EQ(formatReal(1e20), "1.0e+20");
}

// Line and column count from 1 and give the start of the span reported with the error.
struct SyntaxError {
    const char* text;
    ReadError error;
    const char* message;
    int line;
    int column;
};

class LispSyntaxError : public testing::TestWithParam<SyntaxError> {};

TEST_P(LispSyntaxError, ReportsWhatAndWhere) {
    const SyntaxError& c = GetParam();
    Reader reader(c.text);
    ReadResult result = reader.next();
    ASSERT_EQ(result.status, ReadStatus::Error) << c.text;
    EXPECT_EQ(result.error, c.error) << c.text;
    EXPECT_EQ(result.message, c.message) << c.text;
    EXPECT_EQ(result.span.start.line, c.line) << c.text;
    EXPECT_EQ(result.span.start.column, c.column) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LispSyntaxError,
    testing::Values(
        SyntaxError{"(a b", ReadError::UnexpectedEnd, "malformed list on input", 1, 1},
        SyntaxError{"\n  (a\n (b", ReadError::UnexpectedEnd, "malformed list on input", 2, 3},
        SyntaxError{"  \"abc", ReadError::UnexpectedEnd, "malformed string on input", 1, 3},
        SyntaxError{"'", ReadError::UnexpectedEnd, "malformed list on input", 1, 1},
        SyntaxError{";| open", ReadError::UnexpectedEnd, "malformed comment on input", 1, 8},
        SyntaxError{")", ReadError::ExtraRightParen, "extra right paren on input", 1, 1},
        SyntaxError{"(. a)", ReadError::MisplacedDot, "misplaced dot on input", 1, 2},
        SyntaxError{"(a . b c)", ReadError::MisplacedDot, "misplaced dot on input", 1, 8},
        SyntaxError{"(a . )", ReadError::MisplacedDot, "misplaced dot on input", 1, 6},
        SyntaxError{"(a . b . c)", ReadError::MisplacedDot, "misplaced dot on input", 1, 8},
        SyntaxError{" . ", ReadError::MisplacedDot, "misplaced dot on input", 1, 2},
        SyntaxError{"(a ')", ReadError::QuoteWithoutForm, "malformed list on input", 1, 4}));

TEST(LispReader, GivesEachTopLevelFormItsPlaceAndFirstLine) {
    std::string text = "(a)\n  (defun c:foo ()\r\n   (princ))  'd\n";
    Reader reader(text);
    struct Expected {
        int line, column;
        const char* firstLine;
    };
    for (Expected e :
         {Expected{1, 1, "(a)"}, Expected{2, 3, "(defun c:foo ()"}, Expected{3, 14, "'d"}}) {
        ReadResult result = reader.next();
        ASSERT_EQ(result.status, ReadStatus::Form);
        EXPECT_EQ(result.span.start.line, e.line);
        EXPECT_EQ(result.span.start.column, e.column);
        EXPECT_EQ(firstLineOf(text, result.span), e.firstLine);
    }
    EXPECT_EQ(reader.next().status, ReadStatus::End);
}

TEST(LispReader, GoesOnAfterAnExtraRightParenButNotAfterOtherErrors) {
    Reader reader(") (a)");
    // An extra parenthesis is consumed on its own, so the following call reads the next form.
    EXPECT_EQ(reader.next().error, ReadError::ExtraRightParen);
    ReadResult next = reader.next();
    ASSERT_EQ(next.status, ReadStatus::Form);
    EXPECT_EQ(printValue(next.form, PrintStyle::Prin1), "(A)");

    // After any other error the reader is at the end, whatever the error
    // (an open block comment once answered its error for ever).
    for (const char* text : {"(a . b c) (d)", "(a) ;| open", "\"open (d)", "(a (b) (d)"}) {
        Reader broken(text);
        ReadResult first = broken.next();
        // One of the texts starts with a good form, and its error comes only with the second read.
        if (first.status == ReadStatus::Form)
            first = broken.next();
        EXPECT_EQ(first.status, ReadStatus::Error) << text;
        EXPECT_EQ(broken.next().status, ReadStatus::End) << text;
        EXPECT_EQ(broken.next().status, ReadStatus::End) << text;
    }
}

TEST(LispReader, TellsWhetherTypedInputIsComplete) {
    struct Case {
        const char* text;
        InputState state;
    };
    // Incomplete means that more typing could still finish the text. An extra parenthesis or a
    // misplaced dot cannot be mended that way, so those are Malformed even though (a)) begins with
    // a whole form.
    for (Case c : {Case{"", InputState::Complete}, Case{"(a) 'b", InputState::Complete},
                   Case{"(a", InputState::Incomplete}, Case{"(a) (b", InputState::Incomplete},
                   Case{"(princ \"a", InputState::Incomplete}, Case{"'", InputState::Incomplete},
                   Case{"(a))", InputState::Malformed}, Case{"(a . )", InputState::Malformed}})
        EXPECT_EQ(inputState(c.text), c.state) << c.text;
}

TEST(LispReader, ReadsPrintsAndFreesStructuresDeeperThanTheStack) {
    constexpr int kDepth = 100000;
    std::string text = std::string(kDepth, '(') + "x" + std::string(kDepth, ')');
    std::string printed;
    {
        // The block ends the life of the value inside the test, so freeing 100000 nested lists is
        // exercised along with reading and printing them.
        Value nested = readOne(text);
        printed = printValue(nested, PrintStyle::Prin1);
    }
    EXPECT_EQ(printed, std::string(kDepth, '(') + "X" + std::string(kDepth, ')'));

    // This list is long rather than deep, so the chain of following cells is what must not be read
    // or freed by recursion.
    std::string longList = "(";
    for (int i = 0; i < kDepth; ++i)
        longList += "1 ";
    longList += ")";
    EXPECT_EQ(listLength(readOne(longList)), static_cast<std::size_t>(kDepth));
}

} // namespace
