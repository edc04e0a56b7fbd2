// The drawing's stamp dictionary "QELT_VISTAG_DICT" in the named-objects
// dictionary: the five named values ("DwgName", "ModBy", "ModTime",
// "PlotBy", "PlotTime", each a VistagDict) and one VistagObjId registry
// entry per stamp text under an anonymous key. The dictionary is complete
// when all five named keys are present; the update engine ignores a drawing
// whose dictionary is not.
//
// All operations work on the current drawing (acdbCurDwg) and do nothing
// without one. CreateDictionary, both SetVistagDictVal, the four updates
// and RegisterStamp set BusyFlag for their whole duration.
#pragma once

#include "host/acdb.h"

#include <ctime>
#include <string>
#include <vector>

namespace vistag {

inline constexpr const char* kStampDictionaryName = "QELT_VISTAG_DICT";
/// The named values in the order they are created.
inline constexpr const char* kNamedValues[] = {"DwgName", "ModBy", "ModTime", "PlotBy", "PlotTime"};

/// Makes sure the current drawing has a complete stamp dictionary: missing
/// named values are added with their starting values ("DwgName" the
/// drawing's name, "ModTime" now, the others empty), present ones are left
/// as they are.
void CreateDictionary();

enum class CreateIfMissing { No, Yes };

/// True when there is a current drawing and its stamp dictionary exists and
/// is complete. When it is not and `create` says so, CreateDictionary runs;
/// the answer of that call is still false. False without creating anything
/// when the named-objects dictionary cannot be opened.
bool CheckDictionary(CreateIfMissing create);

/// Stores a named value's text (when it differs). False when the dictionary
/// is missing or incomplete, or the name is absent (with a message).
bool SetVistagDictVal(const char* name, const std::string& text);
/// Stores a named value's time (when it differs) and its text with it:
/// empty for NeverTime, otherwise the time formatted "%x, %I:%M %p".
bool SetVistagDictVal(const char* name, std::time_t time);

/// A named value's text, or its time, or both. The results are left as the
/// caller set them when the value cannot be read; a name absent from an
/// existing dictionary is reported on the command line.
void GetVistagDictVal(const char* name, std::string& text);
void GetVistagDictVal(const char* name, std::time_t& time);
void GetVistagDictVal(const char* name, std::string& text, std::time_t& time);

/// "DwgName" from DWGNAME; true when it changed.
bool UpdateDwgName();
/// "ModBy" from the logon name and "ModTime" from the clock (unless the
/// stored time is within the same second); true when either changed.
bool UpdateModified();
/// As UpdateModified for "PlotBy" and "PlotTime", handing back their values
/// from before the call so that a cancelled plot can be undone.
bool UpdatePlotted(std::string& previousPlotBy, std::time_t& previousPlotTime);
/// Puts "PlotBy" and "PlotTime" back; always true.
bool RestorePlotted(const std::string& plotBy, std::time_t plotTime);

/// Adds a registry entry for a new stamp text; false with a message when
/// the dictionaries cannot be opened or the entry cannot be added.
bool RegisterStamp(AcDbObjectId textId);

/// Erases the stamp dictionary, named values included, when it holds no
/// registry entry.
void DropDictionaryIfNoStamps();

/// The stamp texts named by the registry entries, in key order (null ids
/// of damaged entries included as they are).
std::vector<AcDbObjectId> StampTextIds();

/// The current drawing's stamp dictionary open in `mode`; empty when the
/// drawing, its named-objects dictionary or the stamp dictionary is missing.
AcDbObjectPointer<AcDbDictionary> openStampDictionary(AcDb::OpenMode mode);

/// The logon name of the user running the process, as the named values
/// keep it.
std::string logonName();

} // namespace vistag
