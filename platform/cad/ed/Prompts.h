// The command line's requests: points, corners, distances, angles, reals,
// integers, strings and keywords, with the input options of `ads_initget`
// and the keyword rules of Keywords.h. Every request prints its prompt,
// reads an answer, and asks again after a message when the answer does not
// fit. Points are in the current UCS; angles in radians.
#pragma once

#include "platform/cad/ed/InputReader.h"
#include "platform/cad/ed/InputRequest.h"
#include "platform/cad/ed/Keywords.h"
#include "platform/cad/ed/SelectionSet.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/lisp/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cad::ed {

class Editor;

/// The `ads_initget` bits (RSG_... and the getstring bits that matter here).
enum InitFlag : int {
    kNoNull = 1,
    kNoZero = 2,
    kNoNegative = 4,
    kNoLimits = 8,
    kGetZ = 16,
    kDashed = 32,
    kTwoD = 64,
    /// Any text that is not valid input comes back as RTKWORD.
    kOther = 128,
};

/// Whether a string request takes blanks as part of the answer.
enum class StringBlanks { End, Allowed };

class Prompts {
public:
    explicit Prompts(Editor& editor) : m_editor(editor) {}

    /// Options and keywords for the next request only (any request, also
    /// one that fails, clears them). Returns RTNORM.
    int initget(int flags, std::string_view keywords);
    /// For the next point or corner request only: a window draws a view box
    /// of this height (ZOOM Dynamic; see InputRequest::viewBox).
    void showViewBox(double height) { m_viewBox = height; }

    /// A point; base (UCS) draws a rubber band and is where "@" input starts
    /// when given, otherwise LASTPOINT. Returns RTNORM, RTNONE (Enter),
    /// RTKWORD (a keyword; see lastInput), RTCAN. Accepts "x,y[,z]"
    /// (z from ELEVATION, 0), "@dx,dy[,dz]", "@d<angle", "d<angle",
    /// "*x,y[,z]" (world), and AutoLISP giving a point list. The point
    /// becomes LASTPOINT.
    int getPoint(const AcGePoint3d* base, std::string_view prompt, AcGePoint3d& result);
    /// The other corner of a box from base; as getPoint.
    int getCorner(const AcGePoint3d& base, std::string_view prompt, AcGePoint3d& result);
    /// A distance: a number in the drawing's units, or a point (the distance
    /// from base; without base a second point is asked). RTNONE on Enter.
    int getDist(const AcGePoint3d* base, std::string_view prompt, double& result);
    /// An angle in the drawing's angular units, returned in radians measured
    /// from ANGBASE counterclockwise; a point gives the angle from base (or
    /// a second point is asked).
    int getAngle(const AcGePoint3d* base, std::string_view prompt, double& result);
    /// As getAngle, measured from east whatever ANGBASE and ANGDIR say.
    int getOrient(const AcGePoint3d* base, std::string_view prompt, double& result);
    int getReal(std::string_view prompt, double& result);
    /// A 16-bit integer.
    int getInt(std::string_view prompt, int& result);
    /// A string of at most `limit` bytes (longer answers are cut). RTNORM
    /// also for an empty answer ("" comes back), as the host does.
    int getString(StringBlanks blanks, std::string_view prompt, std::string& result);
    /// One of the keywords of initget; RTNONE on Enter unless kNoNull.
    int getKword(std::string_view prompt, std::string& result);
    /// The keyword (spelled as listed) or, with kOther, the text of the last
    /// request that returned RTKWORD.
    int getInput(std::string& result) const;
    const std::string& lastInput() const { return m_lastInput; }

    /// One entity (ads_entsel): a point picks within the aperture, "L" is the
    /// last entity, AutoLISP may give an entity name. RTNORM, RTERROR when
    /// nothing was found (a message says so and the request is not
    /// repeated), RTCAN.
    int entSel(std::string_view prompt, AcDbObjectId& entity, AcGePoint3d& pickUcs);

