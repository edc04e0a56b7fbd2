// The command line's requests and the rules by which answers are taken.
#include "platform/cad/ed/Prompts.h"

#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/LispBridge.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/Ucs.h"
#include "platform/cad/ed/Units.h"
#include "platform/cad/lisp/Interpreter.h"
#include "platform/cad/rx/adsdef.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace cad::ed {

// Asks for typed values at the command line and turns the answer's text into points, numbers,
// strings or keywords. The value getters pack kind, prompt and base into a request, hand it to
// run, and copy the value out on RTNORM. run takes over the pending options, then repeats prompt,
// readAnswer and the parser for the kind until an answer fits, the user cancels or Enter ends it.
// readAnswer settles dialog lines and AutoLISP before run sees an answer. Options, last keyword
// and view box are members that pass from call to call, so initget has to come just before the
// request it is for.
struct Prompts::Request {
    Kind kind = Kind::Point;
    std::string_view prompt;
    const AcGePoint3d* base = nullptr;
    StringBlanks blanks = StringBlanks::End;
    AcGePoint3d point;
    double real = 0;
    int integer = 0;
    std::string text;
};

namespace {

// The whole text must be a number: "12abc" leaves a rest after strtod and gives nullopt.
std::optional<double> parsePlainNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // strtod needs a terminated string, which a string_view does not promise.
    std::string copy(text);
    char* end = nullptr;
    double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(v))
        return std::nullopt;
    // strtod also reads hexadecimal, so letters other than the exponent's are refused: "1e3" gives
    // 1000, "0x10" gives nothing. "inf" and "nan" have already failed the isfinite test.
    for (char c : copy)
        if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E')
            return std::nullopt;
    return v;
}

// Decimal digits only, used up to the end: "12" passes, "12.5" stops at the point and fails. Text
// too large for a long comes back clamped by strtol, which is still outside the 16-bit range that
// run checks.
std::optional<long> parseInteger(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::string copy(text);
    char* end = nullptr;
    long v = std::strtol(copy.c_str(), &end, 10);
    if (end != copy.c_str() + copy.size())
        return std::nullopt;
    return v;
}

// The length counts z as well: from (0,0,0) to (2,3,6) it is 7.
double distanceXY(const AcGePoint3d& a, const AcGePoint3d& b) {
    return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
}

} // namespace

// Translates the private kinds into those an observer of the request is told. Orient shares Angle,
// and Real and Int share Value, so an observer cannot tell these apart by kind.
RequestKind Prompts::requestKindOf(Kind kind) {
    switch (kind) {
    case Kind::Point:
        return RequestKind::Point;
    case Kind::Corner:
        return RequestKind::Corner;
    case Kind::Distance:
        return RequestKind::Distance;
    case Kind::Angle:
    case Kind::Orient:
        return RequestKind::Angle;
    case Kind::Real:
    case Kind::Int:
        return RequestKind::Value;
    case Kind::String:
        return RequestKind::String;
    case Kind::Keyword:
        return RequestKind::Keyword;
    }
    return RequestKind::Value;
}

// The apostrophe needs at least one character after it; a lone "'" is left to the request as
// ordinary text.
bool Prompts::runTransparent(const Answer& answer) {
    if (answer.kind != AnswerKind::Text || answer.text.size() < 2 || answer.text.front() != '\'')
        return false;
    // The request's options belong to the request, not to the command that
    // interrupts it.
    int flags = m_flags;
    KeywordList keywords = m_keywords;
    m_editor.runCommand(std::string_view(answer.text).substr(1));
    // Options the command left pending are overwritten here, so they cannot leak into a later
    // request.
    m_flags = flags;
    m_keywords = std::move(keywords);
    return true;
}

// Replaces flags and keywords together instead of adding to them; a second call before the request
// discards the first.
int Prompts::initget(int flags, std::string_view keywords) {
    m_flags = flags;
    m_keywords = KeywordList(keywords);
    return RTNORM;
}

// result stays untouched unless the last request ended with a keyword or, under kOther, with free
// text.
int Prompts::getInput(std::string& result) const {
    if (!m_lastWasKeyword)
        return RTERROR;
    result = m_lastInput;
    return RTNORM;
}

