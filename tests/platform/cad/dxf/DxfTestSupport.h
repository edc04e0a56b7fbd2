// Helpers of the DXF tests: a sample drawing using every kind of object the
// database has, a comparison of two drawings object by object, and running
// Debian's ezdxf on a file.
#pragma once

#include <filesystem>
#include <string>

class AcDbDatabase;

namespace dxf_test {

/// Fills a default database with: a registered application "QELT_PRG", a
/// layer "Ø-Layer" (colour 3), a text style, the dictionary "QELT_TEST_DICT"
/// in the named-objects dictionary holding TestNote objects (one with "Ø°±"
/// and a character outside ANSI_1252, one under an anonymous key), extended
/// data, an extension dictionary with a child TestNote, a persistent reactor;
/// a block "TAG" (a line and an attribute definition); in model space a
/// line with xdata on that layer, a circle, a text "Ø 12 ° ± 0.1 中", a
/// reference to TAG with the attribute PART "P-100 Ø", a multiline text and
/// a polyline; a text in paper space; and a group of the line and the
/// reference.
void buildSampleDrawing(AcDbDatabase& db);

/// Compares two drawings by handle: every object of `expected` is in
/// `actual` with the same class, owner, reactors, extension dictionary,
/// xdata and TestNote fields, and every entry, record and block entity of
/// it too (in order; `actual` may have more). Empty when so, else what
/// differs. Compare both ways for equality.
enum class GroupOrder {
    kKept, ///< the entities of groups in the same order
    kAny,  ///< in any order (a writer that does not keep it)
};
std::string compareDrawings(const AcDbDatabase& expected, const AcDbDatabase& actual,
                            GroupOrder groupOrder = GroupOrder::kKept);

/// Runs Debian's python (/usr/bin/python3) on a script with arguments and
/// returns what it printed; `status` gets the exit status (-1 when it could
/// not run).
std::string runPython(const std::string& script, const std::string& args, int& status);
/// True when /usr/bin/python3 imports ezdxf.
bool haveEzdxf();

} // namespace dxf_test
