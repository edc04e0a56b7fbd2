// Conversions between LISP values and the host's result-buffer chains, as
// the ADS functions pass them: arguments to plug-in functions, their results,
// symbol values, and (group . value) lists such as selection filters.
#pragma once

#include "platform/cad/lisp/Subr.h"
#include "platform/cad/lisp/Value.h"

#include <optional>

struct resbuf;

namespace cad::lisp {

class Interpreter;

/// A value as a chain of its own (release with acutRelRb):
/// nil RTNIL, T RTT, the void value RTVOID, integers RTSHORT when they fit
/// in 16 bits and RTLONG otherwise, reals RTREAL, strings RTSTR, other
/// symbols RTSTR of their name, entity names RTENAME, selection sets
/// RTPICKS, lists of two or three reals RTPOINT or RT3DPOINT, other lists
/// RTLB items RTLE with RTDOTE before the tail of a dotted list.
/// Null for a value that holds a built-in or plug-in function (they have no
/// result-buffer form), or when memory runs out.
resbuf* toResbufChain(const Value& value);
/// The values one after another in one chain, as `ads_getargs` gives a
/// call's arguments; null for no values.
resbuf* toResbufChain(Arguments values);
/// Whether `toResbufChain` can convert the value.
bool hasResbufForm(const Value& value);

/// A list of (group . value) pairs, such as ((0 . "TEXT") (8 . "0")) or an
/// entity list with (10 1.0 2.0 0.0), as a chain with the group codes as
/// result types, the kind of each value checked against its group. Null when
/// an item is not such a pair or its value does not suit the group.
resbuf* toDxfResbufChain(const Value& list);

enum class ChainShape {
    /// The chain holds one value (an atom, or a list between RTLB and RTLE);
    /// a chain of several items is taken as the list of them.
    Single,
    /// The chain's items are the items of a list (`ads_retlist`).
    List,
};

/// The value of a chain: the inverse of `toResbufChain`, and group-coded
/// buffers become (group . value) pairs, points (group x y z). RTPICKS sets
/// are adopted by the interpreter when one is given (LISP owns them from
/// then on), else held without an owner. nullopt for unbalanced RTLB/RTLE, a
/// misplaced RTDOTE, a null string or an unknown type. A null chain is nil.
std::optional<Value> fromResbufChain(const resbuf* chain, ChainShape shape,
                                     Interpreter* owner = nullptr);

} // namespace cad::lisp
