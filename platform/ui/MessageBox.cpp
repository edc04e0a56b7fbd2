// Message boxes and the alert box.
#include "platform/ui/MessageBox.h"

#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/DialogResult.h"
#include "platform/ui/Log.h"

namespace ui {

namespace {

/// The answer of a box nobody can see: its most cautious button.
int unattendedAnswer(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return kIdOk;
    case MessageButtons::YesNo:
        // A Yes/No box has no Cancel button, so No is the answer that declines.
        return kIdNo;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel:
        return kIdCancel;
    }
    // Reached only with a value outside the enumerators, such as a cast integer.
    return kIdCancel;
}

} // namespace

std::string_view buttonsName(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return "OK";
    case MessageButtons::OkCancel:
        return "OK Cancel";
    case MessageButtons::YesNo:
        return "Yes No";
    case MessageButtons::YesNoCancel:
        return "Yes No Cancel";
    case MessageButtons::RetryCancel:
        return "Retry Cancel";
    }
    return "";
}

int messageBox(Window* owner, std::string_view text, std::string_view caption,
               MessageButtons buttons, MessageIcon icon) {
    MessageBoxRequest request;
    request.text = std::string(text);
    // The view is copied into the request within this one expression, so it cannot outlast the
    // name it points at.
    request.caption = std::string(caption.empty() ? std::string_view(applicationName()) : caption);
    // The application's name can itself be empty; this second fallback keeps the promise that a
    // backend never gets an empty caption.
    if (request.caption.empty())
        request.caption = "Message";
    request.buttons = buttons;
    request.icon = icon;
    Backend* b = backend();
    if (!b) {
        // Runs after the caption fallbacks, so with no name set the text "Disk full" is logged as
        // "message box without a backend: Message: Disk full".
        logError("message box without a backend: " + request.caption + ": " + request.text);
        return unattendedAnswer(buttons);
    }
    return b->messageBox(owner, request);
}

void alert(std::string_view text) {
    messageBox(mainWindow(), text, applicationName(), MessageButtons::Ok, MessageIcon::Exclamation);
}

} // namespace ui
