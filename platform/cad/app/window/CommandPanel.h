// The command line under the drawing: the history of what the editor wrote,
// the prompt it waits at with the input line beside it, and the keywords of
// the prompt as buttons a click answers with.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace cad::app::window {

class CommandPanel : public QWidget {
public:
    explicit CommandPanel(QWidget* parent = nullptr);

    /// Text the editor wrote; a line break ends a line of the history, the
    /// text after the last one is the prompt shown beside the input line.
    void append(std::string_view text);
    /// The keywords the current prompt takes; empty: none shown.
    void setKeywords(const std::vector<std::string>& keywords);

    /// Called with each line entered (Enter in the input line, or a
    /// keyword clicked).
    std::function<void(const std::string&)> onLine;

    QPlainTextEdit* history() const { return m_history; }
    QLineEdit* inputLine() const { return m_input; }
    QLabel* prompt() const { return m_prompt; }
    /// The keyword buttons now shown, in list order.
    std::vector<QWidget*> keywordButtons() const { return m_buttons; }
    /// Everything written so far, the prompt line included (for tests and
    /// for the picture of the window).
    const std::string& transcript() const { return m_transcript; }

private:
    void enter();

    QPlainTextEdit* m_history;
    QLabel* m_prompt;
    QLineEdit* m_input;
    QHBoxLayout* m_keywordRow;
    std::vector<QWidget*> m_buttons;
    std::vector<std::string> m_keywords;
    std::string m_line; ///< the part after the last line break
    std::string m_transcript;
};

} // namespace cad::app::window
