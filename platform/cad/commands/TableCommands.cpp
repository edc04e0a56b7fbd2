// STYLE and LAYER: text-style and layer records of the current drawing.
// Names compare without regard to case, as symbol tables do; the names
// of layer prompts may be lists separated by commas and wildcard patterns.
#include "platform/cad/commands/TableCommands.h"

#include "platform/base/Ascii.h"

#include "platform/cad/commands/CommandSupport.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/ed/Units.h"
#include "platform/cad/ed/WcMatch.h"
#include "platform/cad/rx/adsdef.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace cad::commands {

namespace {

// Lets the user define text styles and edit layer records by question and answer. Once
// registerTableCommands has put both commands on the stack, each one asks through prompts() and
// stops when an answer is cancelled. The style command gathers its answers in local variables and
// opens nothing for write until the last is in, so a cancel leaves the drawing as it was. The
// layer command loops over its options and applies each at once, so options already finished
// survive a later cancel. Layers are reached by pattern through forLayers, or by exact name
// through layerNamed.
ed::Prompts& prompts() {
    return editor().prompts();
}

// A symbol name: no blanks, none of the characters a file or a
// pattern gives a meaning.
bool validName(const std::string& name) {
    // An empty name is refused here, so callers that give Enter a meaning must handle it before
    // they call.
    if (name.empty() || name.size() > 255)
        return false;
    // The cast is needed because std::isspace is undefined for negative values, which bytes above
    // 127 become where char is signed. "A B" fails on the blank and "A*" on the star.
    for (char c : name)
        if (std::isspace(static_cast<unsigned char>(c)) ||
            std::string_view("<>/\\\":;?*|,=`").find(c) != std::string_view::npos)
            return false;
    return true;
}

// --- STYLE -----------------------------------------------------------------

bool askReal(const std::string& prompt, double current, double& value) {
    // Callers pass one variable as both current and value. That works because current is taken by
    // value, so the default survives when getDist overwrites value.
    value = current;
    int rc = prompts().getDist(nullptr, prompt, value);
    // Enter counts as success and puts the default back, whatever getDist left in value. Only
    // results other than RTNONE and RTNORM make the caller give up.
    if (rc == RTNONE) {
        value = current;
        return true;
    }
    return rc == RTNORM;
}

void styleCommand() {
    AcDbDatabase& db = drawing();
    // This name stays as the offered default when the record of the current style cannot be
    // opened.
    std::string current = "STANDARD";
    {
        AcDbObjectPointer<AcDbTextStyleTableRecord> rec(db.textstyle(), AcDb::kForRead);
        if (rec)
            current = rec->nameRef();
    }
    std::string name;
    if (prompts().getString(ed::StringBlanks::End,
                            "\nText style name (or ?) <" + current + ">: ", name) != RTNORM)
        return;
    if (name.empty())
        name = current;
    // The question mark has to be tested before validName, which refuses it as a wildcard
    // character.
    if (name == "?") {
        AcDbObjectPointer<AcDbTextStyleTable> table(db.textStyleTableId(), AcDb::kForRead);
        if (!table)
            return;
        for (AcDbObjectId id : table->recordIds()) {
            // A record that cannot be opened is left out of the list, and the listing goes on with
            // the next.
            AcDbObjectPointer<AcDbTextStyleTableRecord> rec(id, AcDb::kForRead);
            if (!rec)
                continue;
            const char* font = "";
            rec->fileName(font);
            editor().write("\nStyle name: " + rec->nameRef() + "  Font file: " + font);
            editor().write("\n   Height: " + distanceText(rec->textSize()) +
                           "  Width factor: " + distanceText(rec->xScale()) +
                           "  Obliquing angle: " + angleText(rec->obliquingAngle()));
        }
        return;
    }
    if (!validName(name)) {
        editor().write("\nInvalid style name \"" + name + "\".");
        editor().markCommand(ed::CommandOutcome::Failed);
        return;
    }
    // New styles are therefore stored in upper case: "roman" is added as ROMAN.
    name = base::upperAscii(name);

    AcDbObjectPointer<AcDbTextStyleTable> table(db.textStyleTableId(), AcDb::kForRead);
    if (!table)
        return;
    AcDbObjectId id;
    // Any status but eOk counts as a new style. In that case id gets its value later, from the add
    // call.
    bool isNew = table->getAt(name.c_str(), id) != Acad::eOk;
    // These are the defaults of a new style. For an existing one the record's own values replace
    // them, so pressing Enter at each prompt keeps the style as it is.
    std::string font = "txt";
    double height = 0.0, width = 1.0, oblique = 0.0;
    if (!isNew) {
        AcDbObjectPointer<AcDbTextStyleTableRecord> rec(id, AcDb::kForRead);
        if (rec) {
            const char* f = "";
            rec->fileName(f);
            // Assigning to the string copies the text, so font does not depend on the record,
            // which closes at the end of this block.
            font = f;
            height = rec->textSize();
            width = rec->xScale();
            oblique = rec->obliquingAngle();
        }
    }
    // Closed before the questions start, so the table is not held while the user answers and can
    // be opened for write further down. An object still open for read refuses a second open for
    // write.
    table.close();
    if (isNew)
        editor().write("\nNew style.");
    std::string fontAnswer;
    if (prompts().getString(ed::StringBlanks::Allowed,
                            "\nFont file <" + font + ">: ", fontAnswer) != RTNORM)
        return;
    if (!fontAnswer.empty())
        font = fontAnswer;
    // The flags of initget hold for the next prompt only, which is why they are set again before
    // the width factor. A height of 0 is accepted, but a width factor of 0 is not.
    prompts().initget(ed::kNoNegative, "");
    if (!askReal("\nHeight <" + distanceText(height) + ">: ", height, height))
        return;
    prompts().initget(ed::kNoNegative | ed::kNoZero, "");
    if (!askReal("\nWidth factor <" + distanceText(width) + ">: ", width, width))
        return;
    std::string answer;
    // Asks until the angle is acceptable, Enter keeps the old one, or the user cancels.
    while (true) {
        if (prompts().getString(ed::StringBlanks::End,
                                "\nObliquing angle <" + angleText(oblique) + ">: ", answer) !=
            RTNORM)
            return;
        if (answer.empty())
            break;
        auto value =
            ed::parseAngle(answer, static_cast<int>(editor().sysvars().getInt("AUNITS", 0)));
        // std::remainder folds whole turns away before the limit is checked: 350 degrees becomes
        // -10 and passes, while 95 stays 95 and fails. The folded value serves the test only;
        // oblique receives the angle as parsed.
        if (value && std::fabs(std::remainder(*value, 2 * std::numbers::pi)) <=
                         85.0 * std::numbers::pi / 180.0) {
            oblique = *value;
            break;
        }
        editor().write("\nThe obliquing angle must lie between -85 and 85 degrees.");
    }

    // Only a new style needs the table open for write. The block ends before the record is
    // reopened below, so both the table and the new record are closed by then.
    if (isNew) {
        AcDbObjectPointer<AcDbTextStyleTable> writable(db.textStyleTableId(), AcDb::kForWrite);
        if (!writable) {
            editor().write("\nThe text style table cannot be changed now.");
            editor().markCommand(ed::CommandOutcome::Failed);
            return;
        }
        // The unique_ptr owns the record until add succeeds, so a refused name or a failed add
        // deletes it on return.
        auto rec = std::make_unique<AcDbTextStyleTableRecord>();
        if (rec->setName(name.c_str()) != Acad::eOk || writable->add(id, rec.get()) != Acad::eOk) {
            editor().write("\nThe style " + name + " cannot be made.");
            editor().markCommand(ed::CommandOutcome::Failed);
            return;
        }
        // After a successful add the database owns the record. It must be closed, not deleted,
        // hence the release.
        rec.release()->close();
    }
    // New and existing styles meet here, with id filled by add or by getAt, and the answers are
    // written in one place.
    AcDbObjectPointer<AcDbTextStyleTableRecord> rec(id, AcDb::kForWrite);
    if (!rec) {
        editor().write("\nThe style " + name + " cannot be changed now.");
        editor().markCommand(ed::CommandOutcome::Failed);
        return;
    }
    rec->setFileName(font.c_str());
    rec->setTextSize(height);
    rec->setXScale(width);
    rec->setObliquingAngle(oblique);
    rec.close();
    // Editing an existing style also makes it the current one.
    db.setTextstyle(id);
    editor().write("\n" + name + " is now the current text style.");
}

// --- LAYER -----------------------------------------------------------------

// The colour names the host knows besides numbers.
int colourFromText(const std::string& text) {
    // The order matters, because a name's position plus one is its colour index: GREEN stands at
    // position 2 and gives 3.
    static const char* const kNames[] = {"RED",  "YELLOW",  "GREEN", "CYAN",
                                         "BLUE", "MAGENTA", "WHITE"};
    std::string u = base::upperAscii(text);
    for (int i = 0; i < 7; ++i)
        if (u == kNames[i])
            return i + 1;
    char* end = nullptr;
    // The whole text must be a number from 1 to 255. "12a" stops at the letter, an empty text
    // converts nothing, and 256 is out of range. All of them return 0, which callers take as
    // invalid.
    long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || v < 1 || v > 255)
        return 0;
    return static_cast<int>(v);
}

