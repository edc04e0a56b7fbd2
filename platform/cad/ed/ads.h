// The ADS functions of the editor, as plug-ins call them: command-line
// output, input requests with ads_initget, entity selection and selection
// sets, system variables, unit conversion, geometry helpers, the text box,
// alerts, the file search and the wildcard matcher. Every function returns
// an ADS result code unless it says otherwise, and never throws. Points are
// in the current UCS unless a function says world. The AutoLISP-facing
// functions (ads_defun, ads_retval, ads_queueexpr, ads_getsym...) are the
// LISP library's.
#pragma once

#include "platform/cad/rx/adsdef.h"

namespace ui {
class Window;
}

// ads_initget bits.
constexpr int RSG_NONULL = 1;
constexpr int RSG_NOZERO = 2;
constexpr int RSG_NONEG = 4;
constexpr int RSG_NOLIM = 8;
constexpr int RSG_GETZ = 16;
constexpr int RSG_DASH = 32;
constexpr int RSG_2D = 64;
constexpr int RSG_OTHER = 128;

/// The longest answer ads_getstring copies, without the terminating zero;
/// the caller's buffer holds at least kMaxStringAnswer + 1 bytes.
constexpr int kMaxStringAnswer = 132;
/// The longest path ads_findfile copies, without the terminating zero.
constexpr int kMaxFindFilePath = 511;
/// The longest text ads_rtos and ads_angtos copy, without the terminating
/// zero: the caller's buffer holds at least kMaxUnitsText + 1 bytes. A value
/// whose text would be longer (1e300 in decimal units) is RTERROR, with
/// nothing written, never a cut number.
constexpr int kMaxUnitsText = 255;

// --- Output ------------------------------------------------------------------

/// Writes to the command line. Returns RTNORM, RTERROR for a null format.
int ads_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ads_prompt(const char* str);

// --- Input --------------------------------------------------------------------

/// Input options and keyword list for the next request only (kwl may be
/// null). Keywords: blank-separated; capitals mark the abbreviation; the
/// keyword comes back as listed; "MB" beside "ModBy" is a keyword of its own.
int ads_initget(int val, const char* kwl);
/// pt: base point (null for none). RTNORM, RTNONE (Enter), RTKWORD (then
/// ads_getinput), RTCAN, RTERROR (no active editor).
int ads_getpoint(const ads_point pt, const char* prompt, ads_point result);
int ads_getcorner(const ads_point pt, const char* prompt, ads_point result);
int ads_getdist(const ads_point pt, const char* prompt, ads_real* result);
/// Radians from ANGBASE, counterclockwise.
int ads_getangle(const ads_point pt, const char* prompt, ads_real* result);
/// Radians from east.
int ads_getorient(const ads_point pt, const char* prompt, ads_real* result);
int ads_getreal(const char* prompt, ads_real* result);
int ads_getint(const char* prompt, int* result);
/// cronly non-zero: blanks are part of the answer, only a line break ends
/// it. At most kMaxStringAnswer bytes are copied. An empty answer is RTNORM
/// with "".
int ads_getstring(int cronly, const char* prompt, char* result);
/// The keyword as listed (at most kMaxStringAnswer bytes).
int ads_getkword(const char* prompt, char* result);
/// The keyword (or, with RSG_OTHER, the text) of the last request that
/// returned RTKWORD, at most kMaxStringAnswer bytes; RTERROR when there is
/// none.
int ads_getinput(char* str);

// --- Selection ----------------------------------------------------------------

/// One entity: a point picks within the PICKBOX aperture, "L" takes the
/// last entity, AutoLISP may give an entity name. ptres is the picked
/// point (UCS). RTNORM, RTERROR when nothing was found (Enter included),
/// RTCAN.
int ads_entsel(const char* str, ads_name entres, ads_point ptres);
/// As ads_entsel, but the innermost entity of a block reference: xformres
/// (when not null) gets the block-to-world transformation of the nested
/// entity, refstkres (when not null) the container list (RTENAME buffers,
/// innermost reference first, outermost last; release with ads_relrb).
/// pickflag non-zero takes the point ptres as the pick without asking.
int ads_nentselp(const char* prompt, ads_name entres, ads_point ptres, int pickflag,
                 ads_matrix xformres, resbuf** refstkres);
/// str: null (ask "Select objects: "), "X" (whole drawing, filter), "W"
/// and "C" (pt1, pt2 corners, UCS), "L" (last), "P" (previous), "I"
/// (the pick-first set: what was chosen at "Command: " before the command
/// began; a request for objects takes it instead of asking, so str null
/// gives it too). pt1 alone with str null
/// picks at that point. RTNORM with a new set (free it with ads_ssfree),
/// RTERROR when nothing was selected, RTCAN.
int ads_ssget(const char* str, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss);
/// ename null: a new empty set in result. Otherwise adds ename to sname (a
/// null sname makes a new set) and result names the set.
int ads_ssadd(const ads_name ename, const ads_name sname, ads_name result);
int ads_ssdel(const ads_name ename, const ads_name ss);
int ads_sslength(const ads_name sname, long* len);
/// RTERROR past the end.
int ads_ssname(const ads_name ss, long i, ads_name entres);
int ads_ssfree(const ads_name sname);
/// RTNORM when ename is in ss, RTERROR otherwise.
int ads_ssmemb(const ads_name ename, const ads_name ss);
int ads_entlast(ads_name result);
/// ent null: the first entity of the drawing.
int ads_entnext(const ads_name ent, ads_name result);
int ads_handent(const char* handle, ads_name entres);

