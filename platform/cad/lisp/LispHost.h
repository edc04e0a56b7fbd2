// What the LISP needs from the CAD host that embeds it: the command line,
// system variables, commands, entities, selection sets, applications, the file
// search and input. The editor implements it; tests use a double.
#pragma once

#include "platform/cad/lisp/Value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cad::lisp {

enum class HostStatus {
    Ok,
    /// The host refused or failed and has said why where it reports errors.
    Failed,
    /// The user cancelled; the LISP expression ends with "Function cancelled".
    Cancelled,
};

using Point = std::array<double, 3>;

/// The arguments of `(ssget [mode] [point [point]] [filter])`.
struct SelectionRequest {
    /// "X", "L", "P", "W", "C" and the like; empty for an interactive
    /// selection or a selection at a single point.
    std::string mode;
    /// The points given, in order; a point written with two coordinates has
    /// z 0.
    std::vector<Point> points;
    /// The filter list as written, a list of dotted pairs such as
    /// ((0 . "TEXT")); nil when none was given. `toDxfResbufChain` turns it
    /// into the host's filter chain.
    Value filter;
};

/// Whether a string request accepts blanks (`(getstring T ...)`), otherwise a
/// blank ends the answer as Enter does.
enum class Blanks { End, Allowed };

enum class InputStatus {
    Normal,
    /// The user pressed Enter on an empty answer.
    None,
    Cancelled,
};

struct StringInput {
    InputStatus status = InputStatus::Cancelled;
    std::string text;
};

struct PointInput {
    InputStatus status = InputStatus::Cancelled;
    Point point{};
};

class LispHost {
public:
    virtual ~LispHost() = default;

    /// Output of `princ`, `prin1`, `print`, `terpri` and the LISP's error
    /// messages, for the command line. Messages begin with "\n".
    virtual void write(std::string_view text) = 0;

    /// The value of a system variable (integers, reals, strings or point
    /// lists), or nullopt when there is none of that name.
    virtual std::optional<Value> getVar(std::string_view name) = 0;
    /// Sets a system variable; Failed when it is unknown, read-only or the
    /// value does not fit.
    virtual HostStatus setVar(std::string_view name, const Value& value) = 0;

    /// `(command ...)`: the tokens go to the command line in order, as typed
    /// answers: strings as text ("" is Enter), numbers, point lists, entity
    /// names and selection sets at object prompts. No tokens at all cancels
    /// the active command.
    virtual HostStatus command(std::span<const Value> tokens) = 0;

    /// The last entity of the drawing that is not erased.
    virtual std::optional<NamePair> entLast() = 0;
    /// The entity after `after` (the first without one), in drawing order.
    virtual std::optional<NamePair> entNext(std::optional<NamePair> after) = 0;
    /// The entity of a handle (hexadecimal text), when it exists.
    virtual std::optional<NamePair> handEnt(std::string_view handle) = 0;
    /// The entity's list of (group . value) pairs, when the host has one.
    virtual std::optional<Value> entGet(NamePair entity) = 0;

    /// A new selection set, owned by the LISP from then on (it calls `ssFree`
    /// when no value holds it any more); nullopt when nothing was selected.
    virtual std::optional<NamePair> ssGet(const SelectionRequest& request) = 0;
    virtual std::optional<std::int64_t> ssLength(NamePair set) = 0;
    /// The entity at a position of a set, from 0; nullopt past the end.
    virtual std::optional<NamePair> ssName(NamePair set, std::int64_t index) = 0;
    virtual void ssFree(NamePair set) = 0;

    /// Loads or unloads an application module by name (the host's file search
    /// finds it); Failed when that did not happen, with the reason reported.
    virtual HostStatus arxLoad(std::string_view name) = 0;
    virtual HostStatus arxUnload(std::string_view name) = 0;

    /// The full path under which the host's file search finds a file, or
    /// nullopt. The LISP loads files only through this search.
    virtual std::optional<std::string> findFile(std::string_view name) = 0;
    /// The full path of a file of AutoLISP to load (`load`, the start-up
    /// file): found only in the folders the host trusts with code. nullopt
    /// when there is none; a file found only elsewhere is refused and the
    /// host has said so, naming it.
    virtual std::optional<std::string> findCodeFile(std::string_view name) = 0;

    virtual StringInput getString(std::string_view prompt, Blanks blanks) = 0;
    /// A point, with a rubber band from base when given.
    virtual PointInput getPoint(const std::optional<Point>& base, std::string_view prompt) = 0;
};

} // namespace cad::lisp
