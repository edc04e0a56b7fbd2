// The plug-in's per-user defaults in "Vistag.Ini": the labels and options
// of each stamp kind (sections "DwgName", "ModBy", "ModTime", "PlotBy",
// "PlotTime"), "Preferences" and "ObjectSettings". Read and written through
// the INI profile functions, so their rules hold: names ignore case and
// quotes around a value are gone on reading.
//
// Value forms: booleans are "TRUE"/"FALSE" and read as 1 only for exactly
// "TRUE"; "DateFormat" and "TimeFormat" are decimal numbers; "UserType" is
// a number, with "TRUE" and "FALSE" of older files read as 1 and 0; other
// numbers are written "%f". An empty value reads as 0, 0.0 or "".
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vistag {

/// Finds "Vistag.Ini" along the host's file search path, or creates it with
/// its defaults in the host's per-user support folder. False, with the
/// alert "Unable to create VISTAG.INI to allow proper operation of QELT
/// Plot Stamp!" when there is no folder to create it in, or when writing a
/// default fails; without a settled path reads find nothing and writes
/// fail.
bool OpenSettings();

/// The file OpenSettings settled; empty before, or after it failed.
const std::filesystem::path& settingsPath();
/// Forgets the settled path (the plug-in is unloaded).
void closeSettings();

/// The value of a text holding one finite decimal number (blanks around it
/// allowed), as the command line takes a typed one; nullopt for anything
/// else: no number, trailing text, NaN or an infinity.
std::optional<double> finiteNumber(const std::string& text);

/// Each returns false, leaving value untouched, when the key is absent (a
/// stored value of exactly "ERROR" counts as absent); true otherwise. A
/// stored real ("Offset", "TextSize", "Rotation") that reads as NaN or an
/// infinity counts as absent: no such value may reach a drawing.
bool ReadSetting(const char* section, const char* key, std::string& value);
bool ReadSetting(const char* section, const char* key, int& value);
bool ReadSetting(const char* section, const char* key, double& value);

/// Each returns whether the value was written; a real that is NaN or an
/// infinity (also as the text of a real key) is never written. Integers take the number
/// form for "DateFormat", "TimeFormat" and "UserType" and the boolean form
/// for every other key.
bool WriteSetting(const char* section, const char* key, const std::string& value);
bool WriteSetting(const char* section, const char* key, int value);
bool WriteSetting(const char* section, const char* key, double value);

} // namespace vistag
