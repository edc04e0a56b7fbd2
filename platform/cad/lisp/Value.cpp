// Construction, access and list helpers of LISP values.
#include "platform/cad/lisp/Value.h"

#include "platform/cad/lisp/Symbol.h"

#include <cassert>

namespace cad::lisp {

// Builds values, reads them back, compares them, and frees long cons chains without recursion. The
// kind tag says whether the payload sits in the inline union or behind the type-erased shared
// pointer. The factories set tag and payload together, and the accessors cast by the tag, so the
// two must agree. Lists are built from the back, because a cell is not changed once it is shared.
Value Value::integer(std::int32_t value) {
    Value v;
    v.m_kind = Kind::Integer;
    v.m_imm.integer = value;
    return v;
}

Value Value::real(double value) {
    Value v;
    v.m_kind = Kind::Real;
    v.m_imm.real = value;
    return v;
}

Value Value::string(std::string text) {
    Value v;
    v.m_kind = Kind::String;
    // The shared pointer remembers how to destroy a string even after its type is erased to const
    // void, so no destructor has to look at the kind.
    v.m_heap = std::make_shared<const std::string>(std::move(text));
    return v;
}

Value Value::symbol(const Symbol& symbol) {
    Value v;
    v.m_kind = Kind::Symbol;
    v.m_imm.symbol = &symbol;
    return v;
}

Value Value::t() {
    // Interned once, so later calls skip the symbol table and its lock.
    static const Symbol& symbolT = Symbol::intern("T");
    return symbol(symbolT);
}

Value Value::cons(Value car, Value cdr) {
    Value v;
    v.m_kind = Kind::Cons;
    v.m_heap = std::make_shared<const Cons>(std::move(car), std::move(cdr));
    return v;
}

Value Value::entityName(NamePair name) {
    Value v;
    v.m_kind = Kind::EntityName;
    v.m_imm.name = name;
    return v;
}

Value Value::selectionSet(std::shared_ptr<const SelectionSetHandle> handle) {
    assert(handle && "a selection set value needs its handle");
    Value v;
    v.m_kind = Kind::SelectionSet;
    v.m_heap = std::move(handle);
    return v;
}

Value Value::subr(std::shared_ptr<const Subr> subr) {
    assert(subr && "a subr value needs its function");
    Value v;
    v.m_kind = Kind::Subr;
    v.m_heap = std::move(subr);
    return v;
}

Value Value::externalFunction(std::shared_ptr<const ExternalFunction> function) {
    assert(function && "an external function value needs its definition");
    Value v;
    v.m_kind = Kind::ExternalFunction;
    v.m_heap = std::move(function);
    return v;
}

std::int32_t Value::integer() const {
    assert(m_kind == Kind::Integer && "integer() of a value that is not an integer");
    return m_imm.integer;
}

double Value::real() const {
    assert(m_kind == Kind::Real && "real() of a value that is not a real");
    return m_imm.real;
}

double Value::number() const {
    assert(isNumber() && "number() of a value that is not a number");
    return m_kind == Kind::Integer ? m_imm.integer : m_imm.real;
}

const std::string& Value::string() const {
    assert(m_kind == Kind::String && "string() of a value that is not a string");
    return heap<std::string>();
}

const Symbol& Value::symbol() const {
    assert(m_kind == Kind::Symbol && "symbol() of a value that is not a symbol");
    return *m_imm.symbol;
}

const Value& Value::car() const {
    assert(m_kind == Kind::Cons && "car() of a value that is not a cons cell");
    return heap<Cons>().car;
}

const Value& Value::cdr() const {
    assert(m_kind == Kind::Cons && "cdr() of a value that is not a cons cell");
    return heap<Cons>().cdr;
}

NamePair Value::name() const {
    assert(m_kind == Kind::EntityName && "name() of a value that is not an entity name");
    return m_imm.name;
}

const SelectionSetHandle& Value::selectionSet() const {
    assert(m_kind == Kind::SelectionSet && "selectionSet() of a value that is not one");
    return heap<SelectionSetHandle>();
}

const Subr& Value::subr() const {
    assert(m_kind == Kind::Subr && "subr() of a value that is not a subr");
    return heap<Subr>();
}

const ExternalFunction& Value::externalFunction() const {
    assert(m_kind == Kind::ExternalFunction && "externalFunction() of another kind");
    return heap<ExternalFunction>();
}

bool Value::isSameObject(const Value& other) const {
    // Kinds must match first, so the integer 1 and the real 1.0 are different objects.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Nil:
        return true;
    case Kind::Integer:
        return m_imm.integer == other.m_imm.integer;
    case Kind::Real:
        // Plain double comparison: 0.0 equals -0.0, and a NaN differs even from itself.
        return m_imm.real == other.m_imm.real;
    case Kind::Symbol:
        return m_imm.symbol == other.m_imm.symbol;
    case Kind::EntityName:
        return m_imm.name == other.m_imm.name;
    case Kind::String:
    case Kind::Cons:
    case Kind::SelectionSet:
    case Kind::Subr:
    case Kind::ExternalFunction:
        // Two strings with equal text differ here unless one value was copied from the other.
        return m_heap == other.m_heap;
    }
    return false;
}

Cons::~Cons() {
    // Cells owned only by this one are detached and freed in a loop; each is
    // emptied before it dies, so no destructor below this one recurses.
    std::vector<std::shared_ptr<const void>> pending;
    // A use count of 1 means this cell is the only owner. A cell with other owners stays in place,
    // and only its count drops later. The kind becomes Nil because a Cons tag over a moved-out
    // pointer would break the accessors.
    auto detach = [&pending](Value& v) {
        if (v.m_kind == Kind::Cons && v.m_heap.use_count() == 1) {
            pending.push_back(std::move(v.m_heap));
            v.m_kind = Kind::Nil;
        }
    };
    // For an unshared (1 2 3), the dying first cell queues the second; the loop takes that, queues
    // the third, and lets the second die with a nil cdr. Nested lists in the car go through the
    // same queue.
    detach(cdr);
    detach(car);
    while (!pending.empty()) {
        // Moved out of the vector first, since detach may push and reallocate it. The cell dies at
        // the end of this pass, after both halves are emptied.
        std::shared_ptr<const void> cell = std::move(pending.back());
        pending.pop_back();
        // Sole owner, so emptying the cell cannot be seen by anyone else.
        auto& owned = const_cast<Cons&>(*static_cast<const Cons*>(cell.get()));
        detach(owned.cdr);
        detach(owned.car);
    }
}

Value makeList(std::vector<Value> items, Value tail) {
    Value list = std::move(tail);
    // Items a and b with tail c give (b . c), then (a b . c). With no items the tail itself is
    // returned.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        list = Value::cons(std::move(*it), std::move(list));
    return list;
}

std::size_t listLength(const Value& list) {
    std::size_t count = 0;
    // The tail of a dotted list is not counted: (1 2 . 3) gives 2, and an atom or nil gives 0.
    for (const Value* cell = &list; cell->isCons(); cell = &cell->cdr())
        ++count;
    return count;
}

bool isProperList(const Value& list) {
    const Value* cell = &list;
    while (cell->isCons())
        cell = &cell->cdr();
    // nil itself counts as a proper list, while any other atom does not.
    return cell->isNil();
}

} // namespace cad::lisp
