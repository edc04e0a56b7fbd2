// The reader keeps the lists it is building on an explicit stack rather than
// recursing, so that deeply nested input cannot exhaust the stack.
#include "platform/cad/lisp/Reader.h"

#include "platform/cad/lisp/Symbol.h"

#include <charconv>
#include <limits>

namespace cad::lisp {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A dot is no delimiter, so "1.5" and "a.b" stay whole tokens. A quote is one, so a'b reads as A
// followed by (QUOTE B).
bool isDelimiter(char c) {
    return isBlank(c) || c == '(' || c == ')' || c == '\'' || c == '"' || c == ';';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Interned on first use and kept, so quoted forms share one symbol and need no lookup each time.
const Symbol& quoteSymbol() {
    static const Symbol& symbol = Symbol::intern("QUOTE");
    return symbol;
}

} // namespace

// First checks the whole token by hand, then lets from_chars compute the value. Nil tells `next`
// to treat the token as a symbol: "1+" has a byte left over after its digits, and "-" has no digit
// at all. An empty token also gives nil, before `token.front()` is touched.
Value parseNumber(std::string_view token) {
    std::string_view body = token;
    if (!body.empty() && (body.front() == '+' || body.front() == '-'))
        body.remove_prefix(1);
    std::size_t i = 0;
    // Counts the digits on both sides of the point together, so ".5" and "5." pass while "." and
    // "+." do not.
    std::size_t digits = 0;
    while (i < body.size() && isDigit(body[i]))
        ++i, ++digits;
    bool real = false;
    if (i < body.size() && body[i] == '.') {
        real = true;
        ++i;
        while (i < body.size() && isDigit(body[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return {};
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        real = true;
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < body.size() && isDigit(body[i]))
            ++i, ++exponentDigits;
        // An exponent mark without digits makes the token no number, so "1e" and "1e+" become
        // symbols.
        if (exponentDigits == 0)
            return {};
    }
    if (i != body.size())
        return {};

    // from_chars takes no leading '+'; a minus sign it reads itself.
    std::string_view text = token.front() == '+' ? token.substr(1) : token;
    if (!real) {
        // Parsed in 64 bits so that a value just outside 32 bits is seen and not wrapped:
        // 2147483647 stays an integer, while 2147483648 falls through and becomes a real.
        std::int64_t wide = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), wide);
        if (error == std::errc() && end == text.data() + text.size() &&
            wide >= std::numeric_limits<std::int32_t>::min() &&
            wide <= std::numeric_limits<std::int32_t>::max())
            return Value::integer(static_cast<std::int32_t>(wide));
        // Too many digits for an integer: read as a real, as the user wrote a
        // number that only a real can hold.
    }
    double value = 0;
    // A copy is needed because a zero may be inserted: ".5" becomes "0.5", and "-.5" becomes
    // "-0.5" with the zero behind the sign.
    std::string copy(text);
    // A leading "." or a trailing "." are valid here but not for from_chars in
    // every form, so normalise them.
    if (copy.front() == '.' || (copy.size() > 1 && copy[0] == '-' && copy[1] == '.'))
        copy.insert(copy.begin() + (copy.front() == '-' ? 1 : 0), '0');
    auto [end, error] = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    if (error == std::errc::result_out_of_range)
        value = copy.find("e-") != std::string::npos || copy.find("E-") != std::string::npos
                    ? 0.0
                    : (copy.front() == '-' ? -std::numeric_limits<double>::infinity()
                                           : std::numeric_limits<double>::infinity());
    else if (error != std::errc())
        return {};
    return Value::real(value);
}

// One open construct in `next`. A List frame collects items until its parenthesis closes; a Quote
// frame holds nothing and waits for the one datum it wraps. `dot` moves from None to AfterDot at
// the dot and to HaveTail when the tail arrives; a list may close in the first and last of these
// states.
struct Reader::Frame {
    enum class Type { List, Quote };
    enum class Dot { None, AfterDot, HaveTail };
    Type type;
    SourcePosition start;
    std::vector<Value> items;
    Value tail;
    Dot dot = Dot::None;
};

// Consumes one byte. The other methods move through the text by calling this, which keeps line and
// column in step with the offset. The caller must have checked `atEnd` first.
void Reader::advance() {
    if (m_text[m_offset] == '\n') {
        ++m_line;
        m_column = 1;
    } else {
        ++m_column;
    }
    ++m_offset;
}

// An unclosed block comment cannot be reported from here, so it sets `m_openComment`, which `next`
// turns into an error.
void Reader::skipBlanksAndComments() {
    while (!atEnd()) {
        char c = peek();
        if (isBlank(c)) {
            advance();
        } else if (c == ';') {
            bool block = m_offset + 1 < m_text.size() && m_text[m_offset + 1] == '|';
            if (block) {
                // Both opening bytes are passed before the search for the end, so the bar in ";|;"
                // does not also count as the start of "|;" and that comment stays open. Block
                // comments do not nest: the first "|;" closes.
                advance();
                advance();
                while (!atEnd() && !(peek() == '|' && m_offset + 1 < m_text.size() &&
                                     m_text[m_offset + 1] == ';'))
                    advance();
                if (atEnd()) {
                    m_openComment = true;
                    return;
                }
                advance();
                advance();
            } else {
                // Stops before the newline, which the outer loop then consumes as a blank.
                while (!atEnd() && peek() != '\n')
                    advance();
            }
        } else {
            return;
        }
    }
}

ReadResult Reader::fail(ReadError error, std::string message, SourcePosition where) {
    ReadResult result;
    result.status = ReadStatus::Error;
    result.error = error;
    result.message = std::move(message);
    // The offset is stored before the rest of the text is skipped, so the span keeps the place
    // where reading stopped, while `where` may point further back, such as to the start of an open
    // list.
    result.span.begin = m_offset;
    result.span.end = m_offset;
    result.span.start = where;
    // Skipping the rest keeps the remains of a broken form from being read as new forms: after the
    // second dot in "(a . . b)", the "b)" would otherwise give a symbol and an extra parenthesis.
    // An extra right parenthesis is already consumed and leaves nothing broken behind it.
    if (error != ReadError::ExtraRightParen) {
        while (!atEnd())
            advance();
    }
    return result;
}

// Expects to stand on the opening quote and returns false when the text ends before the closing
// one, also directly after a backslash. A raw newline inside the string is kept as part of it.
bool Reader::readString(std::string& out) {
    advance(); // the opening quote
    while (!atEnd()) {
        char c = peek();
        advance();
        if (c == '"')
            return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (atEnd())
            return false;
        char e = peek();
        advance();
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'e':
            out += '\x1b';
            break;
        default:
            if (e >= '0' && e <= '7') {
                int code = e - '0';
                // Takes up to two more octal digits, so \0621 gives the byte 062, which is "2",
                // followed by a separate "1".
                for (int n = 1; n < 3 && !atEnd() && peek() >= '0' && peek() <= '7'; ++n) {
                    code = code * 8 + (peek() - '0');
                    advance();
                }
                // Three digits can reach 0777, or 511; the mask keeps the low eight bits, here
                // 255.
                out += static_cast<char>(code & 0xff);
            } else {
                out += e;
            }
        }
    }
    return false;
}

