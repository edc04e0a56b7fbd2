// Text and positions between the dialog layer's edits and Qt's editors. The
// model counts UTF-8 bytes and breaks lines with "\r\n"; Qt counts UTF-16
// units, and a multi-line editor breaks lines with one "\n".
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace ui::qt {

enum class Lines { Single, Multi };

/// The text as a Qt editor shows it ("\r\n" becomes "\n" in multi-line
/// editors).
QString toQtText(std::string_view text, Lines lines);
/// The editor's text as the model holds it ("\n" becomes "\r\n" in
/// multi-line editors).
std::string fromQtText(const QString& text, Lines lines);
/// A byte offset of the model's text as a position in the Qt text. An
/// offset inside a character or a line break counts as its start.
int toQtPosition(std::string_view text, int bytes, Lines lines);
/// A position in the Qt text as a byte offset of the model's text.
int fromQtPosition(std::string_view text, int position, Lines lines);

} // namespace ui::qt
