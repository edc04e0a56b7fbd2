// List functions, predicates, identity and equality, and the functions that
// evaluate or apply: eval, apply, mapcar, read, set, boundp, type.
#include "platform/cad/lisp/Builtins.h"

#include "platform/cad/lisp/ArgumentChecks.h"
#include "platform/cad/lisp/Interpreter.h"
#include "platform/cad/lisp/LispError.h"
#include "platform/cad/lisp/Printer.h"
#include "platform/cad/lisp/Reader.h"
#include "platform/cad/lisp/SelectionSet.h"
#include "platform/cad/lisp/Symbol.h"

#include <cmath>
#include <string>
#include <vector>

namespace cad::lisp::builtins {

namespace {

// Provides the functions that build, search, compare and apply lists. Arguments are checked first,
// and cells are then walked by pointer, so values are copied only where a result needs them.
// Functions that go through elements insist on a proper list, while NTH, LAST, MEMBER, ASSOC and
// MAPCAR accept a dotted tail and stop at it. MEMBER, ASSOC and EQUAL share valuesEqual, so they
// agree on what counts as equal. EVAL, APPLY and MAPCAR hand control back to the interpreter.
Value symbolValue(const char* name) {
    return Value::symbol(Symbol::intern(name));
}

// nil is its own car. The static nil gives the returned reference something lasting to point to,
// which the pointer walk in defineAccessor needs.
const Value& carOf(const Value& v) {
    static const Value nil;
    if (v.isNil())
        return nil;
    if (!v.isCons())
        throwBadArgumentType("consp", v);
    return v.car();
}

const Value& cdrOf(const Value& v) {
    static const Value nil;
    if (v.isNil())
        return nil;
    if (!v.isCons())
        throwBadArgumentType("consp", v);
    return v.cdr();
}

/// The elements of a proper list; "bad list" for a dotted one.
std::vector<Value> elements(const Value& list) {
    requireList(list);
    std::vector<Value> items;
    // The walk ends at the first value that is not a cons; for a proper list that is nil, for (1 2
    // . 3) it is 3.
    const Value* cell = &list;
    for (; cell->isCons(); cell = &cell->cdr())
        items.push_back(cell->car());
    if (!cell->isNil())
        throwError("bad list: " + printValue(list, PrintStyle::Prin1));
    return items;
}

// Integers without fuzz compare directly; other pairs compare as doubles, so 1 and 1.0 are equal
// even with a fuzz of 0. The limit is inclusive: 1.0 and 1.5 match with a fuzz of 0.5.
bool numbersNear(const Value& a, const Value& b, double fuzz) {
    if (a.kind() == Kind::Integer && b.kind() == Kind::Integer && fuzz == 0)
        return a.integer() == b.integer();
    return std::fabs(a.number() - b.number()) <= fuzz;
}

} // namespace

bool valuesEqual(const Value& a, const Value& b, double fuzz) {
    // An explicit stack, as for printing: structures built by programs may
    // nest deeper than the C++ stack allows.
    std::vector<std::pair<const Value*, const Value*>> pending{{&a, &b}};
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        // Numbers come before the kind test, because an integer may equal a real; further down,
        // differing kinds mean unequal.
        if (x->isNumber() && y->isNumber()) {
            if (!numbersNear(*x, *y, fuzz))
                return false;
            continue;
        }
        if (x->kind() != y->kind())
            return false;
        switch (x->kind()) {
        case Kind::String:
            if (x->string() != y->string())
                return false;
            break;
        case Kind::Cons:
            // The cdr goes in first so that the car is compared first. A flat list thus keeps the
            // stack small, since each car is settled before the next cell is opened.
            pending.push_back({&x->cdr(), &y->cdr()});
            pending.push_back({&x->car(), &y->car()});
            break;
        case Kind::SelectionSet:
            // Two set objects are equal when they carry the same name, even if they are separate
            // objects.
            if (x->selectionSet().name() != y->selectionSet().name())
                return false;
            break;
        default:
            // The remaining kinds, such as symbols, entity names and functions, are compared by
            // isSameObject.
            if (!x->isSameObject(*y))
                return false;
        }
    }
    return true;
}

