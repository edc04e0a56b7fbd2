// PLOT. With CMDDIA 1 and no script running it shows the plot dialog (OK
// plots and sets DIASTAT 1, Cancel sets DIASTAT 0 and ends the command
// normally); otherwise it asks "Plot file name" and "Proceed with plot?"
// ("No" is DIASTAT 0, Enter or "Yes" DIASTAT 1); "^C" at either prompt
// cancels the command (commandCancelled) and writes nothing. The paper,
// orientation, scale and margin come from PLOTPAPER, PLOTORIENT, PLOTSCALE
// and PLOTMARGIN.
#include "platform/cad/commands/PlotCommand.h"

#include "platform/cad/commands/CommandSupport.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/plot/Plot.h"
#include "platform/cad/rx/adsdef.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogResult.h"
#include "platform/ui/MessageBox.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace cad::commands {

namespace fs = std::filesystem;

void definePlotVariables(ed::Editor& ed) {
    auto define = [&](const char* name, ed::VarType type, ed::VarValue value, double lo,
                      double hi) {
        if (ed.sysvars().isDefined(name))
            return;
        ed::SysVarDefinition d;
        d.name = name;
        d.type = type;
        d.defaultValue = std::move(value);
        d.minimum = lo;
        d.maximum = hi;
        ed.sysvars().define(std::move(d));
    };
    define("PLOTPAPER", ed::VarType::String, std::string("A3"), 0, 0);
    define("PLOTORIENT", ed::VarType::Short, 1L, 0, 1);
    define("PLOTSCALE", ed::VarType::Real, 0.0, 0, 1e12);
    define("PLOTMARGIN", ed::VarType::Real, 10.0, 0, 100);
}

namespace {

ed::Prompts& prompts() {
    return editor().prompts();
}

void setDiastat(long value) {
    editor().sysvars().set("DIASTAT", ed::VarValue(value), ed::SysVars::Force::Yes);
}

// The settings as the variables say; a paper name the plot does not know
// falls back to A3 with a message.
plot::PlotSettings settingsFromVariables() {
    const ed::SysVars& vars = editor().sysvars();
    plot::PlotSettings settings;
    settings.space = drawing().tilemode() ? plot::PlotSpace::Model : plot::PlotSpace::Paper;
    std::string paper = vars.getString("PLOTPAPER", "A3");
    auto size = plot::paperSizeFromName(paper);
    if (!size)
        editor().write("\nUnknown paper \"" + paper + "\" in PLOTPAPER; plotting on A3.");
    settings.paper = size.value_or(plot::PaperSize::A3);
    settings.orientation = vars.getInt("PLOTORIENT", 1) == 0 ? plot::Orientation::Portrait
                                                             : plot::Orientation::Landscape;
    double scale = vars.getReal("PLOTSCALE", 0.0);
    settings.scale = scale > 0.0 ? plot::PlotScale::oneTo(scale) : plot::PlotScale::fit();
    settings.marginMm = vars.getReal("PLOTMARGIN", 10.0);
    return settings;
}

/// The index in kFormats of the format a file name's extension names.
std::optional<int> formatIndexOf(const fs::path& path) {
    std::string ext = lowerExtension(path);
    if (ext == ".pdf")
        return 0;
    if (ext == ".svg")
        return 1;
    if (ext == ".png")
        return 2;
    return std::nullopt;
}

bool knownExtension(const fs::path& path) {
    std::string ext = lowerExtension(path);
    return ext == ".pdf" || ext == ".svg" || ext == ".png";
}

void runPlot(const fs::path& path, plot::PlotSettings settings) {
    // A "^C" typed (or next in the script) while the plot runs, or the
    // terminal's interrupt key, stops it; it then leaves no file.
    ed::Editor::InterruptibleWork work;
    settings.interrupted = [] { return editor().interruptRequested(); };
    plot::DrawingPlotResult result = plot::plot(drawing(), settings, path);
    if (result.status == plot::PlotStatus::Interrupted) {
        editor().write("\n" + result.message);
        editor().markCommand(ed::CommandOutcome::Cancelled);
        return;
    }
    if (!result.ok()) {
        editor().write("\nPlot failed: " + result.message);
        editor().markCommand(ed::CommandOutcome::Failed);
        return;
    }
    if (result.counts.unreadable > 0)
        editor().printf("\n%zu entities open elsewhere were left out of the plot.",
                        result.counts.unreadable);
    if (result.counts.cutTexts > 0)
        editor().printf(result.counts.cutTexts == 1
                            ? "\n%zu text longer than %zu bytes was plotted cut at that length."
                            : "\n%zu texts longer than %zu bytes were plotted cut at that length.",
                        result.counts.cutTexts, plot::kMaxPlottedTextBytes);
    if (result.counts.undrawable > 0)
        editor().printf("\n%zu entities of classes the plot does not draw were left out.",
                        result.counts.undrawable);
    editor().write("\nPlot written to " + path.string() + ".");
}

// --- the dialog ----------------------------------------------------------------

enum Control {
    kFile = 301,
    kFormat = 302,
    kPaper = 303,
    kOrientation = 304,
    kScale = 305,
};

constexpr const char* kFormats[] = {"PDF", "SVG", "PNG"};
constexpr const char* kPapers[] = {"A4", "A3", "A2", "A1", "A0", "Letter"};

class PlotDialog : public ui::Dialog {
public:
    PlotDialog(fs::path file, plot::PlotSettings settings)
        : ui::Dialog("cadhost", kPlotDialogId), m_file(std::move(file)),
          m_settings(std::move(settings)) {}

