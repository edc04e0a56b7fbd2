// Value to chain and chain to value, both without recursion: a list nested
// deeper than the C++ stack converts like any other.
#include "platform/cad/lisp/ResbufConversion.h"

#include "platform/cad/lisp/Interpreter.h"
#include "platform/cad/lisp/SelectionSet.h"
#include "platform/cad/lisp/Symbol.h"
#include "platform/cad/rx/adsdef.h"

#include <limits>
#include <vector>

namespace cad::lisp {

namespace {

/// Appends buffers to a chain; owns the chain until `release`.
class ChainBuilder {
public:
    ChainBuilder() = default;
    // Frees a partly built chain when a conversion gives up early, so callers can simply return.
    ~ChainBuilder() { acutRelRb(m_head); }
    // A copy would release the same buffers twice, and its `m_tail` could point into the other
    // builder's `m_head`.
    ChainBuilder(const ChainBuilder&) = delete;
    ChainBuilder& operator=(const ChainBuilder&) = delete;

    /// A new buffer at the end, or null (and the builder failed).
    resbuf* add(int type) {
        // A failure is final: later calls add nothing, so callers may ignore single results and
        // ask `failed` at the end.
        if (m_failed)
            return nullptr;
        resbuf* rb = acutNewRb(type);
        if (!rb) {
            m_failed = true;
            return nullptr;
        }
        *m_tail = rb;
        // `m_tail` is the address of the link to fill next. It starts at `m_head`, so the first
        // buffer needs no special case.
        m_tail = &rb->rbnext;
        return rb;
    }
    bool addString(int type, const std::string& text) {
        resbuf* rb = add(type);
        if (!rb)
            return false;
        rb->resval.rstring = acutNewString(text.c_str());
        // If the string could not be allocated, the buffer is already linked and goes away with
        // the rest of the chain.
        m_failed = m_failed || !rb->resval.rstring;
        return !m_failed;
    }
    bool addName(int type, NamePair name) {
        resbuf* rb = add(type);
        if (!rb)
            return false;
        rb->resval.rlname[0] = static_cast<long>(name.first);
        rb->resval.rlname[1] = static_cast<long>(name.second);
        return true;
    }
    void fail() { m_failed = true; }
    bool failed() const { return m_failed; }
    resbuf* release() {
        // Gives up ownership, and returns null for a failed builder as well as for an empty one.
        // `m_tail` still points into the released chain, so nothing may be added afterwards.
        if (m_failed)
            return nullptr;
        resbuf* head = m_head;
        m_head = nullptr;
        return head;
    }

private:
    resbuf* m_head = nullptr;
    resbuf** m_tail = &m_head;
    bool m_failed = false;
};

// True for a proper list of two or three reals, which travels as one point buffer. (1.0 2.0)
// qualifies; (1 2) holds integers, (1.0 2.0 3.0 4.0) is too long, and (1.0 2.0 . 3.0) does not end
// in nil, so these go as ordinary lists or pairs.
bool isRealPoint(const Value& v) {
    std::size_t count = 0;
    const Value* cell = &v;
    for (; cell->isCons(); cell = &cell->cdr())
        if (cell->car().kind() != Kind::Real || ++count > 3)
            return false;
    return cell->isNil() && count >= 2;
}

// Adds one buffer for a value that is not a cons. Symbols other than T and the void value go out
// as strings, so FOO comes back from `fromResbufChain` as "FOO" and no longer as a symbol.
bool addAtom(ChainBuilder& chain, const Value& v) {
    switch (v.kind()) {
    case Kind::Nil:
        return chain.add(RTNIL) != nullptr;
    case Kind::Integer: {
        std::int32_t i = v.integer();
        // The smaller type is used when the value fits: 32767 goes as RTSHORT and 32768 as RTLONG.
        // `atomValue` turns both back into integers.
        if (i >= std::numeric_limits<short>::min() && i <= std::numeric_limits<short>::max()) {
            resbuf* rb = chain.add(RTSHORT);
            if (rb)
                rb->resval.rint = static_cast<short>(i);
            return rb != nullptr;
        }
        resbuf* rb = chain.add(RTLONG);
        if (rb)
            rb->resval.rlong = i;
        return rb != nullptr;
    }
    case Kind::Real: {
        resbuf* rb = chain.add(RTREAL);
        if (rb)
            rb->resval.rreal = v.real();
        return rb != nullptr;
    }
    case Kind::String:
        return chain.addString(RTSTR, v.string());
    case Kind::Symbol:
        if (v.isSymbol(Value::t().symbol()))
            return chain.add(RTT) != nullptr;
        // The void value is itself a symbol, so it must be recognised before the line below sends
        // it by name.
        if (v.isSameObject(Interpreter::voidValue()))
            return chain.add(RTVOID) != nullptr;
        return chain.addString(RTSTR, v.symbol().name());
    case Kind::EntityName:
        return chain.addName(RTENAME, v.name());
    case Kind::SelectionSet:
        return chain.addName(RTPICKS, v.selectionSet().name());
    case Kind::Subr:
    case Kind::ExternalFunction:
    case Kind::Cons:
        break;
    }
    // Built-ins and plug-in functions have no buffer type. Marking the builder failed keeps the
    // part built so far from being released as a result.
    chain.fail();
    return false;
}

// Appends the buffers of one value, using a stack of steps: Item converts a value, Rest goes on
// with the remainder of an open list, and Close ends a dotted pair. For (1 . 2) the chain is RTLB,
// RTSHORT 1, RTDOTE, RTSHORT 2, RTLE.
bool addValue(ChainBuilder& chain, const Value& value) {
    enum class Step { Item, Rest, Close };
    struct Work {
        const Value* value;
        Step step;
    };
    std::vector<Work> work{{&value, Step::Item}};
    while (!work.empty() && !chain.failed()) {
        Work item = work.back();
        work.pop_back();
        const Value* v = item.value;
        switch (item.step) {
        case Step::Item:
            if (!v->isCons()) {
                addAtom(chain, *v);
            } else if (isRealPoint(*v)) {
                // `isRealPoint` has limited the list to three reals, so the index below stays
                // inside `rpoint`.
                std::size_t n = listLength(*v);
                resbuf* rb = chain.add(n == 2 ? RTPOINT : RT3DPOINT);
                std::size_t i = 0;
                if (rb)
                    for (const Value& c : ListItems(*v))
                        rb->resval.rpoint[i++] = c.real();
            } else {
                chain.add(RTLB);
                work.push_back({&v->cdr(), Step::Rest});
                work.push_back({&v->car(), Step::Item});
            }
            break;
        case Step::Rest:
            if (v->isNil()) {
                chain.add(RTLE);
            } else if (v->isCons()) {
                // The remainder is not tested as a point itself: ("A" 1.0 2.0) gives RTLB, RTSTR,
                // RTREAL, RTREAL, RTLE.
                work.push_back({&v->cdr(), Step::Rest});
                work.push_back({&v->car(), Step::Item});
            } else {
                chain.add(RTDOTE);
                // Close is pushed first so that it runs after the tail. Its null value is not
                // read.
                work.push_back({nullptr, Step::Close});
                work.push_back({v, Step::Item});
            }
            break;
        case Step::Close:
            chain.add(RTLE);
            break;
        }
    }
    return !chain.failed();
}

// Separates group codes, from -4 up to just below RTNONE, from the result types that `atomValue`
// handles by name.
bool isGroupCode(int type) {
    return type > -5 && type < RTNONE;
}

Value pointList(const double* p, std::size_t n) {
    std::vector<Value> coordinates;
    for (std::size_t i = 0; i < n; ++i)
        coordinates.push_back(Value::real(p[i]));
    return makeList(std::move(coordinates));
}

NamePair nameOf(const resbuf& rb) {
    return {static_cast<std::int64_t>(rb.resval.rlname[0]),
            static_cast<std::int64_t>(rb.resval.rlname[1])};
}

// Builds the pair (code . value) that `addGroup` reads in the other direction. Without a value for
// the code's kind it returns nothing, and `fromResbufChain` then rejects the whole chain.
std::optional<Value> groupValue(const resbuf& rb) {
    Value code = Value::integer(rb.restype);
    switch (acutResbufKind(rb.restype)) {
    case ResbufKind::kString:
        if (!rb.resval.rstring)
            return std::nullopt;
        return Value::cons(code, Value::string(rb.resval.rstring));
    case ResbufKind::kReal:
        return Value::cons(code, Value::real(rb.resval.rreal));
    case ResbufKind::kPoint:
        // The cdr is a list, so the pair is the flat list (10 1.0 2.0 0.0) for code 10 and the
        // point 1, 2, 0.
        return Value::cons(code, pointList(rb.resval.rpoint, 3));
    case ResbufKind::kShort:
        return Value::cons(code, Value::integer(rb.resval.rint));
    case ResbufKind::kLong:
        return Value::cons(code, Value::integer(rb.resval.rlong));
    case ResbufKind::kEntityName:
        return Value::cons(code, Value::entityName(nameOf(rb)));
    case ResbufKind::kBinary:
    case ResbufKind::kNone:
        break;
    }
    return std::nullopt;
}

// Converts one buffer that is not a list marker; `fromResbufChain` handles RTLB, RTLE and RTDOTE
// before it calls this. RTNONE and RTNIL both give nil.
std::optional<Value> atomValue(const resbuf& rb, Interpreter* owner) {
    switch (rb.restype) {
    case RTNONE:
    case RTNIL:
        return Value();
    case RTT:
        return Value::t();
    case RTVOID:
        return Interpreter::voidValue();
    case RTSHORT:
        return Value::integer(rb.resval.rint);
    case RTLONG:
        return Value::integer(rb.resval.rlong);
    case RTREAL:
    case RTANG:
    case RTORINT:
        return Value::real(rb.resval.rreal);
    case RTSTR:
        // A string must not be built from a null pointer, so such a buffer makes the conversion
        // fail.
        if (!rb.resval.rstring)
            return std::nullopt;
        return Value::string(rb.resval.rstring);
    case RTENAME:
        return Value::entityName(nameOf(rb));
    case RTPICKS:
        // With an interpreter the set's name is handed to it; without one the value gets a new
        // handle of its own.
        if (owner)
            return owner->adoptSelectionSet(nameOf(rb));
        return Value::selectionSet(std::make_shared<const SelectionSetHandle>(nameOf(rb)));
    case RTPOINT:
        return pointList(rb.resval.rpoint, 2);
    case RT3DPOINT:
        return pointList(rb.resval.rpoint, 3);
    // Gives the same kind of pair as a group with code 0, for example (0 . "LINE").
    case RTDXF0:
        if (!rb.resval.rstring)
            return std::nullopt;
        return Value::cons(Value::integer(0), Value::string(rb.resval.rstring));
    default:
        if (isGroupCode(rb.restype))
            return groupValue(rb);
        return std::nullopt;
    }
}

// Adds one (code . value) item, where the code decides which kind of value is accepted. False
// makes `toDxfResbufChain` return null, and the builder then frees the earlier groups.
bool addGroup(ChainBuilder& chain, const Value& item) {
    if (!item.isCons() || item.car().kind() != Kind::Integer)
        return false;
    std::int32_t code = item.car().integer();
    const Value& v = item.cdr();
    if (code < std::numeric_limits<short>::min() || code > std::numeric_limits<short>::max() ||
        !isGroupCode(code))
        return false;
    switch (acutResbufKind(code)) {
    case ResbufKind::kString:
        return v.kind() == Kind::String && chain.addString(code, v.string());
    case ResbufKind::kReal: {
        // Integers are accepted for real codes too, so (40 . 5) stores 5.0. The integer codes
        // below do not accept a real in return.
        if (!v.isNumber())
            return false;
        resbuf* rb = chain.add(code);
        if (rb)
            rb->resval.rreal = v.number();
        return rb != nullptr;
    }
    case ResbufKind::kPoint: {
        // (10 x y [z]): the pair's cdr is the list of coordinates.
        std::size_t n = listLength(v);
        // `rpoint` has room for three coordinates, so the length is checked before anything is
        // written.
        if (n < 2 || n > 3 || !isProperList(v))
            return false;
        resbuf* rb = chain.add(code);
        if (!rb)
            return false;
        std::size_t i = 0;
        for (const Value& c : ListItems(v)) {
            // The buffer is already linked when a coordinate turns out not to be a number; it is
            // freed with the abandoned chain.
            if (!c.isNumber())
                return false;
            rb->resval.rpoint[i++] = c.number();
        }
        return true;
    }
    case ResbufKind::kShort: {
        // A value such as 40000 is refused under a short code, because the cast below would change
        // it.
        if (v.kind() != Kind::Integer || v.integer() < std::numeric_limits<short>::min() ||
            v.integer() > std::numeric_limits<short>::max())
            return false;
        resbuf* rb = chain.add(code);
        if (rb)
            rb->resval.rint = static_cast<short>(v.integer());
        return rb != nullptr;
    }
    case ResbufKind::kLong: {
        if (v.kind() != Kind::Integer)
            return false;
        resbuf* rb = chain.add(code);
        if (rb)
            rb->resval.rlong = v.integer();
        return rb != nullptr;
    }
    case ResbufKind::kEntityName:
        return v.kind() == Kind::EntityName && chain.addName(code, v.name());
    case ResbufKind::kBinary:
    case ResbufKind::kNone:
        break;
    }
    return false;
}

} // namespace

// Walks cars and cdrs looking for the two kinds that `addAtom` refuses. A caller can use it to
// tell a value that has no chain from a failed allocation, since `toResbufChain` returns null for
// both.
bool hasResbufForm(const Value& value) {
    std::vector<const Value*> pending{&value};
    while (!pending.empty()) {
        const Value* v = pending.back();
        pending.pop_back();
        if (v->kind() == Kind::Subr || v->kind() == Kind::ExternalFunction)
            return false;
        if (v->isCons()) {
            pending.push_back(&v->cdr());
            pending.push_back(&v->car());
        }
    }
    return true;
}

// Even nil adds a buffer, RTNIL, so a null result means failure. The caller owns the chain that is
// returned.
resbuf* toResbufChain(const Value& value) {
    ChainBuilder chain;
    return addValue(chain, value) ? chain.release() : nullptr;
}

// Puts the values side by side without a list around them: 1 and "a" give RTSHORT, RTSTR. No
// values at all give null, just as a failure does.
resbuf* toResbufChain(Arguments values) {
    ChainBuilder chain;
    for (const Value& v : values)
        if (!addValue(chain, v))
            return nullptr;
    return chain.release();
}

// One item that does not fit its code rejects the whole list. An empty list also gives null.
resbuf* toDxfResbufChain(const Value& list) {
    if (!isProperList(list))
        return nullptr;
    ChainBuilder chain;
    for (const Value& item : ListItems(list))
        if (!addGroup(chain, item))
            return nullptr;
    return chain.release();
}

// Rebuilds values with a stack of open lists, following the same dot rules as the reader. The
// chain is read and not freed. A misplaced marker or a buffer without a value gives nullopt, which
// differs from a valid nil.
std::optional<Value> fromResbufChain(const resbuf* chain, ChainShape shape, Interpreter* owner) {
    struct Frame {
        std::vector<Value> items;
        Value tail;
        enum class Dot { None, AfterDot, HaveTail } dot = Dot::None;
    };
    std::vector<Frame> stack;
    std::vector<Value> top;
    // Hands a finished value to the innermost open list, or to the top level when none is open. It
    // returns false for a second value after a dot.
    auto emit = [&](Value v) {
        if (stack.empty()) {
            top.push_back(std::move(v));
            return true;
        }
        Frame& f = stack.back();
        switch (f.dot) {
        case Frame::Dot::None:
            f.items.push_back(std::move(v));
            return true;
        case Frame::Dot::AfterDot:
            f.tail = std::move(v);
            f.dot = Frame::Dot::HaveTail;
            return true;
        case Frame::Dot::HaveTail:
            break;
        }
        return false;
    };
    for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
        switch (rb->restype) {
        case RTLB:
            stack.emplace_back();
            break;
        case RTLE: {
            if (stack.empty() || stack.back().dot == Frame::Dot::AfterDot)
                return std::nullopt;
            // The frame is taken off before `emit` runs, because the finished list belongs to the
            // frame below it.
            Frame f = std::move(stack.back());
            stack.pop_back();
            if (!emit(makeList(std::move(f.items), std::move(f.tail))))
                return std::nullopt;
            break;
        }
        case RTDOTE:
            // As in the source syntax, a dot needs an open list with at least one item and no
            // earlier dot.
            if (stack.empty() || stack.back().items.empty() || stack.back().dot != Frame::Dot::None)
                return std::nullopt;
            stack.back().dot = Frame::Dot::AfterDot;
            break;
        default: {
            std::optional<Value> v = atomValue(*rb, owner);
            if (!v || !emit(std::move(*v)))
                return std::nullopt;
        }
        }
    }
    // An RTLB without its RTLE is still open at the end of the chain.
    if (!stack.empty())
        return std::nullopt;
    // Single gives one value bare and an empty chain as nil. Two or more values still come back as
    // a list, so none is lost.
    if (shape == ChainShape::Single && top.size() <= 1)
        return top.empty() ? Value() : std::move(top.front());
    return makeList(std::move(top));
}

} // namespace cad::lisp
