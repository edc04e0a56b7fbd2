// A stamp text and its VistagObj: storing the object on the text, finding
// it again, composing the string the stamp should show from the drawing's
// named values, and bringing the text up to date with it.
#pragma once

#include "host/acdb.h"

#include <string>

class AcDbText;
class VistagObj;

namespace vistag {

/// Adds a new VistagObj (not yet in a database) under "SheetmarkObject" of
/// the text's extension dictionary. False with "\nAn error occured while
/// adding the Plot Stamp Entity dictionary data!" when the dictionary
/// cannot be opened for write or is not a dictionary; false without a
/// message when the addition fails. The caller closes the object when it
/// was added and deletes it otherwise.
bool StoreStampObject(VistagObj* stamp, AcDbObjectId extDictId);

/// The text's VistagObj open for read; null when the text has no extension
/// dictionary, it cannot be opened, or it has no "SheetmarkObject". The
/// caller closes it.
VistagObj* FindStampObject(const AcDbText* text);

/// Prefix + value + Suffix, the value taken now from the named values (or
/// LOGINNAME, or an environment variable) by the stamp's kind and options.
std::string ComposeStampString(const VistagObj* stamp);

/// While one lives, ComposeStampString reads each named value (and breaks
/// each time down into local time) once, and composes the value of each set
/// of stamp options once, for a rewrite of many stamps during which the
/// named values cannot change. Scopes nest; the outermost owns the
/// cache.
class [[nodiscard]] NamedValueSnapshot {
public:
    NamedValueSnapshot();
    ~NamedValueSnapshot();
    NamedValueSnapshot(const NamedValueSnapshot&) = delete;
    NamedValueSnapshot& operator=(const NamedValueSnapshot&) = delete;

private:
    bool m_owner;
};

/// The value part of the string the stamp should show now: under a
/// snapshot the one kept there for the stamp's options, otherwise composed
/// into `scratch`.
const std::string& StampValue(const VistagObj* stamp, std::string& scratch);

/// Whether the text (open for read) already shows the string the stamp
/// should show now (exact comparison), found without composing the string.
bool StampIsCurrent(const AcDbText* text, const VistagObj* stamp);
/// The same with the value part found already (StampValue).
bool ShowsStamp(const AcDbText* text, const VistagObj* stamp, const std::string& value);

/// Sets the text (open for write) to the composed string and flags its
/// graphics when the string differs (exact comparison); true then, false
/// when the text already showed it.
bool RefreshStamp(AcDbText* text, const VistagObj* stamp);
/// Sets the text (open for write) to the composed string and flags its
/// graphics, for a caller that found it out of date already.
void WriteStampString(AcDbText* text, const VistagObj* stamp);
/// The same with the value part found already (StampValue).
void WriteStampString(AcDbText* text, const VistagObj* stamp, const std::string& value);

} // namespace vistag
