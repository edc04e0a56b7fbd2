// Help files keep their ".hlp" names but hold HTML, so the browser is told
// the kind of the document instead of guessing it from the name.
#include "platform/ui/qt/HelpViewer.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace ui::qt {

HelpViewer::HelpViewer() : m_browser(new QTextBrowser(this)) {
    setWindowFlags(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->setOpenExternalLinks(false);
    m_browser->setOpenLinks(true);
    resize(640, 480);
}

bool HelpViewer::open(const std::filesystem::path& file) {
    QString name = QString::fromStdString(file.string());
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    QFileInfo info(name);
    m_browser->setSearchPaths({info.absolutePath()});
    m_browser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()), QTextDocument::HtmlResource);
    QString title = m_browser->documentTitle();
    setWindowTitle(title.isEmpty() ? info.fileName() : title);
    return true;
}

} // namespace ui::qt