namespace {

/// car/cdr compositions: the letters between "C" and "R", applied from the
/// right, as CADR is (car (cdr x)).
void defineAccessor(Interpreter& lisp, const std::string& letters) {
    // The letters are captured by value, because the function outlives this call. For CADR they
    // are "AD": the reverse walk takes the cdr first and then the car, so (1 2 3) gives 2. A nil
    // on the way stays nil to the end, while any other atom raises an error.
    lisp.defineSubr("C" + letters + "R", 1, 1, [letters](Interpreter&, Arguments args) {
        const Value* v = &args[0];
        for (auto it = letters.rbegin(); it != letters.rend(); ++it)
            v = *it == 'A' ? &carOf(*v) : &cdrOf(*v);
        return *v;
    });
}

// Builds every word of A and D with one to four letters: 2 + 4 + 8 + 16 = 30 accessors, from CAR
// to CDDDDR. In the loop, words holds only the current length and all collects every length.
void defineAccessors(Interpreter& lisp) {
    std::vector<std::string> words{"A", "D"};
    std::vector<std::string> all = words;
    for (int depth = 2; depth <= 4; ++depth) {
        std::vector<std::string> longer;
        for (const std::string& w : words) {
            longer.push_back("A" + w);
            longer.push_back("D" + w);
        }
        words = longer;
        all.insert(all.end(), words.begin(), words.end());
    }
    for (const std::string& letters : all)
        defineAccessor(lisp, letters);
}

// nil has no type name and gives nil, although LISTP accepts it as a list.
Value typeOf(const Value& v) {
    switch (v.kind()) {
    case Kind::Nil:
        return {};
    case Kind::Integer:
        return symbolValue("INT");
    case Kind::Real:
        return symbolValue("REAL");
    case Kind::String:
        return symbolValue("STR");
    case Kind::Symbol:
        return symbolValue("SYM");
    case Kind::Cons:
        return symbolValue("LIST");
    case Kind::EntityName:
        return symbolValue("ENAME");
    case Kind::SelectionSet:
        return symbolValue("PICKSET");
    case Kind::Subr:
        return symbolValue("SUBR");
    case Kind::ExternalFunction:
        return symbolValue("EXSUBR");
    }
    return {};
}

} // namespace