    fs::path file() const { return m_file; }
    const plot::PlotSettings& settings() const { return m_settings; }

protected:
    bool onInitDialog() override {
        control(kFile).setText(m_file.string());
        auto& format = control<ui::ComboBox>(kFormat);
        for (const char* f : kFormats)
            format.addString(f);
        format.setCurrentSelection(formatIndexOf(m_file).value_or(0));
        // The extension typed chooses the format, as on the command line; the
        // drop-down follows it so the user sees what will be written.
        bind(kFile, ui::Event::TextChanged, [this] {
            if (auto index = formatIndexOf(fs::path(control(kFile).text())))
                control<ui::ComboBox>(kFormat).setCurrentSelection(*index);
        });
        // Choosing a format renames the file in the edit to match, so what
        // the edit shows is what OK writes.
        bind(kFormat, ui::Event::SelectionChanged, [this] {
            int index = control<ui::ComboBox>(kFormat).currentSelection();
            fs::path file(control(kFile).text());
            if (index < 0 || file.empty() || formatIndexOf(file) == index)
                return;
            static const char* const kExtensions[] = {".pdf", ".svg", ".png"};
            if (formatIndexOf(file))
                file.replace_extension(kExtensions[index]);
            else
                file += kExtensions[index];
            control(kFile).setText(file.string());
        });
        auto& paper = control<ui::ComboBox>(kPaper);
        for (const char* p : kPapers)
            paper.addString(p);
        paper.setCurrentSelection(paper.findExact(plot::paperSizeName(m_settings.paper)));
        auto& orientation = control<ui::ComboBox>(kOrientation);
        orientation.addString("Landscape");
        orientation.addString("Portrait");
        orientation.setCurrentSelection(m_settings.orientation == plot::Orientation::Landscape ? 0
                                                                                               : 1);
        if (m_settings.scale.kind() == plot::PlotScale::Kind::Fixed) {
            char text[64];
            std::snprintf(text, sizeof text, "1:%g", 1.0 / m_settings.scale.mmPerUnit());
            control(kScale).setText(text);
        }
        return true;
    }