    struct NestedPick {
        /// The innermost entity.
        AcDbObjectId entity;
        AcGePoint3d pickUcs;
        /// Block coordinates of the innermost entity to world.
        AcGeMatrix3d xform;
        /// The block references that hold it, innermost first.
        std::vector<AcDbObjectId> containers;
    };
    /// ads_nentselp: as entSel into block references. With usePoint the
    /// point in pick.pickUcs is taken without asking.
    int nentSelP(std::string_view prompt, bool usePoint, NestedPick& pick);
    /// What ads_grread reads: a move or a key a window gave, or (Line) an
    /// answer read as at the terminal.
    struct TrackedAnswer {
        TrackedKind kind = TrackedKind::Line;
        AcGePoint3d world;
        int key = 0;
        Answer answer;
    };
    /// Whether the pointer answers ads_grread now: a window that tracks it
    /// is there and the user gives the next answer (no script is read and
    /// nothing is typed ahead or handed over).
    bool pointerAnswers() const;
    /// ads_grread's wait: while the window is told that a click, a key (and
    /// with Tracking::Moves a move of the pointer) answers, the first of
    /// those or of the lines; without the pointer one raw answer.
    TrackedAnswer readTracked(Tracking tracking);
    /// Without a pointer (a script, the terminal) the pointer rests where
    /// the last answer left it: a tracking ads_grread reports that place
    /// once, then waits for the next answer as an untracked one does, so a
    /// program that tracks until a click does not loop for ever. True the
    /// first time after each answer (and each "Command:").
    bool takeRestingPointer();
    void answerRead() { m_restingPointerTaken = false; }

    /// Asks "Select objects: " until Enter: points pick, "W" and "C" ask two
    /// corners, "L" last, "P" previous, "ALL", "R" removes and "A" adds
    /// from then on, "U" undoes the last step, AutoLISP may give a
    /// selection set or an entity. Prints "\n<n> found" for each step.
    /// RTNORM with at least one entity (which also becomes the previous
    /// selection set), RTERROR when none, RTCAN.
    int selectObjects(SelectionSet& result, std::string_view prompt = "\nSelect objects: ");

    /// One raw answer, for requests the editor builds itself (object
    /// selection, DLG lines): echoes it, handles "^C"/end of input as
    /// cancel, evaluates AutoLISP and returns its value as text. Dialog
    /// lines are answered "no dialog is open" and skipped.
    Answer readAnswer(AnswerEnd end = AnswerEnd::Blank);

    /// Parses point text as getPoint does; nullopt when it is no point.
    std::optional<AcGePoint3d> parsePoint(std::string_view text, const AcGePoint3d* base) const;

private:
    enum class Kind { Point, Corner, Distance, Angle, Orient, Real, Int, String, Keyword };
    struct Request;
    static RequestKind requestKindOf(Kind kind);
    int run(Request& request);
    /// entSel for a request of the given kind (Entity or NestedEntity).
    int pickEntity(RequestKind kind, std::string_view prompt, AcDbObjectId& entity,
                   AcGePoint3d& pickUcs);
    /// The requests that answer a real (distance, angle, orientation, real).
    int runReal(Kind kind, const AcGePoint3d* base, std::string_view prompt, double& result);
    /// Runs "'NAME" as a transparent command; true when the answer was one
    /// (the request then asks again).
    bool runTransparent(const Answer& answer);

    Editor& m_editor;
    /// The value of the last AutoLISP answer, kept until the next one: a
    /// selection set made inside the expression ((ssget "X") typed at
    /// "Select objects:") lives as long as a value holds it.
    lisp::Value m_lispAnswer;
    int m_flags = 0;
    KeywordList m_keywords;
    std::optional<double> m_viewBox;
    std::string m_lastInput;
    bool m_lastWasKeyword = false;
    bool m_restingPointerTaken = false;
};

} // namespace cad::ed