void registerListFunctions(Interpreter& lisp) {
    defineAccessors(lisp);

    lisp.defineSubr("LIST", 0, kAnyCount, [](Interpreter&, Arguments args) {
        return makeList(std::vector<Value>(args.begin(), args.end()));
    });
    lisp.defineSubr("CONS", 2, 2,
                    [](Interpreter&, Arguments args) { return Value::cons(args[0], args[1]); });
    lisp.defineSubr("NTH", 2, 2, [](Interpreter&, Arguments args) {
        std::int32_t n = requireInteger(args[0]);
        const Value* cell = &requireList(args[1]);
        // A negative index gives nil, but only after both arguments have passed their type checks.
        if (n < 0)
            return Value();
        for (; n > 0 && cell->isCons(); --n)
            cell = &cell->cdr();
        // Running off the end gives nil, and so does landing on a dotted tail: index 1 of (a . b)
        // is not b.
        return cell->isCons() ? cell->car() : Value();
    });
    lisp.defineSubr("LENGTH", 1, 1, [](Interpreter&, Arguments args) {
        return Value::integer(static_cast<std::int32_t>(elements(args[0]).size()));
    });
    lisp.defineSubr("LAST", 1, 1, [](Interpreter&, Arguments args) {
        const Value* cell = &requireList(args[0]);
        if (cell->isNil())
            return Value();
        // Stops at the last cons, not at the last cdr, so (1 2 . 3) gives 2. The nil test above
        // makes the first cdr() valid.
        while (cell->cdr().isCons())
            cell = &cell->cdr();
        return cell->car();
    });
    lisp.defineSubr("APPEND", 0, kAnyCount, [](Interpreter&, Arguments args) {
        if (args.empty())
            return Value();
        std::vector<Value> items;
        // All lists but the last are copied and must be proper. The last one becomes the tail of
        // the result, so it may be dotted.
        for (std::size_t i = 0; i + 1 < args.size(); ++i)
            for (Value& item : elements(args[i]))
                items.push_back(std::move(item));
        // The last list is shared rather than copied, which is safe because
        // cells never change.
        return makeList(std::move(items), requireList(args.back()));
    });
    lisp.defineSubr("REVERSE", 1, 1, [](Interpreter&, Arguments args) {
        Value result;
        // Each item is put in front of the result so far, so (1 2 3) grows as (1), (2 1), (3 2 1).
        for (Value& item : elements(args[0]))
            result = Value::cons(std::move(item), std::move(result));
        return result;
    });
    lisp.defineSubr("MEMBER", 2, 2, [](Interpreter&, Arguments args) {
        const Value* cell = &requireList(args[1]);
        // Returns the rest of the list from the match on, not the element: looking for 2 in (1 2.0
        // 3) gives (2.0 3).
        for (; cell->isCons(); cell = &cell->cdr())
            if (valuesEqual(args[0], cell->car(), 0))
                return *cell;
        return Value();
    });
    lisp.defineSubr("ASSOC", 2, 2, [](Interpreter&, Arguments args) {
        // Items that are not conses are skipped, so a nil or an atom in the list does no harm. The
        // whole pair is returned, key included.
        for (const Value& item : ListItems(requireList(args[1])))
            if (item.isCons() && valuesEqual(args[0], item.car(), 0))
                return item;
        return Value();
    });

    lisp.defineSubr("LISTP", 1, 1,
                    [](Interpreter&, Arguments args) { return Value::boolean(args[0].isList()); });
    lisp.defineSubr("ATOM", 1, 1,
                    [](Interpreter&, Arguments args) { return Value::boolean(!args[0].isCons()); });
    auto isNil = [](Interpreter&, Arguments args) { return Value::boolean(args[0].isNil()); };
    lisp.defineSubr("NOT", 1, 1, isNil);
    lisp.defineSubr("NULL", 1, 1, isNil);
    lisp.defineSubr("TYPE", 1, 1, [](Interpreter&, Arguments args) { return typeOf(args[0]); });
    lisp.defineSubr("EQ", 2, 2, [](Interpreter&, Arguments args) {
        return Value::boolean(args[0].isSameObject(args[1]));
    });
    lisp.defineSubr("EQUAL", 2, 3, [](Interpreter&, Arguments args) {
        double fuzz = args.size() == 3 ? requireNumber(args[2]) : 0.0;
        // The sign of the fuzz is dropped; a negative one would make even identical numbers
        // differ.
        return Value::boolean(valuesEqual(args[0], args[1], std::fabs(fuzz)));
    });
    lisp.defineSubr("BOUNDP", 1, 1, [](Interpreter& lisp, Arguments args) {
        // A symbol whose value is nil counts as unbound.
        return Value::boolean(!lisp.value(requireSymbol(args[0])).isNil());
    });
    lisp.defineSubr("SET", 2, 2, [](Interpreter& lisp, Arguments args) {
        const Symbol& symbol = requireSymbol(args[0]);
        // Refuses T just as SETQ does, so this function is no way round that rule.
        if (args[0].isSymbol(Value::t().symbol()))
            throwError("attempt to set a constant: T");
        lisp.setValue(symbol, args[1]);
        return args[1];
    });

    lisp.defineSubr("EVAL", 1, 1,
                    [](Interpreter& lisp, Arguments args) { return lisp.eval(args[0]); });
    lisp.defineSubr("APPLY", 2, 2, [](Interpreter& lisp, Arguments args) {
        std::vector<Value> items = elements(args[1]);
        return lisp.apply(args[0], items);
    });
    lisp.defineSubr("MAPCAR", 2, kAnyCount, [](Interpreter& lisp, Arguments args) {
        std::vector<const Value*> cells;
        for (std::size_t i = 1; i < args.size(); ++i)
            cells.push_back(&requireList(args[i]));
        std::vector<Value> results;
        // One argument buffer serves all rounds; its size is fixed by the number of lists, which
        // is at least one because MAPCAR requires two arguments.
        std::vector<Value> call(cells.size());
        for (;;) {
            for (std::size_t i = 0; i < cells.size(); ++i) {
                // The shortest list ends the work, and a partly filled round is dropped unapplied:
                // (1 2 3) and (10 20) give two calls. Since there is at least one list, this
                // return is also what ends the endless loop.
                if (!cells[i]->isCons())
                    return makeList(std::move(results));
                call[i] = cells[i]->car();
                cells[i] = &cells[i]->cdr();
            }
            results.push_back(lisp.apply(args[0], call));
        }
    });
    lisp.defineSubr("READ", 0, 1, [](Interpreter&, Arguments args) {
        if (args.empty())
            return Value();
        const std::string& text = requireString(args[0]);
        Reader reader(text);
        // Reads a single form; text after it is ignored. Only the Error status raises an error.
        ReadResult read = reader.next();
        if (read.status == ReadStatus::Error)
            throwError(read.message);
        return read.form;
    });
}

} // namespace cad::lisp::builtins