// `next` calls this after blanks, comments, parentheses and quotes have been dealt with, so the
// token has at least one byte and the reader moves on. The view points into the source text and
// copies nothing.
std::string_view Reader::readToken() {
    std::size_t begin = m_offset;
    while (!atEnd() && !isDelimiter(peek()))
        advance();
    return m_text.substr(begin, m_offset - begin);
}

// Each turn of the loop either opens a frame, marks a dot, or completes a datum that is handed to
// the innermost frame. The stack is local, so a form is finished or fails within one call, and
// nothing half-read carries over to the next.
ReadResult Reader::next() {
    std::vector<Frame> stack;
    std::size_t formBegin = 0;
    SourcePosition formStart;

    for (;;) {
        skipBlanksAndComments();
        if (m_openComment) {
            // Said once: the reader then stands at the end, and the next
            // call answers End.
            m_openComment = false;
            return fail(ReadError::UnexpectedEnd, "malformed comment on input", position());
        }
        if (atEnd()) {
            if (stack.empty())
                return {};
            // Reports the outermost open construct: for "(a (b" that is the first parenthesis, not
            // the second.
            return fail(ReadError::UnexpectedEnd, "malformed list on input", stack.front().start);
        }
        // With no frame open, this byte starts a top-level form. For 'x that is the quote, so the
        // span covers it too.
        if (stack.empty()) {
            formBegin = m_offset;
            formStart = position();
        }

        char c = peek();
        SourcePosition here = position();
        Value datum;
        if (c == '(') {
            advance();
            stack.push_back({Frame::Type::List, here, {}, {}, Frame::Dot::None});
            continue;
        }
        if (c == '\'') {
            advance();
            stack.push_back({Frame::Type::Quote, here, {}, {}, Frame::Dot::None});
            continue;
        }
        if (c == ')') {
            advance();
            if (stack.empty())
                return fail(ReadError::ExtraRightParen, "extra right paren on input", here);
            Frame& top = stack.back();
            // The innermost frame is a quote still waiting for its datum, as in "(a ')".
            if (top.type != Frame::Type::List)
                return fail(ReadError::QuoteWithoutForm, "malformed list on input", top.start);
            // A dot must have a tail before the list closes, so "(a . )" is refused.
            if (top.dot == Frame::Dot::AfterDot)
                return fail(ReadError::MisplacedDot, "misplaced dot on input", here);
            datum = makeList(std::move(top.items), std::move(top.tail));
            stack.pop_back();
        } else if (c == '"') {
            std::string text;
            if (!readString(text))
                return fail(ReadError::UnexpectedEnd, "malformed string on input", here);
            datum = Value::string(std::move(text));
        } else {
            std::string_view token = readToken();
            // A lone dot needs a list that has an item and no earlier dot. "(. a)", "(a . . b)"
            // and a dot after a quote fail here.
            if (token == ".") {
                if (stack.empty() || stack.back().type != Frame::Type::List ||
                    stack.back().items.empty() || stack.back().dot != Frame::Dot::None)
                    return fail(ReadError::MisplacedDot, "misplaced dot on input", here);
                stack.back().dot = Frame::Dot::AfterDot;
                continue;
            }
            datum = parseNumber(token);
            // Nil here means that the token is no number. The name NIL keeps that nil as its
            // value; any other name becomes an interned symbol.
            if (datum.isNil()) {
                std::string name = upperAscii(token);
                if (name != "NIL")
                    datum = Value::symbol(Symbol::intern(name));
            }
        }

        // A datum is complete: wrap it in the quotes before it, then give it
        // to the list it belongs to, or return it as the top-level form.
        while (!stack.empty() && stack.back().type == Frame::Type::Quote) {
            // For ''x the loop runs twice and builds (QUOTE X), then (QUOTE (QUOTE X)).
            datum = makeList({Value::symbol(quoteSymbol()), std::move(datum)});
            stack.pop_back();
        }
        if (stack.empty()) {
            ReadResult result;
            result.status = ReadStatus::Form;
            result.form = std::move(datum);
            result.span = {formBegin, m_offset, formStart};
            return result;
        }
        Frame& list = stack.back();
        // The datum is an item before the dot and the tail after it. A second datum after the dot,
        // such as c in "(a . b c)", is an error.
        switch (list.dot) {
        case Frame::Dot::None:
            list.items.push_back(std::move(datum));
            break;
        case Frame::Dot::AfterDot:
            list.tail = std::move(datum);
            list.dot = Frame::Dot::HaveTail;
            break;
        case Frame::Dot::HaveTail:
            return fail(ReadError::MisplacedDot, "misplaced dot on input", here);
        }
    }
}

