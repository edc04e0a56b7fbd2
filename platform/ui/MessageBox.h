// Message boxes and the host's alert box. They are modal over their owner and
// return the id of the button that ended them.
#pragma once

#include <string>
#include <string_view>

namespace ui {

class Window;

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MessageIcon { None, Information, Exclamation, Error, Question };

struct MessageBoxRequest {
    std::string text;
    std::string caption; ///< never empty when it reaches a backend
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
};

/// Shows a message box owned by `owner` (null: no owner) and returns
/// kIdOk, kIdCancel, kIdYes, kIdNo or kIdRetry. An empty caption becomes
/// the application's name (Application.h). Without a backend the text goes
/// to the log and the box answers as its Cancel (or No, or OK) button.
int messageBox(Window* owner, std::string_view text, std::string_view caption = {},
               MessageButtons buttons = MessageButtons::Ok, MessageIcon icon = MessageIcon::None);

/// The host's alert box: the text with an OK button and an exclamation icon,
/// captioned with the application's name, owned by the main window.
void alert(std::string_view text);

/// The buttons a box shows, by name ("Yes No Cancel").
std::string_view buttonsName(MessageButtons buttons);

} // namespace ui
