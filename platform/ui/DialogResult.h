// The ids that dialogs and message boxes end with.
#pragma once

namespace ui {

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
/// doModal's result when the dialog could not be shown at all (missing or
/// broken template, no backend).
inline constexpr int kDialogFailed = -1;

} // namespace ui
