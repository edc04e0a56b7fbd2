// Real numbers and angles as the command line shows and reads them, in the
// host's linear unit modes (LUNITS: 1 scientific, 2 decimal, 3 engineering,
// 4 architectural, 5 fractional) and angular unit modes (AUNITS: 0 decimal
// degrees, 1 degrees/minutes/seconds, 2 grads, 3 radians, 4 surveyor's).
// Lengths are in drawing units; engineering and architectural take one unit
// as one inch.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cad::ed {

/// The text of a real in a linear unit mode with `precision` places
/// (architectural and fractional: a denominator of 2^precision). Precision
/// is clamped to 0..8 (0..16 for scientific and decimal). Nothing for a mode
/// outside 1..5. Negative zero shows as zero.
std::optional<std::string> realToString(double value, int mode, int precision);

/// The text of an angle (radians) in an angular unit mode; the angle is first
/// brought into [0, 2*pi). Precision counts decimal places (degrees, grads,
/// radians) or, for 1 and 4, how much of minutes and seconds shows: 0
/// degrees only, 1-2 minutes, 3-4 seconds, above 4 decimals of the seconds.
/// Nothing for a mode outside 0..4.
std::optional<std::string> angleToString(double radians, int mode, int precision);

/// Reads a distance typed in any linear mode: plain and scientific numbers
/// always, and feet and inches ("1'2\"", "1'-2 1/2\"" written "1'2-1/2\"",
/// "3/4", "2-3/4"), which count 12 units to the foot. Nothing for text that
/// is not a distance, including trailing characters.
std::optional<double> parseDistance(std::string_view text);

/// Reads an angle and returns radians, counterclockwise from east. A plain
/// number is in the units of `mode` (degrees for 0, 1 and 4, grads for 2,
/// radians for 3); a suffix "d", "g" or "r" names the unit, "45d30'15\""
/// gives degrees, minutes and seconds, "N45d30'E" a surveyor's bearing. The
/// caller applies ANGBASE and ANGDIR.
std::optional<double> parseAngle(std::string_view text, int mode);

/// The angle brought into [0, 2*pi).
double normalizeAngle(double radians);

} // namespace cad::ed
