// What the editor asks for while it waits for an answer, told to an
// observer (the drawing window) so that the mouse can answer it: a point
// from a base point, an entity, objects, a keyword. The answers still come
// as lines of input, the same text a script would give, so every request
// stays one code path whichever way it is answered.
#pragma once

#include "platform/cad/ge/AcGePoint3d.h"

#include <optional>
#include <string>
#include <vector>

namespace cad::ed {

enum class RequestKind {
    /// The "Command: " prompt: the editor is idle.
    Command,
    Point,
    /// The other corner of a box from the base point.
    Corner,
    /// A distance or an angle; a point answers it (from the base point when
    /// there is one).
    Distance,
    Angle,
    /// Numbers and strings: only typed answers.
    Value,
    String,
    Keyword,
    /// One entity (ads_entsel).
    Entity,
    /// One entity inside block references (ads_nentsel, ads_nentselp).
    NestedEntity,
    /// The "Select objects: " loop (ads_ssget and the editing commands).
    Selection,
    /// ads_grread: any pointer click or key (and the pointer's moves when
    /// the request tracks them).
    Track,
};

/// What an ads_grread request hears besides clicks and keys.
enum class Tracking {
    /// Clicks, keys and typed lines only.
    ClicksAndKeys,
    /// The pointer's moves as well (ads_grread with tracking asked for).
    Moves,
};

/// One answer a window gives an ads_grread request without a typed line.
enum class TrackedKind {
    /// The pointer moved (point in world coordinates).
    Moved,
    /// A key was pressed over the drawing (key: its character code).
    Key,
    /// A line is waiting (typed, or a click given as its coordinates): the
    /// request reads it as any answer.
    Line,
};

struct TrackedInput {
    TrackedKind kind = TrackedKind::Line;
    AcGePoint3d point;
    int key = 0;
};

struct InputRequest {
    RequestKind kind = RequestKind::Command;
    /// The base point in the UCS (the rubber band's fixed end); none when
    /// the request has none.
    std::optional<AcGePoint3d> base;
    /// The keywords the request takes, spelled as listed (what a click on
    /// one answers).
    std::vector<std::string> keywords;
    /// For Track requests: whether the pointer's moves answer too.
    Tracking tracking = Tracking::ClicksAndKeys;
    /// A view box to draw (ZOOM Dynamic), of the view's proportions: this
    /// high about the pointer for a point, or for a corner about the base
    /// with the pointer on its border (its height then follows the pointer).
    std::optional<double> viewBox = std::nullopt;
};

/// How a temporary vector of ads_grdraw is drawn.
enum class VectorStyle { Solid, Dashed };

/// The editor calls this whenever the innermost request changes: a new one
/// starts, or one ends and the one around it (or none) is current again.
class InputRequestObserver {
public:
    virtual ~InputRequestObserver() = default;
    /// `now` is the current request; null when none is waiting (a command
    /// is working).
    virtual void requestChanged(const InputRequest* now) = 0;
    /// The pointer's place in world coordinates while it is over the
    /// drawing, for ads_grread's tracking; nullopt when it is elsewhere.
    virtual std::optional<AcGePoint3d> pointer() const { return std::nullopt; }
    /// Whether waitTracked waits for the pointer (a window does); without
    /// it ads_grread reads a line as at the terminal.
    virtual bool tracksPointer() const { return false; }
    /// For the current Track request: waits for the user's next move (when
    /// the request tracks them), key or line and tells which came first; a
    /// line stays queued for the request to read as any answer.
    virtual TrackedInput waitTracked() { return {}; }
    /// ads_grdraw: a vector (world) over the drawing until the next redraw;
    /// color an ACI number, or -1 for one that a second draw takes away.
    virtual void drawVector(const AcGePoint3d& from, const AcGePoint3d& to, int color,
                            VectorStyle style) {}
    /// ads_redraw: the vectors of drawVector go.
    virtual void clearVectors() {}
};

} // namespace cad::ed
