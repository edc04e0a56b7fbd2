// The character set of the texts of a DXF file. Texts are UTF-8 inside the
// system; an R2000 file holds them in the code page its $DWGCODEPAGE names, with
// characters outside that code page written as \U+XXXX escapes.
#pragma once

#include <string>
#include <string_view>

namespace cad::dxf {

namespace detail {
struct CodePageTable;
}

class CodePage {
public:
    /// ANSI_1252, the code page of a drawing that names none.
    CodePage();

    /// The code page a $DWGCODEPAGE value names ("ANSI_1252", "ansi_1250",
    /// "UTF-8"...), compared without regard to case. Returns false and leaves
    /// `out` alone when the name is not a code page this system converts
    /// (the double-byte Asian pages among them).
    static bool fromName(std::string_view name, CodePage& out);
    static CodePage utf8();

    /// The $DWGCODEPAGE value that names this code page.
    std::string name() const;
    bool isUtf8() const { return m_table == nullptr; }

    /// True when `bytes` reads the same in every encoding and holds nothing to
    /// unescape: plain ASCII without "\U+" or "^". Such a text needs no
    /// conversion, which is the common case the reader keeps allocation-free.
    static bool isPlain(std::string_view bytes);

    /// Appends the UTF-8 form of `bytes`, which are in this code page, to `out`.
    /// Decodes \U+XXXX escapes (four hex digits; a malformed escape stays as it
    /// is) and the caret forms of control characters ("^J" a line feed, "^ " a
    /// caret). Invalid UTF-8 in a UTF-8 file is kept byte for byte.
    void decode(std::string_view bytes, std::string& out) const;

    /// Appends `utf8` in this code page to `out`: characters the code page lacks
    /// become \U+XXXX (characters beyond the basic plane too, as their surrogate
    /// pair, which is how DXF writers spell them); control characters become
    /// caret forms so a text never breaks its line; a caret that would read as
    /// a caret form is written "^ ". Invalid UTF-8 bytes are written as the
    /// code page byte of the same number when there is one, else as "?".
    void encode(std::string_view utf8, std::string& out) const;

private:
    explicit CodePage(const detail::CodePageTable* table) : m_table(table) {}

    const detail::CodePageTable* m_table; ///< null for UTF-8
};

} // namespace cad::dxf
