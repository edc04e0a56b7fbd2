// The host's wildcard matcher: the patterns that `acutWcMatch` and AutoLISP's
// `wcmatch` take.
#pragma once

#include <string_view>

namespace cad::ed {

/// Whether text matches pattern. Letter case counts. Pattern characters:
///   `#` one digit, `@` one letter, `.` one character that is neither,
///   `*` any run of characters (also none), `?` any one character,
///   `~` at the start of a pattern: anything that does not match the rest,
///   `[...]` one of the characters listed, with `a-z` ranges; `[~...]` one
///   character not listed; a `]` right after `[` or `[~` is listed,
///   `` ` `` takes the next character literally,
///   `,` separates alternative patterns (the text matches when any does).
/// An unclosed `[` matches nothing; a lone `` ` `` at the end matches itself.
bool wcMatch(std::string_view text, std::string_view pattern);

} // namespace cad::ed
