// SETVAR, ARX and QUIT.
#include "platform/cad/ed/HostCommands.h"

#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/DynamicLinker.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/ed/Units.h"
#include "platform/cad/rx/adsdef.h"

#include <cmath>

namespace cad::ed {

namespace {

// The value typed for a variable of that type; nullopt when it does not
// read as one.
std::optional<VarValue> parseValue(Editor& editor, const SysVarDefinition& def,
                                   const std::string& text) {
    // The definition's type picks the reader. A nullopt from here is turned into
    // SetStatus::BadValue by setvarCommand, which then asks again.
    switch (def.type) {
    case VarType::Short:
    case VarType::Long: {
        char* end = nullptr;
        long v = std::strtol(text.c_str(), &end, 10);
        // Both tests are needed because strtol stops at the first character it cannot use: "abc"
        // leaves end at the start, and "12abc" yields 12 with end at the "a". Only a text read to
        // its end counts as a number.
        if (end == text.c_str() || *end != '\0')
            return std::nullopt;
        return VarValue(v);
    }
    case VarType::Real: {
        auto v = parseDistance(text);
        if (!v)
            return std::nullopt;
        return VarValue(*v);
    }
    case VarType::String:
        // A lone "." gives the empty string, since an empty answer already means "keep the current
        // value" in setvarCommand.
        return VarValue(text == "." ? std::string() : text);
    case VarType::Point2d:
    case VarType::Point3d: {
        auto p = editor.prompts().parsePoint(text, nullptr);
        if (!p)
            return std::nullopt;
        return VarValue(*p);
    }
    }
    return std::nullopt;
}

// Lists all variables for "?", shows a read-only one, or keeps asking for a new value until one is
// accepted or the prompt is left.
void setvarCommand() {
    Editor& editor = Editor::current();
    Prompts& prompts = editor.prompts();
    // A name the editor already holds skips the name prompt, which is how a variable typed as a
    // command comes straight to its value.
    std::string name = editor.takeTypedVariable();
    int rc = RTNORM;
    if (name.empty()) {
        rc = prompts.getString(StringBlanks::End, "\nVariable name or ?: ", name);
        if (rc != RTNORM || name.empty())
            return;
    }
    SysVars& vars = editor.sysvars();
    if (name == "?") {
        for (const std::string& n : vars.names()) {
            const SysVarDefinition* def = vars.definition(n);
            auto value = vars.get(n);
            std::string shown = value ? formatVarValue(*value, def->type) : "";
            if (def->type == VarType::String)
                shown = "\"" + shown + "\"";
            // Values line up at column 16: a 6-letter name gets 10 blanks. A name of 16 letters or
            // more gets one blank, and the test keeps the unsigned subtraction from wrapping
            // round.
            editor.write("\n" + n + std::string(n.size() < 16 ? 16 - n.size() : 1, ' ') + shown +
                         (def->access == VarAccess::ReadOnly ? "  (read only)" : ""));
        }
        return;
    }
    const SysVarDefinition* def = vars.definition(name);
    if (!def) {
        editor.write("\nUnknown variable name.  Type SETVAR ? for a list of variables.");
        editor.markCommand(CommandOutcome::Failed);
        return;
    }
    auto current = vars.get(name);
    std::string shown = current ? formatVarValue(*current, def->type) : "";
    // Showing a read-only variable is a normal result, so the command is not marked as failed.
    if (def->access == VarAccess::ReadOnly) {
        editor.write("\n" + def->name + " = " +
                     (def->type == VarType::String ? "\"" + shown + "\"" : shown) + " (read only)");
        return;
    }
    // The text in the angle brackets was made before the loop, so a repeated prompt offers the
    // same current value.
    while (true) {
        std::string text;
        std::string prompt = "\nEnter new value for " + def->name + " <" + shown + ">: ";
        // Only a string value may hold blanks; for the other types a blank ends the answer just as
        // Enter does.
        rc = prompts.getString(
            def->type == VarType::String ? StringBlanks::Allowed : StringBlanks::End, prompt, text);
        if (rc != RTNORM || text.empty())
            return;
        auto value = parseValue(editor, *def, text);
        // Text that did not parse never reaches vars.set, but is handled like a value the variable
        // refused.
        SetStatus status = value ? vars.set(name, *value) : SetStatus::BadValue;
        if (status == SetStatus::Ok)
            return;
        // This refusal depends on where the value comes from, not on the value, so the loop ends
        // instead of reading further answers.
        if (status == SetStatus::TypedOnly) {
            editor.write("\n" + def->name +
                         " can be changed only by typing it at the Command: prompt, not from a "
                         "script or AutoLISP.");
            editor.markCommand(CommandOutcome::Failed);
            return;
        }
        // Equal limits, such as 0 and 0, are taken as no range to quote. The choice looks only at
        // the definition, so "abc" typed for a variable with limits also gets the range message.
        if (def->minimum != def->maximum)
            editor.printf("\nValue must be between %g and %g.", def->minimum, def->maximum);
        else
            editor.write("\nInvalid value.");
    }
}

void arxCommand() {
    Editor& editor = Editor::current();
    Prompts& prompts = editor.prompts();
    prompts.initget(0, "? Load Unload");
    std::string option;
    int rc = prompts.getKword("\n?/Load/Unload: ", option);
    if (rc != RTNORM)
        return;
    DynamicLinker& linker = editor.linker();
    if (option == "?") {
        editor.write("\nLoaded applications:");
        for (const auto& app : linker.applications())
            editor.write("\n  " + app->name + (app->locked ? "  (locked)" : ""));
        return;
    }
    // One prompt serves both remaining options; from here on, whatever is not "Load" is handled as
    // Unload. Blanks are allowed so that a path containing them can be given whole.
    std::string name;
    rc = prompts.getString(
        StringBlanks::Allowed,
        option == "Load" ? "\nApplication to load: " : "\nApplication to unload: ", name);
    if (rc != RTNORM || name.empty())
        return;
    if (option == "Load") {
        // On failure nothing is written here; the command is only marked as failed.
        if (linker.load(name) == LoadStatus::Ok)
            editor.write("\n" + name + " loaded.");
        else
            editor.markCommand(CommandOutcome::Failed);
    } else {
        if (linker.unload(name) == UnloadStatus::Ok)
            editor.write("\n" + name + " unloaded.");
        else
            editor.markCommand(CommandOutcome::Failed);
    }
}

void quitCommand() {
    Editor& editor = Editor::current();
    // A script (and a batch run) quits without asking; a user at the
    // terminal is asked when the drawing has changes.
    bool script = (editor.commandActive() & static_cast<int>(Activity::Script)) != 0;
    // A script skips the question even when the drawing has changes, so its next line is not used
    // up as the answer.
    if (!script && editor.isModified()) {
        editor.prompts().initget(0, "Yes No");
        std::string answer;
        int rc = editor.prompts().getKword(
            "\nThe drawing has unsaved changes. Discard them and quit? Yes/<No>: ", answer);
        if (rc == RTCAN)
            return;
        // Everything but "Yes" counts as the default No, including an answer left empty, and the
        // drawing stays open.
        if (answer != "Yes") {
            editor.markCommand(CommandOutcome::Cancelled);
            return;
        }
    }
    editor.requestQuit();
}

} // namespace

void registerHostCommands() {
    CommandStack& stack = CommandStack::instance();
    // SETVAR stands for the whole group: the three commands are added together below, so finding
    // it means there is nothing left to do.
    if (stack.lookup(kHostCommandGroup, "SETVAR"))
        return;
    // Transparent lets SETVAR run while another command is waiting for input; ARX and QUIT are
    // modal and start only from the command prompt.
    stack.add(kHostCommandGroup, "SETVAR", "SETVAR",
              static_cast<CommandFlags>(CommandFlag::Transparent), setvarCommand);
    stack.add(kHostCommandGroup, "ARX", "ARX", static_cast<CommandFlags>(CommandFlag::Modal),
              arxCommand);
    stack.add(kHostCommandGroup, "QUIT", "QUIT", static_cast<CommandFlags>(CommandFlag::Modal),
              quitCommand);
}

} // namespace cad::ed
