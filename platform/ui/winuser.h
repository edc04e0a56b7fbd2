// Win32-flavoured names of the dialog layer for code written against them:
// message boxes, help, system metrics and colours, timers and the wait
// cursor. Each is a thin call into namespace ui.
#pragma once

#include "platform/ui/Backend.h"
#include "platform/ui/DialogResult.h"
#include "platform/ui/Template.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/Window.h"

#include <cstdint>

// The same definitions as the other facade headers give them, so either may
// come first.
typedef std::uint32_t DWORD;
typedef int BOOL;
typedef unsigned int UINT;
typedef std::uintptr_t UINT_PTR;
typedef const char* LPCSTR;
typedef DWORD COLORREF;

typedef ui::Window* HWND;

inline constexpr int IDOK = ui::kIdOk;
inline constexpr int IDCANCEL = ui::kIdCancel;
inline constexpr int IDABORT = ui::kIdAbort;
inline constexpr int IDRETRY = ui::kIdRetry;
inline constexpr int IDIGNORE = ui::kIdIgnore;
inline constexpr int IDYES = ui::kIdYes;
inline constexpr int IDNO = ui::kIdNo;
inline constexpr int IDC_STATIC = ui::kStaticId;

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x40;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;

/// A message box; a null or empty caption is the application's name. Button
/// and icon bits other than those above are ignored.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
/// A message box owned by the main window, captioned with the application's
/// name.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK);

inline constexpr UINT HELP_CONTENTS = 0x0003;
inline constexpr UINT HELP_FINDER = 0x000B;
/// Opens a help file at its contents (both commands open the contents page;
/// `data` is ignored). FALSE when it cannot be shown.
BOOL WinHelp(HWND owner, LPCSTR file, UINT command, UINT_PTR data);

inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
/// The metric from the backend; 0 for an index not listed above.
int GetSystemMetrics(int index);

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xff);
}
constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xff);
}
constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xff);
}
/// The theme colour; black for an index not listed above.
COLORREF GetSysColor(int index);
ui::Color toColor(COLORREF c);

/// A repeating timer of the window (the Win32 kind); returns the id, 0 when
/// the window is null.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, void* unused);
BOOL KillTimer(HWND window, UINT_PTR id);

inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
/// The file dialog flags of OFN_ bits.
ui::FileDialogFlags fileDialogFlags(DWORD ofnFlags);

/// Shows the wait cursor while it lives.
using CWaitCursor = ui::WaitCursor;
