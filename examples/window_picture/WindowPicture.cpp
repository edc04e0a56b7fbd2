// window_picture: runs scripts in cadhost's drawing window on Qt's offscreen
// platform and saves a picture of the window as it stands after the last
// one: the drawing, the command line with the last commands, the status bar.
//
//   window_picture OUT.png SCRIPT...
//
// The scripts run in the current folder, with the host's commands and the
// plug-ins of the build. Dialogs take the scripts' DLG lines as they do in
// cadhost --ui text (their state is printed on standard output, not in the
// window), so a script answers them without anybody clicking.
#include "platform/cad/app/window/HostWindow.h"
#include "platform/cad/commands/BuiltinCommands.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/FileSearch.h"
#include "platform/cad/ed/HostCommands.h"
#include "platform/cad/ed/InputSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Resources.h"
#include "platform/ui/text/LineSource.h"
#include "platform/ui/text/TextBackend.h"
#include "platform/win/ModuleSearch.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_picture OUT.png SCRIPT...\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::setApplicationName("cadhost");
    QApplication application(argc, argv);

    cad::ed::Editor editor;
    std::error_code ec;
    fs::path modules = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "lib";
    if (!ec && fs::is_directory(modules, ec)) {
        win::addLibraryFolder(modules);
        editor.fileSearch().addModuleFolder(modules);
        ui::Resources::global().addFolder(modules / "resources");
    }
    cad::ed::registerHostCommands();
    cad::commands::registerBuiltinCommands();
    for (int i = 2; i < argc; ++i) {
        std::string error;
        std::unique_ptr<cad::ed::InputSource> script = cad::ed::openScriptFile(argv[i], error);
        if (!script) {
            std::fprintf(stderr, "window_picture: %s\n", error.c_str());
            return 1;
        }
        editor.input().appendSource(std::move(script));
    }

    ui::text::FunctionLineSource dialogInput([&editor] { return editor.input().nextLine(); });
    auto text = std::make_unique<ui::text::TextBackend>(
        dialogInput, [](std::string_view out) { std::cout << out << std::flush; });
    ui::text::TextBackend& dialogs = *text;
    dialogs.setEcho(ui::text::Echo::On);
    ui::ScopedBackend backend(std::move(text));
    editor.setDialogLineHandler(
        [&dialogs](std::string_view line) { dialogs.handleLineWithoutDialog(line); });

    cad::app::window::HostWindow host(editor, cad::app::window::WindowCommands::Scripts);
    cad::app::window::MainWindow& window = host.window();
    window.resize(1200, 860);
    editor.run();
    window.view().zoomExtents();
    window.refresh();
    QApplication::processEvents();
    QImage picture = window.grab().toImage();
    if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "window_picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
