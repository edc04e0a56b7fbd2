// cadhost: the CAD host. Reads commands from the terminal or from scripts,
// prints the command line on standard output, loads the start-up list and
// start-up file, opens the drawing named on its command line, and runs until
// QUIT or the end of the input.
#include "platform/cad/app/DialogBackend.h"
#include "platform/cad/app/Publish.h"
#include "platform/cad/app/WindowModule.h"

#include "platform/cad/commands/BuiltinCommands.h"
#include "platform/cad/commands/FileCommands.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/ed/DynamicLinker.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/FileSearch.h"
#include "platform/cad/ed/HostCommands.h"
#include "platform/cad/ed/InputSource.h"
#include "platform/cad/lisp/Interpreter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Resources.h"
#include "platform/ui/qt/BackendChoice.h"
#include "platform/ui/text/LineSource.h"
#include "platform/ui/text/TextBackend.h"
#include "platform/win/ModuleSearch.h"
#include "platform/win/SettingsReport.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: cadhost [options] [drawing]\n"
    "       cadhost --publish DIR [-j N] DRAWING...\n"
    "\n"
    "Runs the CAD host. Commands come from the terminal (standard input, typed\n"
    "or piped, counts as a user typing) or from scripts.\n"
    "\n"
    "Options:\n"
    "  -b FILE        run the script FILE; may be given several times, the\n"
    "                 scripts run in order and the host exits after the last\n"
    "                 without asking about unsaved changes\n"
    "  --ui text|qt   the dialog backend (text: dialogs print their state and\n"
    "                 take DLG lines from the input; qt: real windows and the\n"
    "                 drawing window with its command line, the default when\n"
    "                 a display exists)\n"
    "  --publish DIR  batch plot: open, plot to DIR/NAME.pdf and save every\n"
    "                 drawing named after the options, with the start-up list\n"
    "                 loaded; prints a summary, exits 1 when one failed\n"
    "  -j N           with --publish: N worker processes (default: one per core)\n"
    "  --help         print this text and exit\n"
    "\n"
    "drawing          a native drawing (.dwg) or a DXF file (.dxf) to open;\n"
    "                 without it the host starts with an unnamed drawing\n";

struct Options {
    std::vector<fs::path> scripts;
    std::string ui;
    std::vector<fs::path> drawings;
    bool help = false;
    std::optional<fs::path> publishFolder;
    int jobs = 0;
    bool publishWorker = false;
};

// Parses the command line; prints the reason and returns false on a mistake.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "-b") {
            if (i + 1 >= argc) {
                std::cerr << "cadhost: -b needs a script file\n";
                return false;
            }
            options.scripts.emplace_back(argv[++i]);
        } else if (arg == "--ui" || arg.rfind("--ui=", 0) == 0) {
            std::string value;
            if (arg == "--ui") {
                if (i + 1 >= argc) {
                    std::cerr << "cadhost: --ui needs text or qt\n";
                    return false;
                }
                value = argv[++i];
            } else {
                value = arg.substr(5);
            }
            if (value != "text" && value != "qt") {
                std::cerr << "cadhost: --ui takes text or qt, not \"" << value << "\"\n";
                return false;
            }
            options.ui = value;
        } else if (arg == "--publish") {
            if (i + 1 >= argc) {
                std::cerr << "cadhost: --publish needs an output folder\n";
                return false;
            }
            options.publishFolder = fs::path(argv[++i]);
        } else if (arg == "-j") {
            char* end = nullptr;
            long n = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
            if (i + 1 >= argc || *end != '\0' || n < 1 || n > 1024) {
                std::cerr << "cadhost: -j needs a number of workers from 1 to 1024\n";
                return false;
            }
            options.jobs = static_cast<int>(n);
            ++i;
        } else if (arg == "--publish-worker") {
            options.publishWorker = true;
        } else if (!arg.empty() && arg.front() == '-') {
            std::cerr << "cadhost: unknown option \"" << arg << "\" (see --help)\n";
            return false;
        } else {
            options.drawings.emplace_back(arg);
        }
    }
    if (options.publishFolder) {
        if (options.drawings.empty()) {
            std::cerr << "cadhost: --publish needs the drawings to publish\n";
            return false;
        }
    } else if (options.jobs != 0) {
        std::cerr << "cadhost: -j goes with --publish\n";
        return false;
    } else if (options.drawings.size() > 1) {
        std::cerr << "cadhost: only one drawing can be opened\n";
        return false;
    }
    return true;
}

// The folder of the built or installed modules: "lib" beside the folder of
// the program ("bin/cadhost" and "lib/*.so", "lib/*.arx").
fs::path moduleFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    fs::path lib = exe.parent_path().parent_path() / "lib";
    return fs::is_directory(lib, ec) ? lib : exe.parent_path();
}

