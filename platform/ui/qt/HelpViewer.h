// The help viewer: a window of its own that shows a help file's HTML and
// follows its links.
#pragma once

#include <QWidget>

#include <filesystem>

class QTextBrowser;

namespace ui::qt {

class HelpViewer : public QWidget {
public:
    HelpViewer();
    /// Shows the file at its top; false when it cannot be read.
    bool open(const std::filesystem::path& file);
    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};

} // namespace ui::qt