// --- Pointer, snaps and measurement ------------------------------------------

/// In the drawing window, with the user to answer: track non-zero waits for
/// the pointer's next move (type 5, the point), a click gives type 3 (the
/// point), a key over the drawing type 2 (its character code), a typed line
/// as below. Without a pointer (text mode, a script) track non-zero gives
/// type 5 at once with the last point, track 0 the next answer (a point:
/// type 3; text: type 2, its first character; Enter: type 2, 13). RTCAN on
/// a cancel.
int ads_grread(int track, int* type, resbuf* result);
/// A vector from `from` to `to` (UCS) drawn over the drawing until the next
/// REDRAW, REGEN or ads_redraw: color an ACI number 0-255, or -1 for one
/// drawn again to take it away (a rubber band: draw, then draw the same to
/// erase); highlight non-zero draws it dashed. Without a window nothing
/// shows. RTNORM; RTERROR for a colour out of range.
int ads_grdraw(const ads_point from, const ads_point to, int color, int highlight);
/// ent null and mode 0: the drawing again without the vectors of
/// ads_grdraw. RTNORM; RTERROR for anything else (an entity's redraw modes
/// are not kept here).
int ads_redraw(const ads_name ent, int mode);
/// The object snap point of the modes named in `mode` ("END", "_mid,cen",
/// "NEArest": the first three letters count) within the target box
/// (APERTURE pixels) around pt, as the pointer would snap there; both
/// points in the UCS. RTERROR for a mode of no name and when nothing is in
/// reach.
int ads_osnap(const ads_point pt, const char* mode, ads_point result);
/// The box of a text described by an entity list (0 "TEXT", 1 string,
/// 7 style, 40 height, 41 width factor, 51 oblique angle; missing groups
/// take the current style and TEXTSIZE), relative to its insertion point:
/// pt1 lower left, pt2 upper right.
int ads_textbox(const resbuf* args, ads_point pt1, ads_point pt2);

// --- Units, geometry, system variables -----------------------------------------

/// unit -1: LUNITS; prec -1: LUPREC. At most kMaxUnitsText bytes and the
/// terminator are written to str; RTERROR, str untouched, for a bad unit or
/// a text that does not fit.
int ads_rtos(ads_real val, int unit, int prec, char* str);
/// unit -1: AUNITS; prec -1: AUPREC. Bounded as ads_rtos.
int ads_angtos(ads_real v, int unit, int prec, char* str);
int ads_distof(const char* str, int unit, ads_real* v);
int ads_angtof(const char* str, int unit, ads_real* v);
/// The angle of the line from pt1 to pt2 in the XY plane, radians from east.
ads_real ads_angle(const ads_point pt1, const ads_point pt2);
/// The point at angle and distance from pt in the XY plane; z stays.
void ads_polar(const ads_point pt, ads_real angle, ads_real dist, ads_point result);
/// 3D distance.
ads_real ads_distance(const ads_point pt1, const ads_point pt2);
/// RTNORM with the value (RTSHORT, RTLONG, RTREAL, RTSTR, RTPOINT,
/// RT3DPOINT); RTERROR for an unknown name. An RTSTR string is the
/// caller's: release it with acutDelString.
int ads_getvar(const char* sym, resbuf* result);
/// RTERROR for an unknown or read-only name or a bad value (nothing changed).
int ads_setvar(const char* sym, const resbuf* val);
/// Converts a point or (disp non-zero) a displacement between world (0),
/// UCS (1) and an entity's coordinate system (RTENAME); RTSHORT codes 0 and
/// 1 only otherwise.
int ads_trans(const ads_point pt, const resbuf* from, const resbuf* to, int disp, ads_point result);

// --- Messages, files, names -----------------------------------------------------

/// A modal alert box owned by the host's main window. RTNORM.
int ads_alert(const char* str);
/// The full path of a file along the host's file search path (see
/// FileSearch.h). RTERROR when not found or longer than kMaxFindFilePath.
/// "acad.exe", the host's program file, is answered in the per-user support
/// folder when no such file is on the path, so a plug-in that takes its
/// folder to write files gets a writable one.
int ads_findfile(const char* fname, char* result);
/// RTNORM when string matches pattern (acutWcMatch rules), RTERROR when not.
int acutWcMatch(const char* string, const char* pattern);
int ads_wcmatch(const char* string, const char* pattern);

/// UCS to world (vec: a direction, the origin is not added) and back; false
/// (q unchanged) without an active editor.
bool acdbUcs2Wcs(const ads_point p, ads_point q, bool vec);
bool acdbWcs2Ucs(const ads_point p, ads_point q, bool vec);

/// The host's main window: the owner of the plug-ins' dialogs and message
/// boxes. Null in a host without one (the text backend).
ui::Window* adsw_acadMainWnd();