// Opens the drawing named on the command line; on failure says why and
// keeps the unnamed drawing.
void openStartDrawing(cad::ed::Editor& editor, const fs::path& path) {
    std::string why;
    std::unique_ptr<AcDbDatabase> db = cad::commands::loadDrawing(path, why);
    if (!db) {
        editor.write("\nCannot open \"" + path.string() + "\": " + why);
        return;
    }
    editor.replaceDrawing(std::move(db), path);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options))
        return 2;
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    if (options.publishFolder) {
        std::error_code ec;
        fs::path self = fs::read_symlink("/proc/self/exe", ec);
        if (ec) {
            std::cerr << "cadhost: cannot find the host's own program: " << ec.message() << "\n";
            return 2;
        }
        cad::app::PublishOutput output;
        output.line = [](const std::string& line) { std::cout << line << "\n" << std::flush; };
        output.error = [](const std::string& why) { std::cerr << "cadhost: " << why << "\n"; };
        return cad::app::publish({*options.publishFolder, options.jobs, options.drawings}, self,
                                 output);
    }
    const fs::path drawing = options.drawings.empty() ? fs::path() : options.drawings.front();

    ui::setApplicationName("cadhost");
    cad::ed::Editor editor;
    // Settings that cannot be kept are said on the command line, where a
    // user of the windows looks too, once per cause.
    win::ScopedSettingsReporter settingsReport(
        [&editor](std::string_view message) { editor.write("\n" + std::string(message)); });
    fs::path modules = moduleFolder();
    if (!modules.empty()) {
        win::addLibraryFolder(modules);
        editor.fileSearch().addModuleFolder(modules);
        ui::Resources::global().addFolder(modules / "resources");
    }
    cad::ed::registerHostCommands();
    cad::commands::registerBuiltinCommands();
    {
        std::error_code ec;
        fs::path self = fs::read_symlink("/proc/self/exe", ec);
        if (!ec)
            cad::app::registerPublishCommand(self);
    }

    // Input: the scripts in order, or the terminal.
    for (const fs::path& script : options.scripts) {
        std::string error;
        std::unique_ptr<cad::ed::InputSource> source = cad::ed::openScriptFile(script, error);
        if (!source) {
            std::cerr << "cadhost: " << error << "\n";
            return 1;
        }
        editor.input().appendSource(std::move(source));
    }
    // Dialogs: real windows when a display exists and --ui text is not
    // given, else the text backend, which reads its DLG lines from the same
    // input as the command line.
    ui::text::FunctionLineSource dialogInput([&editor] { return editor.input().nextLine(); });
    ui::text::TextBackend* textBackend = nullptr;
    ui::BackendChoice choice = ui::chooseBackend(argc, argv, [&]() -> std::unique_ptr<ui::Backend> {
        // The backend writes whole lines; the command line starts its lines
        // with the break instead, as every message does.
        auto text =
            std::make_unique<ui::text::TextBackend>(dialogInput, [&editor](std::string_view out) {
                if (!out.empty() && out.back() == '\n')
                    out.remove_suffix(1);
                editor.write("\n");
                editor.write(out);
            });
        textBackend = text.get();
        return text;
    });
    if (!choice.note.empty())
        std::cerr << "cadhost: " << choice.note << "\n";
    if (textBackend) {
        // A transcript shows the dialog actions read from a script or a pipe.
        if (!options.scripts.empty() || !isatty(STDIN_FILENO))
            textBackend->setEcho(ui::text::Echo::On);
        editor.setDialogLineHandler(
            [textBackend](std::string_view line) { textBackend->handleLineWithoutDialog(line); });
    }
    if (choice.kind == ui::BackendKind::Qt)
        // Escape in a window stops a running plot.
        editor.setInterruptSource([] { return ui::escapePressed(); });
    ui::ScopedBackend backend(
        std::make_unique<cad::app::DialogBackend>(std::move(choice.backend), editor));

    // With real windows the drawing is shown in the host's main window,
    // whose command line takes the commands (scripts given with -b run in
    // it and end the host as they do at the terminal). It is open before
    // the start-up list loads, so the plug-ins find it as their owner.
    std::unique_ptr<cad::app::WindowModule> window;
    if (choice.kind == ui::BackendKind::Qt && !options.publishWorker) {
        std::string why;
        window = cad::app::WindowModule::open(modules, editor,
                                              options.scripts.empty()
                                                  ? cad::app::WindowInput::CommandLine
                                                  : cad::app::WindowInput::ScriptsOnly,
                                              why);
        if (!window)
            std::cerr << "cadhost: " << why << "; commands from the terminal\n";
    }
    if (!window && options.scripts.empty() && !options.publishWorker) {
        // Piped input does not echo itself; the command line shows the
        // answers then, as for a script.
        cad::ed::Echo echo = isatty(STDIN_FILENO) ? cad::ed::Echo::None : cad::ed::Echo::Answers;
        auto terminal =
            std::make_unique<cad::ed::StreamSource>(std::cin, cad::ed::SourceKind::Terminal, echo);
        // Long work looks here for a "^C" typed ahead.
        terminal->setDescriptor(STDIN_FILENO);
        if (choice.kind == ui::BackendKind::Qt)
            // Windows stay live while the host waits for the user.
            terminal->setBeforeRead([] { ui::waitForInput(STDIN_FILENO); });
        editor.input().appendSource(std::move(terminal));
    }

    // The start-up list and start-up file come first, so the drawing named
    // on the command line is read by the classes of the modules they load
    // (not as proxies). Its folder is on the path meanwhile only so that a
    // start-up file planted beside it is named when it is refused: code
    // never runs from there.
    if (!drawing.empty()) {
        std::error_code ec;
        editor.fileSearch().setDrawingFolder(fs::absolute(drawing, ec).parent_path());
    }
    editor.linker().loadStartupList("acad.rx");
    editor.lisp().loadStartupFile("acad.lsp");
    editor.fileSearch().setDrawingFolder({});
    if (!drawing.empty())
        openStartDrawing(editor, drawing);
    editor.lisp().runStartupFunction();

    // The process ends with the editor: its drawing's memory goes back to
    // the system whole instead of object by object.
    editor.setDrawingAtExit(cad::ed::Editor::DrawingAtExit::kLeftToTheProcessEnd);
    if (options.publishWorker) {
        cad::app::runPublishWorker(editor);
        return 0;
    }
    editor.run();
    editor.finishLine();
    std::cout.flush();
    return 0;
}