// Empty parts are dropped, so "A,,B," gives A and B. Blanks are not trimmed and stay part of the
// name.
std::vector<std::string> splitNames(const std::string& list) {
    std::vector<std::string> names;
    std::string current;
    for (char c : list) {
        if (c == ',') {
            if (!current.empty())
                names.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        names.push_back(current);
    return names;
}

// Applies change to every layer whose name matches one of the patterns;
// returns how many matched.
int forLayers(const std::string& patterns,
              const std::function<void(AcDbLayerTableRecord&)>& change) {
    AcDbObjectPointer<AcDbLayerTable> table(drawing().layerTableId(), AcDb::kForRead);
    if (!table)
        return 0;
    // The ids are copied out so that the table can be closed before any record is opened or
    // changed.
    std::vector<AcDbObjectId> ids = table->recordIds();
    table.close();
    int matched = 0;
    // Both sides are put in upper case to make the match ignore case. The list is not split here;
    // wcMatch receives it whole, commas included.
    std::string pattern = base::upperAscii(patterns);
    for (AcDbObjectId id : ids) {
        // Each record is opened for write before its name is compared, even when the caller only
        // lists layers. A record that is already open elsewhere is skipped and not counted, so
        // callers must not hold a layer open across this call.
        AcDbObjectPointer<AcDbLayerTableRecord> rec(id, AcDb::kForWrite);
        if (!rec || rec->isErased())
            continue;
        if (!ed::wcMatch(base::upperAscii(rec->nameRef()), pattern))
            continue;
        // Counts names that matched, not changes made: a layer that the callback declines to alter
        // is still counted.
        ++matched;
        change(*rec.object());
    }
    if (matched == 0)
        editor().write("\nNo matching layer names found.");
    return matched;
}

// The layer of that name; made when missing and `make`.
enum class Missing { Refuse, Make };
// Returns a null id for every failure: the table cannot be opened, the layer is missing under
// Refuse, the name is invalid, or the add fails. Only the invalid name prints its own message, so
// callers report the null id themselves.
AcDbObjectId layerNamed(const std::string& name, Missing missing) {
    AcDbDatabase& db = drawing();
    AcDbObjectPointer<AcDbLayerTable> table(db.layerTableId(), AcDb::kForRead);
    if (!table)
        return AcDbObjectId();
    AcDbObjectId id;
    if (table->getAt(name.c_str(), id) == Acad::eOk)
        return id;
    if (missing == Missing::Refuse)
        return AcDbObjectId();
    // Checked only after the lookup has failed, so an existing layer is found even if its name
    // would be refused for a new one.
    if (!validName(name)) {
        editor().write("\nInvalid layer name \"" + name + "\".");
        return AcDbObjectId();
    }
    // The table is raised from read to write only when a layer must be added; finding an existing
    // one never needs write access.
    if (table->upgradeOpen() != Acad::eOk)
        return AcDbObjectId();
    auto rec = std::make_unique<AcDbLayerTableRecord>();
    if (rec->setName(name.c_str()) != Acad::eOk || table->add(id, rec.get()) != Acad::eOk)
        return AcDbObjectId();
    // Ownership has passed to the database with the add, as for a new text style.
    rec.release()->close();
    return id;
}

// Falls back to "0" when the record cannot be opened. Callers build their prompts with it before
// or after forLayers, not inside the callback, where the current layer may be open for write.
std::string currentLayerName() {
    AcDbObjectPointer<AcDbLayerTableRecord> rec(drawing().clayer(), AcDb::kForRead);
    return rec ? rec->nameRef() : "0";
}

bool askNames(const std::string& prompt, std::string& names) {
    return prompts().getString(ed::StringBlanks::End, prompt, names) == RTNORM;
}

void listLayers() {
    std::string patterns;
    if (!askNames("\nLayer name(s) to list <*>: ", patterns))
        return;
    if (patterns.empty())
        patterns = "*";
    editor().write("\n\nLayer name          State        Color    Linetype");
    forLayers(patterns, [&](AcDbLayerTableRecord& rec) {
        std::string name = rec.nameRef();
        std::string state = rec.isOff() ? "Off" : "On";
        if (rec.isFrozen())
            state += " Frozen";
        if (rec.isLocked())
            state += " Locked";
        char line[256];
        // The column widths pad but do not cut, so a name longer than 19 characters pushes the
        // later columns right. snprintf cuts the line as a whole at the buffer size.
        std::snprintf(line, sizeof line, "\n%-19s %-12s %-8d %s", name.c_str(), state.c_str(),
                      rec.colorIndex(), rec.linetypeName());
        editor().write(line);
    });
    editor().write("\n\nCurrent layer: " + currentLayerName());
}

void layerCommand() {
    AcDbDatabase& db = drawing();
    while (true) {
        // Set on every pass, since it holds for one prompt. The capitals are the shortest accepted
        // input, so L means Ltype and LO means LOck. The keyword comes back spelled as in this
        // list, and the comparisons below rely on that spelling.
        prompts().initget(0, "? Make Set New ON OFF Color Ltype Freeze Thaw LOck Unlock");
        std::string option;
        int rc = prompts().getKword("\n?/Make/Set/New/ON/OFF/Color/Ltype/Freeze/Thaw/LOck/Unlock: ",
                                    option);
        // Enter ends the loop here just as a cancel does.
        if (rc != RTNORM)
            return;
        std::string names;
        if (option == "?") {
            listLayers();
        } else if (option == "Make" || option == "Set") {
            std::string name;
            if (!askNames("\nNew current layer <" + currentLayerName() + ">: ", name))
                return;
            if (name.empty())
                continue;
            // The name is looked up literally, so a wildcard pattern cannot select the layer to
            // make current.
            AcDbObjectId id = layerNamed(name, option == "Make" ? Missing::Make : Missing::Refuse);
            if (id.isNull()) {
                editor().write("\nCannot find layer " + name + ".");
                continue;
            }
            AcDbObjectPointer<AcDbLayerTableRecord> rec(id, AcDb::kForRead);
            // Together with the check under Freeze, this keeps the current layer from being a
            // frozen one.
            if (rec && rec->isFrozen()) {
                editor().write("\nCannot set current layer to a frozen layer.");
                continue;
            }
            rec.close();
            db.setClayer(id);
        } else if (option == "New") {
            if (!askNames("\nNew layer name(s): ", names))
                return;
            // Each name is tried on its own, so one bad name does not stop the rest. A layer that
            // already exists is returned as found and draws no message.
            for (const std::string& name : splitNames(names))
                if (layerNamed(name, Missing::Make).isNull())
                    editor().write("\nLayer " + name + " was not made.");
        } else if (option == "ON" || option == "OFF") {
            if (!askNames(option == "ON" ? "\nLayer name(s) to turn On: "
                                         : "\nLayer name(s) to turn Off: ",
                          names))
                return;
            bool off = option == "OFF";
            forLayers(names, [off](AcDbLayerTableRecord& rec) { rec.setIsOff(off); });
        } else if (option == "Freeze" || option == "Thaw") {
            if (!askNames(option == "Freeze" ? "\nLayer name(s) to Freeze: "
                                             : "\nLayer name(s) to Thaw: ",
                          names))
                return;
            bool freeze = option == "Freeze";
            AcDbObjectId current = db.clayer();
            forLayers(names, [&](AcDbLayerTableRecord& rec) {
                // Freezing "*" thus freezes the other layers and reports this one. Thaw is let
                // through for the current layer too.
                if (freeze && rec.objectId() == current) {
                    editor().write("\nCannot freeze layer " + rec.nameRef() +
                                   ". It is the CURRENT layer.");
                    return;
                }
                rec.setIsFrozen(freeze);
            });
        } else if (option == "LOck" || option == "Unlock") {
            if (!askNames(option == "LOck" ? "\nLayer name(s) to Lock: "
                                           : "\nLayer name(s) to Unlock: ",
                          names))
                return;
            bool lock = option == "LOck";
            forLayers(names, [lock](AcDbLayerTableRecord& rec) { rec.setIsLocked(lock); });
        } else if (option == "Color") {
            std::string colourText;
            if (!askNames("\nColor: ", colourText))
                return;
            int colour = colourFromText(colourText);
            // The colour is checked before the layer names are asked for, and a bad one leads back
            // to the option prompt.
            if (colour == 0) {
                editor().write("\nInvalid color: \"" + colourText + "\".");
                continue;
            }
            if (!askNames("\nLayer name(s) for color " + std::to_string(colour) + " <" +
                              currentLayerName() + ">: ",
                          names))
                return;
            if (names.empty())
                names = currentLayerName();
            forLayers(names, [colour](AcDbLayerTableRecord& rec) {
                rec.setColorIndex(static_cast<Adesk::Int16>(colour));
            });
        } else if (option == "Ltype") {
            std::string linetype;
            if (!askNames("\nLinetype <CONTINUOUS>: ", linetype))
                return;
            if (linetype.empty())
                linetype = "CONTINUOUS";
            linetype = base::upperAscii(linetype);
            if (!askNames("\nLayer name(s) for linetype " + linetype + " <" + currentLayerName() +
                              ">: ",
                          names))
                return;
            if (names.empty())
                names = currentLayerName();
            // Capturing linetype by reference is sound because forLayers runs the callback before
            // it returns.
            forLayers(names,
                      [&](AcDbLayerTableRecord& rec) { rec.setLinetypeName(linetype.c_str()); });
        }
    }
}

} // namespace

void registerTableCommands() {
    ed::CommandStack& stack = ed::CommandStack::instance();
    // Modal commands cannot be started while another command is running.
    auto modal = static_cast<ed::CommandFlags>(ed::CommandFlag::Modal);
    stack.add(kCommandGroup, "STYLE", "STYLE", modal, styleCommand);
    stack.add(kCommandGroup, "LAYER", "LAYER", modal, layerCommand);
}

} // namespace cad::commands