    // A missing file name or a scale that reads as neither "Fit" nor "1:n"
    // keeps the dialog up.
    void onOK() override {
        std::string name = control(kFile).text();
        if (name.empty()) {
            return;
        }
        fs::path file(name);
        // A file name with a format's extension is written as typed; any
        // other name gets the chosen format's extension added, never a
        // replaced one, so the file written is the one the user named.
        if (!formatIndexOf(file)) {
            int format = control<ui::ComboBox>(kFormat).currentSelection();
            static const char* const kExtensions[] = {".pdf", ".svg", ".png"};
            file += kExtensions[format < 0 ? 0 : format];
        }
        std::string scale = control(kScale).text();
        std::optional<plot::PlotScale> chosen;
        if (scale.empty() || scale == "Fit" || scale == "fit") {
            chosen = plot::PlotScale::fit();
        } else if (scale.rfind("1:", 0) == 0) {
            char* end = nullptr;
            double n = std::strtod(scale.c_str() + 2, &end);
            // A scale reaches the plot as typed ones do on the command line:
            // finite ("1:inf" and "1:nan" are refused with the rest).
            if (end != scale.c_str() + 2 && *end == '\0' && n > 0 && std::isfinite(n))
                chosen = plot::PlotScale::oneTo(n);
        }
        if (!chosen) {
            ui::messageBox(this, "The scale must be Fit or 1:n, for instance 1:50.", {},
                           ui::MessageButtons::Ok, ui::MessageIcon::Exclamation);
            return;
        }
        m_file = file;
        m_settings.scale = *chosen;
        auto paper = plot::paperSizeFromName(control<ui::ComboBox>(kPaper).selectedText());
        if (paper)
            m_settings.paper = *paper;
        m_settings.orientation = control<ui::ComboBox>(kOrientation).currentSelection() == 1
                                     ? plot::Orientation::Portrait
                                     : plot::Orientation::Landscape;
        endDialog(ui::kIdOk);
    }

private:
    fs::path m_file;
    plot::PlotSettings m_settings;
};

// --- the command ---------------------------------------------------------------

void plotCommand() {
    fs::path file = defaultFileName(".pdf");
    plot::PlotSettings settings = settingsFromVariables();
    if (dialogsWanted("CMDDIA")) {
        PlotDialog dialog(file, settings);
        int result = dialog.doModal();
        if (result == ui::kIdOk) {
            setDiastat(1);
            runPlot(dialog.file(), dialog.settings());
            return;
        }
        if (result != ui::kDialogFailed) {
            setDiastat(0);
            return;
        }
        // Without a dialog the command line asks, as in a script.
    }
    while (true) {
        std::string answer;
        // A blank ends the name, as for every file name prompt.
        if (prompts().getString(ed::StringBlanks::End,
                                "\nPlot file name <" + file.string() + ">: ", answer) != RTNORM)
            return;
        fs::path chosen = answer.empty() ? file : withDefaultExtension(answer, ".pdf");
        if (knownExtension(chosen)) {
            file = chosen;
            break;
        }
        editor().write("\nThe plot file must end in .pdf, .svg or .png.");
    }
    prompts().initget(0, "No Yes");
    std::string proceed;
    int rc = prompts().getKword("\nProceed with plot? No/<Yes>: ", proceed);
    if (rc == RTCAN)
        return;
    if (rc == RTNORM && proceed == "No") {
        setDiastat(0);
        return;
    }
    setDiastat(1);
    runPlot(file, settings);
}

} // namespace

void registerPlotCommand() {
    ed::CommandStack::instance().add(kCommandGroup, "PLOT", "PLOT",
                                     static_cast<ed::CommandFlags>(ed::CommandFlag::Modal),
                                     plotCommand);
    // A text whose font is replaced by the default is reported where the
    // user reads: on the command line, not on the host's standard error.
    plot::FontRegistry::shared().setReporter([](const std::string& message) {
        if (ed::Editor* active = ed::Editor::active())
            active->write("\n" + message);
        else
            std::fprintf(stderr, "%s\n", message.c_str());
    });
}

} // namespace cad::commands
