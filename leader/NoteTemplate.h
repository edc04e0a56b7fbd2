// The placeholder language of leader notes: {at_TAG}, {xd_APP} and
// {td_COLUMN}, with optional unit-mode and precision digits, filled in from
// the note's entity (attributes, extended data) and from the size table of
// a hole (the program's table in the note database).
#pragma once

#include "leader/LeaderState.h"

#include "host/acdb.h"

#include <string>
#include <string_view>

namespace brqldr {

/// Where a placeholder takes its value from.
enum class PlaceholderSource { Attribute, ExtendedData, SizeTable };

/// One placeholder as read between its braces. `unitMode` 0 means none was
/// given (1 scientific .. 5 fractional otherwise); `precision` -1 means
/// none was given (0..9 otherwise).
struct Placeholder {
    PlaceholderSource source = PlaceholderSource::Attribute;
    std::string name;
    int unitMode = 0;
    int precision = -1;
};

/// Reads the inside of a placeholder: `body` is the text after the marker
/// ("{at_", "{xd_", "{td_") up to, not including, the closing brace. The
/// name runs to the first blank; the character after that blank is the unit
/// mode when it is a digit 1 to 5 (any other character there is dropped and
/// the rest belongs to the name); after a unit mode every digit, blanks
/// skipped, sets the precision and the last one counts.
Placeholder ParsePlaceholder(PlaceholderSource source, std::string_view body);

/// The marker at `text[at]`, compared without regard to case: true with
/// `source` set when the four characters there are "{at_", "{xd_" or
/// "{td_".
bool MarkerAt(std::string_view text, std::size_t at, PlaceholderSource& source);

/// How an expansion ended.
enum class ExpandOutcome {
    /// Every placeholder resolved; the text holds the expansion.
    Complete,
    /// A size table or size row was missing; the text is unchanged.
    Unresolved,
    /// The engine failed a size query (its description has been written to
    /// the command line); the text is unchanged. Callers that read the note
    /// from the database fail as for any engine error during their query.
    EngineError,
};

/// Expands every placeholder of `text` in one pass. Drawing values that are
/// missing (no such entity, attribute or extended data) become "XXX"; a
/// size table that cannot be found, a size without a row or a failing size
/// query stops the pass and leaves `text` as it was. A marker without its
/// closing brace is copied as typed up to the end of the text.
[[nodiscard]] ExpandOutcome ExpandPlaceholders(std::string& text, AcDbObjectId entityId,
                                               const HoleContext& hole);

/// ExpandPlaceholders with the hole context; true when it completed.
bool GetBRQData(std::string& text, AcDbObjectId entityId, const std::string& prog,
                const std::string& diameterText, const std::string& units,
                const std::string& size);

/// GetBRQData without a hole: {td_} placeholders cannot resolve and leave
/// the note as typed.
bool ExpandNote(std::string& text, AcDbObjectId entityId);

} // namespace brqldr
