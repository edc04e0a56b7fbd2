// Interned LISP symbols. A symbol is a name and a dense number; the value it is
// bound to lives in an interpreter, so symbols are shared by every interpreter
// of the process and never die.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cad::lisp {

class Symbol {
public:
    /// The symbol with exactly this name, created on first use. The reader
    /// upper-cases names before interning, so "foo" and "FOO" typed by a user
    /// meet here as "FOO"; this call does not change the case itself.
    static const Symbol& intern(std::string_view name);
    /// As `intern`, after upper-casing the ASCII letters of the name.
    static const Symbol& internUpper(std::string_view name);
    /// The symbol of exactly this name if it exists, without creating it.
    static const Symbol* find(std::string_view name);
    /// The symbol with this id, or null for an id never given out.
    static const Symbol* fromId(std::uint32_t id);

    const std::string& name() const { return m_name; }
    /// A number unique to this symbol, small and dense, for indexing bindings.
    std::uint32_t id() const { return m_id; }

    Symbol(std::string name, std::uint32_t id) : m_name(std::move(name)), m_id(id) {}
    Symbol(const Symbol&) = delete;
    Symbol& operator=(const Symbol&) = delete;

private:
    std::string m_name;
    std::uint32_t m_id;
};

/// The ASCII upper-case form of a text; other bytes are kept as they are.
std::string upperAscii(std::string_view text);

} // namespace cad::lisp
