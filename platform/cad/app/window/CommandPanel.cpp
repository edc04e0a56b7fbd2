// The command line's widgets. The history holds whole lines only, so the
// prompt appears once, beside the input line, until it is answered.
#include "platform/cad/app/window/CommandPanel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace cad::app::window {

namespace {
/// Lines the history keeps; older ones scroll away for good.
constexpr int kHistoryLines = 5000;

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

CommandPanel::CommandPanel(QWidget* parent)
    : QWidget(parent), m_history(new QPlainTextEdit(this)), m_prompt(new QLabel(this)),
      m_input(new QLineEdit(this)), m_keywordRow(new QHBoxLayout) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_history->setReadOnly(true);
    m_history->setMaximumBlockCount(kHistoryLines);
    m_history->setFont(fixed);
    m_history->setFocusPolicy(Qt::NoFocus);
    m_history->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_prompt->setFont(fixed);
    m_prompt->setTextFormat(Qt::PlainText);
    m_input->setFont(fixed);
    m_input->setObjectName("commandInput");
    m_history->setObjectName("commandHistory");

    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->addWidget(m_prompt);
    inputRow->addWidget(m_input, 1);
    m_keywordRow->setContentsMargins(0, 0, 0, 0);
    m_keywordRow->setSpacing(2);
    m_keywordRow->addStretch(1);
    // A long prompt or many keywords are cut at the window's edge rather
    // than widening the window.
    m_prompt->setMinimumWidth(1);
    auto* keywords = new QWidget(this);
    keywords->setLayout(m_keywordRow);
    keywords->setMinimumWidth(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addWidget(m_history, 1);
    layout->addWidget(keywords);
    layout->addLayout(inputRow);

    connect(m_input, &QLineEdit::returnPressed, this, [this] { enter(); });
}

void CommandPanel::append(std::string_view text) {
    m_transcript.append(text);
    std::size_t start = 0;
    while (true) {
        std::size_t brk = text.find('\n', start);
        if (brk == std::string_view::npos)
            break;
        m_line.append(text.substr(start, brk - start));
        // Messages start with their line break; the very first one would
        // open the history with an empty line.
        if (!m_line.empty() || !m_history->document()->isEmpty())
            m_history->appendPlainText(toQString(m_line));
        m_line.clear();
        start = brk + 1;
    }
    m_line.append(text.substr(start));
    m_prompt->setText(toQString(m_line));
    m_history->verticalScrollBar()->setValue(m_history->verticalScrollBar()->maximum());
}

void CommandPanel::setKeywords(const std::vector<std::string>& keywords) {
    if (keywords == m_keywords)
        return;
    m_keywords = keywords;
    // Deleted now, not later: the editor's wait runs events without ever
    // returning to an outer loop, where later deletes would happen. A
    // clicked button's own signal is over by the time the editor asks again.
    for (QWidget* b : m_buttons)
        delete b;
    m_buttons.clear();
    int at = 0;
    for (const std::string& k : keywords) {
        auto* button = new QPushButton(toQString(k), this);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, k] {
            if (onLine)
                onLine(k);
        });
        m_keywordRow->insertWidget(at++, button);
        m_buttons.push_back(button);
    }
}

void CommandPanel::enter() {
    std::string line = m_input->text().toStdString();
    m_input->clear();
    if (onLine)
        onLine(line);
}

} // namespace cad::app::window