// Loops until there is something for the caller: dialog lines and quiet AutoLISP results are used
// up here. Callers must be ready for kinds other than Text, such as an entity given by an
// expression.
Answer Prompts::readAnswer(AnswerEnd end) {
    while (true) {
        Answer answer = m_editor.readInput(end);
        // Every line read counts as a new answer, which lets takeRestingPointer succeed once more.
        answerRead();
        switch (answer.kind) {
        case AnswerKind::Dialog:
            if (answer.echo == Echo::Answers)
                m_editor.echo(answer.text);
            m_editor.handleDialogLine(answer.text);
            continue;
        case AnswerKind::Lisp: {
            if (answer.echo == Echo::Answers)
                m_editor.echo(answer.text);
            lisp::Interpreter& lisp = m_editor.lisp();
            // The running expression may itself have asked this request, and the interpreter is
            // not entered a second time. The typed expression is dropped and an empty text goes
            // back in its place.
            if (lisp.isEvaluating()) {
                m_editor.write("\nCan't reenter AutoLISP.");
                answer.kind = AnswerKind::Text;
                answer.text.clear();
                return answer;
            }
            lisp::EvalResult result = lisp.evaluate(answer.text);
            if (result.status == lisp::EvalStatus::Cancelled) {
                answer.kind = AnswerKind::Cancel;
                return answer;
            }
            Answer converted;
            converted.source = answer.source;
            // The expression was echoed above if it had to be, so its value is not echoed as a
            // second answer.
            converted.echo = Echo::None;
            bool quiet = false;
            if (result.status == lisp::EvalStatus::Ok &&
                LispBridge::toAnswer(result.value, converted, quiet)) {
                m_lispAnswer = result.value;
                return converted;
            }
            // A quiet result is no answer at all; reading goes on inside this loop, so the caller
            // does not print its prompt again.
            if (quiet)
                continue;
            // nil and values without an answer form: an answer no request
            // takes, so the request says why and asks again.
            converted.kind = AnswerKind::Text;
            converted.text = "nil";
            return converted;
        }
        case AnswerKind::Text:
            if (answer.echo == Echo::Answers)
                m_editor.echo(answer.text);
            return answer;
        case AnswerKind::Cancel:
            if (answer.echo == Echo::Answers)
                m_editor.echo("*Cancel*");
            return answer;
        case AnswerKind::Enter:
            if (answer.echo == Echo::Answers)
                m_editor.echo("");
            return answer;
        default:
            return answer;
        }
    }
}

