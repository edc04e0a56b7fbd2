// The Win32-flavoured facade of the dialog layer.
#include "platform/ui/winuser.h"

#include "platform/ui/Application.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"

#include <chrono>

namespace {

// Translates Win32-style calls and constants into calls on namespace ui and converts the answers
// back. Message box style bits are split into a button choice and an icon choice, metric and
// colour indexes go through switches that answer 0 for an unlisted index, and timer calls go to
// the window behind the handle. The functions here keep no state of their own.
ui::MessageButtons buttonsOf(UINT type) {
    // The low four bits are one value, not separate flags: MB_YESNOCANCEL (0x3) contains the bit
    // of MB_OKCANCEL (0x1), so testing single bits would confuse them. For type 0x34 this sees
    // 0x4, Yes/No, and iconOf sees 0x30, the exclamation icon.
    switch (type & 0xf) {
    case MB_OKCANCEL:
        return ui::MessageButtons::OkCancel;
    case MB_YESNOCANCEL:
        return ui::MessageButtons::YesNoCancel;
    case MB_YESNO:
        return ui::MessageButtons::YesNo;
    case MB_RETRYCANCEL:
        return ui::MessageButtons::RetryCancel;
    default:
        return ui::MessageButtons::Ok;
    }
}

ui::MessageIcon iconOf(UINT type) {
    switch (type & 0xf0) {
    case MB_ICONHAND:
        return ui::MessageIcon::Error;
    case MB_ICONQUESTION:
        return ui::MessageIcon::Question;
    case MB_ICONEXCLAMATION:
        return ui::MessageIcon::Exclamation;
    case MB_ICONASTERISK:
        return ui::MessageIcon::Information;
    default:
        return ui::MessageIcon::None;
    }
}

} // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // A null caption travels on as an empty one; the application's name is not filled in here.
    return ui::messageBox(owner, text ? text : "", caption ? caption : "", buttonsOf(type),
                          iconOf(type));
}

int AfxMessageBox(LPCSTR text, UINT type) {
    return ui::messageBox(ui::mainWindow(), text ? text : "", ui::applicationName(),
                          buttonsOf(type), iconOf(type));
}

BOOL WinHelp(HWND owner, LPCSTR file, UINT command, UINT_PTR) {
    // Any other command returns 0 before help is asked for.
    if (!file || (command != HELP_FINDER && command != HELP_CONTENTS))
        return 0;
    return ui::showHelp(owner, file, ui::HelpCommand::Contents) == ui::HelpResult::Shown ? 1 : 0;
}

int GetSystemMetrics(int index) {
    using ui::SystemMetric;
    switch (index) {
    case SM_CXVSCROLL:
        return ui::systemMetric(SystemMetric::VScrollWidth);
    case SM_CYHSCROLL:
        return ui::systemMetric(SystemMetric::HScrollHeight);
    case SM_CXBORDER:
        return ui::systemMetric(SystemMetric::BorderWidth);
    case SM_CYBORDER:
        return ui::systemMetric(SystemMetric::BorderHeight);
    case SM_CXDLGFRAME:
        return ui::systemMetric(SystemMetric::DialogFrameWidth);
    case SM_CYDLGFRAME:
        return ui::systemMetric(SystemMetric::DialogFrameHeight);
    case SM_CXHTHUMB:
        return ui::systemMetric(SystemMetric::HScrollThumbWidth);
    case SM_CXEDGE:
        return ui::systemMetric(SystemMetric::EdgeWidth);
    case SM_CYEDGE:
        return ui::systemMetric(SystemMetric::EdgeHeight);
    default:
        return 0;
    }
}

COLORREF GetSysColor(int index) {
    using ui::SystemColor;
    // Left unset on purpose: each case assigns it and the default returns, so a new case must
    // assign it too.
    SystemColor which;
    switch (index) {
    case COLOR_WINDOW:
        which = SystemColor::Window;
        break;
    case COLOR_WINDOWTEXT:
        which = SystemColor::WindowText;
        break;
    case COLOR_HIGHLIGHT:
        which = SystemColor::Highlight;
        break;
    case COLOR_HIGHLIGHTTEXT:
        which = SystemColor::HighlightText;
        break;
    case COLOR_BTNFACE:
        which = SystemColor::ButtonFace;
        break;
    case COLOR_BTNSHADOW:
        which = SystemColor::ButtonShadow;
        break;
    case COLOR_GRAYTEXT:
        which = SystemColor::GrayText;
        break;
    case COLOR_BTNTEXT:
        which = SystemColor::ButtonText;
        break;
    case COLOR_BTNHIGHLIGHT:
        which = SystemColor::ButtonHighlight;
        break;
    default:
        return 0;
    }
    ui::Color c = ui::systemColor(which);
    // Red goes in the lowest byte: red 1, green 2, blue 3 becomes 0x030201.
    return RGB(c.red, c.green, c.blue);
}

ui::Color toColor(COLORREF c) {
    // The getters mask to 0..255, so the casts lose nothing; the top byte of c is dropped.
    return ui::Color::rgb(static_cast<std::uint8_t>(GetRValue(c)),
                          static_cast<std::uint8_t>(GetGValue(c)),
                          static_cast<std::uint8_t>(GetBValue(c)));
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, void*) {
    if (!window)
        return 0;
    // The id narrows to int here and in KillTimer alike, so the same id given to both names the
    // same timer.
    window->setTimer(static_cast<int>(id), std::chrono::milliseconds(milliseconds),
                     ui::TimerMode::Repeat);
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    // 0 covers both a null window and a killTimer that reports failure.
    return window && window->killTimer(static_cast<int>(id)) ? 1 : 0;
}

ui::FileDialogFlags fileDialogFlags(DWORD ofnFlags) {
    ui::FileDialogFlags flags;
    // Only these two bits are carried over; other OFN_ bits are dropped.
    flags.set(ui::FileDialogFlag::FileMustExist, (ofnFlags & OFN_FILEMUSTEXIST) != 0);
    flags.set(ui::FileDialogFlag::NoChangeDir, (ofnFlags & OFN_NOCHANGEDIR) != 0);
    return flags;
}
