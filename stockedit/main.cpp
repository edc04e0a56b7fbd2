// rodtab: the stock-lengths editor. Its arguments are the master and the
// user database paths; it shows its window through Qt when a display exists,
// else (or with --ui text) on the text backend, which takes DLG lines from
// standard input.
#include "stockedit/CommandLine.h"
#include "stockedit/StockEditorDialog.h"

#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/DialogResult.h"
#include "platform/ui/qt/BackendChoice.h"
#include "platform/ui/text/LineSource.h"
#include "platform/ui/text/TextBackend.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string commandLine = stockedit::joinArguments(arguments);

    ui::setApplicationName("Rodtab");
    ui::text::StreamLineSource input(std::cin);
    ui::BackendChoice choice = ui::chooseBackend(argc, argv, [&]() -> std::unique_ptr<ui::Backend> {
        auto text = std::make_unique<ui::text::TextBackend>(input);
        // A transcript shows the actions read from a pipe or a file.
        if (!isatty(STDIN_FILENO))
            text->setEcho(ui::text::Echo::On);
        return text;
    });
    if (!choice.note.empty())
        std::cerr << "rodtab: " << choice.note << "\n";
    ui::ScopedBackend backend(std::move(choice.backend));

    stockedit::StockEditorDialog window(commandLine);
    if (window.doModal(nullptr) == ui::kDialogFailed) {
        std::cerr << "rodtab: the window cannot be shown: " << window.loadError() << "\n";
        return 1;
    }
    switch (window.end()) {
    case stockedit::EditorEnd::LoadFailed:
    case stockedit::EditorEnd::WriteFailed:
        return 1;
    default:
        return 0;
    }
}