// Takes the prefixes off in a fixed order, "*" before "@", then reads either distance<angle or
// comma-separated coordinates. LASTPOINT is read but not changed; setting it is left to the
// callers.
std::optional<AcGePoint3d> Prompts::parsePoint(std::string_view text,
                                               const AcGePoint3d* base) const {
    if (text.empty())
        return std::nullopt;
    const SysVars& vars = m_editor.m_sysvars;
    bool world = false;
    bool relative = false;
    if (text.front() == '*') {
        world = true;
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '@') {
        relative = true;
        text.remove_prefix(1);
    }
    AcGePoint3d from(0, 0, 0);
    // The given base goes before LASTPOINT, and the origin remains when neither supplies a point.
    if (relative) {
        if (base)
            from = *base;
        else if (auto last = vars.get("LASTPOINT"))
            if (const AcGePoint3d* p = std::get_if<AcGePoint3d>(&*last))
                from = *p;
        // A bare "@" means the starting point itself.
        if (text.empty())
            return from;
    }
    AcGePoint3d result;
    std::size_t angleMark = text.find('<');
    if (angleMark != std::string_view::npos) {
        auto distance = parseDistance(text.substr(0, angleMark));
        auto angle =
            parseAngle(text.substr(angleMark + 1), static_cast<int>(vars.getInt("AUNITS", 0)));
        if (!distance || !angle)
            return std::nullopt;
        // The typed angle is in the display's convention: from ANGBASE, in
        // the ANGDIR sense.
        double a =
            vars.getReal("ANGBASE", 0.0) + (vars.getInt("ANGDIR", 0) == 1 ? -*angle : *angle);
        // With ANGBASE 0 and angles in degrees, "@10<90" from (1,2,0) gives (1,12,0); with ANGDIR
        // 1 the angle is negated and the result is (1,-8,0).
        result =
            AcGePoint3d(from.x + *distance * std::cos(a), from.y + *distance * std::sin(a), from.z);
    } else {
        std::vector<double> coords;
        std::size_t start = 0;
        while (true) {
            std::size_t comma = text.find(',', start);
            auto value = parseDistance(text.substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
            if (!value)
                return std::nullopt;
            coords.push_back(*value);
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
        // One value or more than three make no point, so "5" and "1,2,3,4" both fail.
        if (coords.size() < 2 || coords.size() > 3)
            return std::nullopt;
        // Without a typed z an offset keeps the starting height and an absolute point takes
        // ELEVATION: "@3,4" from (1,1,2) gives (4,5,2), while "3,4" with ELEVATION 2 gives
        // (3,4,2).
        double z =
            coords.size() == 3 ? coords[2] : (relative ? 0.0 : vars.getReal("ELEVATION", 0.0));
        result = relative ? AcGePoint3d(from.x + coords[0], from.y + coords[1], from.z + z)
                          : AcGePoint3d(coords[0], coords[1], z);
    }
    // An absolute "*" point was typed in world coordinates, and the callers work in the UCS.
    if (world && !relative)
        result = m_editor.ucs().fromWorld(result);
    return result;
}

// On RTNORM the field that belongs to the kind is filled in. The function can be entered again
// through secondPoint while it waits, so the options and the request live in locals rather than
// members.
int Prompts::run(Request& request) {
    // Taken before anything is read, so the options serve one request however it ends, and the
    // inner request of secondPoint does not inherit kNoNull or the keywords.
    const int flags = m_flags;
    const KeywordList keywords = std::move(m_keywords);
    m_flags = 0;
    // Moving from the list does not by itself promise that it is empty.
    m_keywords = KeywordList();
    m_lastWasKeyword = false;
    SysVars& vars = m_editor.m_sysvars;

    // Where a request reads a value, this is tried after the parsers: under kOther it accepts all
    // text and would swallow valid numbers and points. It follows that a valid value wins over a
    // keyword of the same spelling.
    auto keyword = [&](const std::string& text) -> bool {
        if (auto k = keywords.match(text)) {
            m_lastInput = *k;
            m_lastWasKeyword = true;
            return true;
        }
        if (flags & kOther) {
            m_lastInput = text;
            m_lastWasKeyword = true;
            return true;
        }
        return false;
    };
    // Prints the reason itself, so callers simply ask again on false. With kNoNegative alone zero
    // still passes; with kNoZero as well only values above zero do.
    auto numberOk = [&](double v) -> bool {
        bool zeroBad = (flags & kNoZero) && v == 0.0;
        bool negBad = (flags & kNoNegative) && v < 0.0;
        if (!zeroBad && !negBad)
            return true;
        if ((flags & kNoZero) && (flags & kNoNegative))
            m_editor.write("\nValue must be positive and nonzero.");
        else if (zeroBad)
            m_editor.write("\nValue must be nonzero.");
        else
            m_editor.write("\nValue must be positive.");
        return false;
    };
    // A second point for distances and angles typed as points without base.
    auto secondPoint = [&](const AcGePoint3d& first, AcGePoint3d& second) -> int {
        Request inner;
        inner.kind = Kind::Point;
        inner.prompt = "\nSecond point: ";
        // The inner request holds the address of first, which must therefore outlive the call. It
        // makes "@3,4" as the second point count from the first one.
        inner.base = &first;
        int rc = run(inner);
        second = inner.point;
        return rc;
    };
    // Points are in the UCS, and so is the angle between them.
    auto angleOfPoints = [](const AcGePoint3d& a, const AcGePoint3d& b) {
        // z plays no part, and a pair of equal points gives 0.
        return std::atan2(b.y - a.y, b.x - a.x);
    };

    InputRequest told{requestKindOf(request.kind), std::nullopt, keywords.spellings()};
    if (request.base)
        told.base = *request.base;
    // The exchange clears the member, so the box is shown for one request even if that request
    // fails.
    told.viewBox = std::exchange(m_viewBox, std::nullopt);
    // Lives until run returns by whichever path, so asking again stays within the same announced
    // request.
    Editor::RequestScope waiting(m_editor, std::move(told));
    while (true) {
        m_editor.write(request.prompt);
        // A string that allows blanks reads on to the line break. For the others a blank ends the
        // answer, so "1,2 3,4" answers two requests.
        AnswerEnd end = request.kind == Kind::String && request.blanks == StringBlanks::Allowed
                            ? AnswerEnd::LineBreak
                            : AnswerEnd::Blank;
        Answer answer = readAnswer(end);
        if (answer.kind == AnswerKind::End || answer.kind == AnswerKind::Cancel) {
            m_editor.markCommand(CommandOutcome::Cancelled);
            return RTCAN;
        }
        if (answer.kind == AnswerKind::Enter) {
            // Comes before the kNoNull test: for a string Enter is a valid empty answer, and that
            // bit has no effect.
            if (request.kind == Kind::String) {
                request.text.clear();
                return RTNORM;
            }
            if (flags & kNoNull)
                continue;
            return RTNONE;
        }
        // AutoLISP can give an entity or a selection set, which none of these kinds can use.
        if (answer.kind != AnswerKind::Text) {
            m_editor.write("\nInvalid input.");
            continue;
        }
        // In a string a leading apostrophe may belong to the text, so strings are exempt.
        // Elsewhere "'ZOOM" runs the command and the loop prints the prompt again.
        if (request.kind != Kind::String && runTransparent(answer))
            continue;
        const std::string& text = answer.text;
        switch (request.kind) {
        case Kind::String:
            request.text = text;
            return RTNORM;
        case Kind::Keyword:
            if (keyword(text)) {
                request.text = m_lastInput;
                // The keyword travels in request.text with RTNORM, so the mark is taken back and
                // getInput answers RTERROR after getKword.
                m_lastWasKeyword = false;
                return RTNORM;
            }
            m_editor.write("\nInvalid option keyword.");
            continue;
        case Kind::Point:
        case Kind::Corner:
            if (auto p = parsePoint(text, request.base)) {
                request.point = *p;
                // Kept in UCS coordinates; the next "@" without a base starts from here.
                vars.set("LASTPOINT", VarValue(*p));
                return RTNORM;
            }
            if (keyword(text))
                return RTKWORD;
            m_editor.write(keywords.empty() ? "\nInvalid point."
                                            : "\nPoint or option keyword required.");
            continue;
        case Kind::Distance:
            // A number goes first, and other text may still be a point: "3,4" from base (0,0,0)
            // with ELEVATION 0 gives the distance 5.
            if (auto d = parseDistance(text)) {
                if (!numberOk(*d))
                    continue;
                request.real = *d;
                return RTNORM;
            }
            if (auto p = parsePoint(text, request.base)) {
                AcGePoint3d first = *p, second;
                if (request.base) {
                    first = *request.base;
                    second = *p;
                } else {
                    int rc = secondPoint(first, second);
                    // Enter at the second point becomes RTERROR, because RTNONE would tell the
                    // caller that the first question was left empty.
                    if (rc != RTNORM)
                        return rc == RTNONE ? RTERROR : rc;
                }
                double d = distanceXY(first, second);
                // A distance refused here starts over from the first prompt, even if two points
                // were asked.
                if (!numberOk(d))
                    continue;
                request.real = d;
                return RTNORM;
            }
            if (keyword(text))
                return RTKWORD;
            m_editor.write("\nRequires numeric distance or second point.");
            continue;
        case Kind::Angle:
        case Kind::Orient: {
            double base = request.kind == Kind::Angle ? 0.0 : vars.getReal("ANGBASE", 0.0);
            bool clockwise = vars.getInt("ANGDIR", 0) == 1;
            if (auto a = parseAngle(text, static_cast<int>(vars.getInt("AUNITS", 0)))) {
                // Typed in the display convention (from ANGBASE, ANGDIR
                // sense); getangle answers from ANGBASE counterclockwise,
                // getorient from east.
                double ccw = clockwise ? -*a : *a;
                // With ANGBASE at 90 degrees and ANGDIR 0, a typed 30 gives 30 degrees for Angle
                // and 120 for Orient. With ANGDIR 1 the typed angle turns to -30, and Orient gives
                // 60.
                double value = normalizeAngle(ccw + base);
                if (!numberOk(value))
                    continue;
                request.real = value;
                return RTNORM;
            }
            if (auto p = parsePoint(text, request.base)) {
                AcGePoint3d first = *p, second;
                if (request.base) {
                    first = *request.base;
                    second = *p;
                } else {
                    int rc = secondPoint(first, second);
                    if (rc != RTNORM)
                        return rc == RTNONE ? RTERROR : rc;
                }
                double absolute = angleOfPoints(first, second);
                // Points give a direction from the UCS x axis, so here ANGBASE is subtracted for
                // Angle and ignored for Orient, the reverse of typed angles. A direction of 120
                // degrees with ANGBASE at 90 gives 30 and 120.
                double value = request.kind == Kind::Angle
                                   ? normalizeAngle(absolute - vars.getReal("ANGBASE", 0.0))
                                   : normalizeAngle(absolute);
                if (!numberOk(value))
                    continue;
                request.real = value;
                return RTNORM;
            }
            if (keyword(text))
                return RTKWORD;
            m_editor.write("\nRequires valid numeric angle or second point.");
            continue;
        }
        case Kind::Real:
            if (auto v = parsePlainNumber(text)) {
                if (!numberOk(*v))
                    continue;
                request.real = *v;
                return RTNORM;
            }
            if (keyword(text))
                return RTKWORD;
            m_editor.write("\nRequires numeric value.");
            continue;
        case Kind::Int:
            if (auto v = parseInteger(text)) {
                // Checked while the value is still a long, so the cast to int below cannot lose
                // anything.
                if (*v < -32768 || *v > 32767) {
                    m_editor.write("\nValue must be between -32768 and 32767.");
                    continue;
                }
                if (!numberOk(static_cast<double>(*v)))
                    continue;
                request.integer = static_cast<int>(*v);
                return RTNORM;
            }
            if (keyword(text))
                return RTKWORD;
            m_editor.write("\nRequires an integer value.");
            continue;
        }
    }
}

// result is written only on RTNORM, so a default the caller put there survives Enter, a keyword or
// cancel.
int Prompts::getPoint(const AcGePoint3d* base, std::string_view prompt, AcGePoint3d& result) {
    Request r;
    r.kind = Kind::Point;
    r.prompt = prompt;
    r.base = base;
    int rc = run(r);
    if (rc == RTNORM)
        result = r.point;
    return rc;
}

int Prompts::getCorner(const AcGePoint3d& base, std::string_view prompt, AcGePoint3d& result) {
    Request r;
    r.kind = Kind::Corner;
    r.prompt = prompt;
    r.base = &base;
    int rc = run(r);
    if (rc == RTNORM)
        result = r.point;
    return rc;
}

int Prompts::getDist(const AcGePoint3d* base, std::string_view prompt, double& result) {
    return runReal(Kind::Distance, base, prompt, result);
}

int Prompts::getAngle(const AcGePoint3d* base, std::string_view prompt, double& result) {
    return runReal(Kind::Angle, base, prompt, result);
}

int Prompts::getOrient(const AcGePoint3d* base, std::string_view prompt, double& result) {
    return runReal(Kind::Orient, base, prompt, result);
}

int Prompts::getReal(std::string_view prompt, double& result) {
    return runReal(Kind::Real, nullptr, prompt, result);
}

// base may be null, in which case a distance or angle given as a point leads to a second question.
int Prompts::runReal(Kind kind, const AcGePoint3d* base, std::string_view prompt, double& result) {
    Request r;
    r.kind = kind;
    r.prompt = prompt;
    r.base = base;
    int rc = run(r);
    if (rc == RTNORM)
        result = r.real;
    return rc;
}

int Prompts::getInt(std::string_view prompt, int& result) {
    Request r;
    r.kind = Kind::Int;
    r.prompt = prompt;
    int rc = run(r);
    if (rc == RTNORM)
        result = r.integer;
    return rc;
}

// Options set by initget are used up by this request but do not affect it: strings are not matched
// against keywords.
int Prompts::getString(StringBlanks blanks, std::string_view prompt, std::string& result) {
    Request r;
    r.kind = Kind::String;
    r.prompt = prompt;
    r.blanks = blanks;
    int rc = run(r);
    if (rc == RTNORM)
        result = r.text;
    return rc;
}

// Needs initget with keywords or kOther beforehand; otherwise there is nothing the typed text
// could match and the prompt keeps coming back.
int Prompts::getKword(std::string_view prompt, std::string& result) {
    Request r;
    r.kind = Kind::Keyword;
    r.prompt = prompt;
    int rc = run(r);
    if (rc == RTNORM)
        result = r.text;
    return rc;
}

} // namespace cad::ed
