// rodtab_picture: draws the stock editor's window on Qt's offscreen
// platform with a program and a size chosen, and saves it as a PNG.
//
//   rodtab_picture MASTER USER PROGRAM-ROW SIZE-ROW OUT.png
//
// The rows are those of the Programs and Sizes lists, counted from 0. The
// window is closed without the closing step, so nothing is written.
#include "stockedit/StockEditorDialog.h"

#include "platform/ui/Action.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListView.h"
#include "platform/ui/qt/QtBackend.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: rodtab_picture MASTER USER PROGRAM-ROW SIZE-ROW OUT.png\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::setApplicationName("Rodtab");
    auto owned = std::make_unique<ui::qt::QtBackend>();
    ui::qt::QtBackend& qt = *owned;
    ui::ScopedBackend backend(std::move(owned));

    // The command line the program would get: both paths quoted.
    std::string commandLine = "\"";
    commandLine += argv[1];
    commandLine += "\" \"";
    commandLine += argv[2];
    commandLine += '"';
    stockedit::StockEditorDialog window(commandLine);
    int programRow = std::atoi(argv[3]);
    int sizeRow = std::atoi(argv[4]);
    std::string out = argv[5];
    bool saved = false;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&] {
        // Wait until the window is shown and its data have loaded.
        QWidget* top = qt.widgetOf(window);
        if (!top || !top->isVisible() || !window.store())
            return;
        poll->stop();
        window.perform(ui::Action::select(1000, programRow));
        window.perform(ui::Action::select(1001, sizeRow));
        QApplication::processEvents();
        saved = top->grab().save(QString::fromStdString(out));
        window.endDialog(ui::kIdCancel);
    });
    poll->start(20);
    window.doModal(nullptr);
    delete poll;
    if (!saved) {
        std::fprintf(stderr, "rodtab_picture: could not save %s\n", out.c_str());
        return 1;
    }
    return 0;
}
