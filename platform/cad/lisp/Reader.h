// The LISP reader: turns source text into forms, one top-level expression at a
// time, and tells where each one stands in the text (line, column, and the
// byte range, from which the host takes the expression's first line).
#pragma once

#include "platform/cad/lisp/Value.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cad::lisp {

/// A place in source text; lines and columns count from 1, columns in bytes.
struct SourcePosition {
    int line = 1;
    int column = 1;
};

/// The bytes [begin, end) of a form in its source text, and where it starts.
struct SourceSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    SourcePosition start;
};

enum class ReadStatus { Form, End, Error };

enum class ReadError {
    None,
    /// The text ended inside a list, a string, a block comment or after a
    /// quote: more input would complete it.
    UnexpectedEnd,
    ExtraRightParen,
    /// A quote directly before a closing parenthesis.
    QuoteWithoutForm,
    /// A dot outside a list, before its first item, or not followed by
    /// exactly one item and the closing parenthesis.
    MisplacedDot,
};

struct ReadResult {
    ReadStatus status = ReadStatus::End;
    Value form;
    /// The form's span, or for an error the place where it was found.
    SourceSpan span;
    ReadError error = ReadError::None;
    /// The user's message for an error: "malformed list on input",
    /// "malformed string on input", "extra right paren on input",
    /// "misplaced dot on input", "malformed comment on input".
    std::string message;
};

/// Reads the forms of one text. The text must outlive the reader.
///
/// Syntax: integers (32 bits; a longer run of digits reads as a real), reals
/// ("1.5", ".5", "5.", "1e3"), strings in double quotes with the escapes \n
/// \t \r \e \" \\ and \nnn (octal; any other escaped byte stands for itself),
/// symbols (any other run of bytes up to a blank, parenthesis, quote or
/// semicolon; upper-cased; "nil" in any case is nil), lists, dotted pairs
/// "(a . b)", 'x for (QUOTE X), comments from ";" to the end of the line and
/// between ";|" and "|;".
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    /// The next top-level form. After an extra right parenthesis the reader
    /// stands behind it and can go on; after any other error it stands at the
    /// end of the text.
    ReadResult next();

private:
    struct Frame;

    void skipBlanksAndComments();
    bool atEnd() const { return m_offset >= m_text.size(); }
    char peek() const { return m_text[m_offset]; }
    void advance();
    SourcePosition position() const { return {m_line, m_column}; }
    ReadResult fail(ReadError error, std::string message, SourcePosition where);
    bool readString(std::string& out);
    std::string_view readToken();

    std::string_view m_text;
    std::size_t m_offset = 0;
    int m_line = 1;
    int m_column = 1;
    bool m_openComment = false;
};

/// The first line of a form's source text: from its first byte up to the end
/// of that line or of the form, without trailing blanks or carriage return.
std::string firstLineOf(std::string_view text, const SourceSpan& span);

enum class InputState {
    /// Every form in the text is complete (an empty text counts too).
    Complete,
    /// The text stops inside a form; a host collecting typed lines waits for
    /// more before evaluating.
    Incomplete,
    /// The text has a syntax error that more input cannot repair.
    Malformed,
};

/// Whether the text holds only complete forms.
InputState inputState(std::string_view text);

/// Whether a text reads back as exactly one symbol of the same name in upper
/// case, as the name of a function or variable must.
bool isSymbolName(std::string_view name);

/// A number token as the reader reads it: an integer, a real, or nil when the
/// token is not a number.
Value parseNumber(std::string_view token);

} // namespace cad::lisp