// The span must come from this same text, because its offsets are applied directly and substr
// throws when the start lies past the end.
std::string firstLineOf(std::string_view text, const SourceSpan& span) {
    std::string_view form = text.substr(span.begin, span.end - span.begin);
    std::size_t newline = form.find('\n');
    if (newline != std::string_view::npos)
        form = form.substr(0, newline);
    while (!form.empty() && isBlank(form.back()))
        form.remove_suffix(1);
    return std::string(form);
}

// Reads the name with the real reader, so both follow the same rules. "12" gives an integer, "nil"
// gives nil, " foo" starts at byte 1, and "foo bar" ends at byte 3 of 7; all four are refused.
bool isSymbolName(std::string_view name) {
    if (name.empty())
        return false;
    Reader reader(name);
    ReadResult first = reader.next();
    return first.status == ReadStatus::Form && first.form.kind() == Kind::Symbol &&
           first.span.begin == 0 && first.span.end == name.size() &&
           first.form.symbol().name() == upperAscii(name);
}

// The first error decides: "(a" is Incomplete, while "a) (b" is Malformed although it also ends
// inside a list.
InputState inputState(std::string_view text) {
    Reader reader(text);
    for (;;) {
        ReadResult result = reader.next();
        switch (result.status) {
        case ReadStatus::End:
            return InputState::Complete;
        case ReadStatus::Form:
            continue;
        case ReadStatus::Error:
            return result.error == ReadError::UnexpectedEnd ? InputState::Incomplete
                                                            : InputState::Malformed;
        }
    }
}

} // namespace cad::lisp
