// A LISP value: nil, a 32-bit integer, a real, a string, a symbol, a cons cell,
// an entity name, a selection set, a built-in function or a function defined by
// a plug-in. Values are immutable and cheap to copy; cons cells, strings and
// handles are shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace cad::lisp {

class Symbol;
class Subr;
class ExternalFunction;
class SelectionSetHandle;
struct Cons;

enum class Kind : std::uint8_t {
    Nil,
    Integer,
    Real,
    String,
    Symbol,
    Cons,
    EntityName,
    SelectionSet,
    Subr,
    ExternalFunction,
};

/// The two words of a host name (an entity name or a selection-set name), as
/// the host's `ads_name` holds them. Their meaning is the host's.
struct NamePair {
    std::int64_t first;
    std::int64_t second;
    friend bool operator==(const NamePair&, const NamePair&) = default;
    friend auto operator<=>(const NamePair&, const NamePair&) = default;
};

class Value {
public:
    /// nil.
    Value() noexcept : m_imm{} {}

    static Value integer(std::int32_t value);
    static Value real(double value);
    static Value string(std::string text);
    static Value symbol(const Symbol& symbol);
    /// The symbol T.
    static Value t();
    /// nil for false, T for true.
    static Value boolean(bool value) { return value ? t() : Value(); }
    static Value cons(Value car, Value cdr);
    static Value entityName(NamePair name);
    static Value selectionSet(std::shared_ptr<const SelectionSetHandle> handle);
    static Value subr(std::shared_ptr<const Subr> subr);
    static Value externalFunction(std::shared_ptr<const ExternalFunction> function);

    Kind kind() const { return m_kind; }
    bool isNil() const { return m_kind == Kind::Nil; }
    bool isCons() const { return m_kind == Kind::Cons; }
    /// nil or a cons cell.
    bool isList() const { return m_kind == Kind::Nil || m_kind == Kind::Cons; }
    bool isNumber() const { return m_kind == Kind::Integer || m_kind == Kind::Real; }
    bool isSymbol(const Symbol& symbol) const {
        return m_kind == Kind::Symbol && m_imm.symbol == &symbol;
    }

    // Accessors assert the kind; callers test it first.
    std::int32_t integer() const;
    double real() const;
    /// An integer or a real as a double.
    double number() const;
    const std::string& string() const;
    const Symbol& symbol() const;
    const Value& car() const;
    const Value& cdr() const;
    /// The name of an entity name or of a selection set.
    NamePair name() const;
    const SelectionSetHandle& selectionSet() const;
    const Subr& subr() const;
    const ExternalFunction& externalFunction() const;

    /// Identity as `eq` sees it: numbers, symbols and names by value, strings,
    /// cons cells and functions by object.
    bool isSameObject(const Value& other) const;

private:
    friend struct Cons;
    template <class T>
    const T& heap() const {
        return *static_cast<const T*>(m_heap.get());
    }

    Kind m_kind = Kind::Nil;
    union Immediate {
        std::int32_t integer;
        double real;
        const Symbol* symbol;
        NamePair name;
    } m_imm;
    // The object of a string, cons cell, selection set or function.
    std::shared_ptr<const void> m_heap;
};

struct Cons {
    Cons(Value head, Value tail) : car(std::move(head)), cdr(std::move(tail)) {}
    // Frees long lists and deep nests without recursion, so that a list built
    // by a loop of a user's program cannot exhaust the stack when it dies.
    ~Cons();
    Cons(const Cons&) = delete;
    Cons& operator=(const Cons&) = delete;

    Value car;
    Value cdr;
};

/// The list of the items, ending in tail (nil for a proper list).
Value makeList(std::vector<Value> items, Value tail = {});

/// The items of a list, cell by cell; stops at the first cdr that is not a
/// cons cell (nil for a proper list, the tail of a dotted one).
class ListItems {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Value;
        using difference_type = std::ptrdiff_t;
        using pointer = const Value*;
        using reference = const Value&;

        Iterator() = default;
        explicit Iterator(const Value* cell) : m_cell(cell && cell->isCons() ? cell : nullptr) {}
        const Value& operator*() const { return m_cell->car(); }
        const Value* operator->() const { return &m_cell->car(); }
        Iterator& operator++() {
            const Value& next = m_cell->cdr();
            m_cell = next.isCons() ? &next : nullptr;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        const Value* m_cell = nullptr;
    };

    /// The list must outlive the range.
    explicit ListItems(const Value& list) : m_list(&list) {}
    Iterator begin() const { return Iterator(m_list); }
    Iterator end() const { return Iterator(); }

private:
    const Value* m_list;
};

/// The number of cons cells along the cdr chain.
std::size_t listLength(const Value& list);
/// Whether the cdr chain ends in nil.
bool isProperList(const Value& list);

} // namespace cad::lisp
