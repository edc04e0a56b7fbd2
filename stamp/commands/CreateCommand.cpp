// PSCREATE: a new stamp text with its stamp object, its attachment and its
// registry entry, placed on the command line or set up in the stamp editor,
// optionally following a master stamp. Nothing reaches the drawing before
// the text is appended; after that a failure erases the text.
#include "stamp/commands/StampCommands.h"

#include "stamp/commands/Attaching.h"
#include "stamp/commands/FlowChoice.h"
#include "stamp/commands/PluginState.h"
#include "stamp/commands/StampEditorDialog.h"
#include "stamp/commands/StampPrompts.h"
#include "stamp/commands/TextPlacement.h"
#include "stamp/model/StampAttachment.h"
#include "stamp/model/StampDictionary.h"
#include "stamp/model/StampSettings.h"
#include "stamp/model/StampText.h"
#include "stamp/model/VistagObj.h"

#include "host/CurrentSpace.h"

#include "host/acdb.h"
#include "host/aced.h"

#include <cstdlib>
#include <memory>

namespace vistag {

namespace {

// A new text takes the drawing's current text style, so that it can be
// measured (attachments) and plotted like any text the user writes.
std::unique_ptr<AcDbText> newStampText() {
    auto text = std::make_unique<AcDbText>();
    if (AcDbDatabase* db = acdbCurDwg())
        text->setTextStyle(db->textstyle());
    return text;
}

void copyInto(VistagObj& stamp, const StampOptions& o, bool withKind) {
    stamp.setPrefix(o.prefix);
    if (withKind)
        stamp.setStampKind(o.stampKind);
    stamp.setSuffix(o.suffix);
    stamp.setTimeFormat(o.timeFormat);
    stamp.setIncludePath(o.includePath);
    stamp.setUserType(o.userType);
    stamp.setEnvVar(o.envVar);
    stamp.setIncludeExt(o.includeExt);
    stamp.setDateFormat(o.dateFormat);
    stamp.setDateSep(o.dateSep);
}

AcDbText* openText(AcDbObjectId id) {
    AcDbText* text = nullptr;
    return acdbOpenObject(text, id, AcDb::kForWrite) == Acad::eOk ? text : nullptr;
}

enum class ExtensionMessage { Plain, Numbered };

// Steps shared by both flows once the text is appended: registration, the
// text opened again, its extension dictionary and its attachment. Returns
// the text open for write, or null after the failure was reported (the
// text is then erased when it could be opened).
AcDbText* completeAppendedText(AcDbObjectId textId, const char* reopenFailure) {
    RegisterStamp(textId);
    AcDbText* text = openText(textId);
    if (text == nullptr) {
        ads_printf("%s", reopenFailure);
        return nullptr;
    }
    if (text->createExtensionDictionary() != Acad::eOk) {
        ads_printf("\nUnable to create an Extension Dictionary for the new Plot Stamp Entity!");
        // Our own new text, open for write: nothing refuses its erase.
        (void)text->erase();
        text->close();
        return nullptr;
    }
    if (text->extensionDictionary().isNull()) {
        ads_printf("\nUnable to create an Extension Dictionary for the new Plot Stamp Entity! (2)");
        // Our own new text, open for write: nothing refuses its erase.
        (void)text->erase();
        text->close();
        return nullptr;
    }
    AddAttachment(text, text->extensionDictionary());
    return text;
}

// The stamp object goes under "SheetmarkObject" of the finished text, which
// it then names; both are closed.
void storeStamp(std::unique_ptr<VistagObj> stamp, AcDbText* text) {
    AcDbObjectId textId = text->objectId();
    AcDbObjectId dictId = text->extensionDictionary();
    text->close();
    if (!StoreStampObject(stamp.get(), dictId))
        return;
    VistagObj* stored = stamp.release();
    stored->setTextId(textId);
    stored->close();
}

void createOnCommandLine() {
    CheckDictionary(CreateIfMissing::Yes);
    auto stamp = std::make_unique<VistagObj>();
    std::unique_ptr<AcDbText> text = newStampText();
    StampOptions options;
    if (EditStampOptions(PromptVariant::Create, options) != PromptOutcome::Done)
        return;
    copyInto(*stamp, options, true);

    AcDbObjectId masterId;
    double height = 0.0;
    double rotation = 0.0;
    for (;;) {
        PlacementResult placed =
            askPlacement(*text, PlacementVariant::WithAttach, height, rotation);
        if (placed == PlacementResult::Placed)
            break;
        if (placed == PlacementResult::Cancelled)
            return;
        if (placed == PlacementResult::Refused) {
            ads_printf("\nIllegal selection.");
            return;
        }
        MasterChoice choice = chooseMaster(MasterFlow::CreateCommandLine, {}, masterId);
        if (choice == MasterChoice::Cancelled)
            return;
        if (choice != MasterChoice::Accepted)
            continue;
        AcDbObjectPointer<AcDbText> master(masterId, AcDb::kForRead);
        if (master) {
            text->setPosition(master->position());
            text->setAlignmentPoint(master->alignmentPoint());
            text->setNormal(master->normal());
        }
        height = pluginState().textSize;
        rotation = pluginState().rotation;
        break;
    }
    finishPlacement(*text, height, rotation);
    text->setTextString(ComposeStampString(stamp.get()).c_str());

    AcDbEntity* appended = AppendToCurrentSpace(std::move(text));
    if (appended == nullptr)
        return;
    AcDbObjectId textId = appended->objectId();
    appended->close();
    AcDbText* stampText = completeAppendedText(textId, "\nError creating Plot Stamp Entity! (1)");
    if (stampText == nullptr)
        return;
    if (!masterId.isNull()) {
        AcDbText* master = openText(masterId);
        bool attached = false;
        if (master == nullptr) {
            ads_printf("\nUnable to attach these Plot Stamp entities. (2)");
        } else if (!AttachAskingOffset(master, stampText)) {
            ads_printf("\nUnable to attach these Plot Stamp entities. (1)");
        } else {
            attached = true;
        }
        if (master != nullptr)
            master->close();
        if (!attached) {
            if (stampText == nullptr)
                stampText = openText(textId);
            if (stampText != nullptr) {
                (void)stampText->erase();
                stampText->close();
            }
            return;
        }
    }
    storeStamp(std::move(stamp), stampText);
}

void createInDialog() {
    CheckDictionary(CreateIfMissing::Yes);
    auto stamp = std::make_unique<VistagObj>();
    std::unique_ptr<AcDbText> text = newStampText();
    EditorRecord record;
    record.stampKind = kDwgName;
    record.timeFormat = 0;
    record.userType = 0;
    record.dateFormat = 0;
    ReadSetting("DwgName", "Prefix", record.prefix);
    ReadSetting("DwgName", "Suffix", record.suffix);
    ReadSetting("DwgName", "IncludePath", record.includePath);
    ReadSetting("DwgName", "IncludeExt", record.includeExt);
    ReadSetting("DwgName", "Offset", record.offset);
    StampEditorDialog dialog(record);
    if (dialog.doModal(pluginState().mainWindow) != ui::kIdOk)
        return;
    copyInto(*stamp, record, true);

    AcDbObjectId masterId;
    if (record.attach) {
        if (chooseMaster(MasterFlow::CreateDialog, {}, masterId) != MasterChoice::Accepted)
            return;
    } else if (!PlaceNewStamp(text.get())) {
        return;
    }
    text->setTextString(ComposeStampString(stamp.get()).c_str());
    AcDbEntity* appended = AppendToCurrentSpace(std::move(text));
    if (appended == nullptr)
        return;
    AcDbObjectId textId = appended->objectId();
    appended->close();
    AcDbText* stampText = completeAppendedText(textId, "\nError creating Plot Stamp Entity! (2)");
    if (stampText == nullptr)
        return;
    if (!masterId.isNull()) {
        AcDbText* master = openText(masterId);
        bool attached = false;
        if (master == nullptr) {
            ads_printf("\nUnable to attach these Plot Stamp entities. (4)");
        } else {
            double gap = std::strtod(record.offset.c_str(), nullptr);
            attached = SetVistagAttachment(master, stampText, gap);
            if (!attached)
                ads_printf("\nUnable to attach these Plot Stamp entities. (3)");
            if (master != nullptr)
                master->close();
        }
        if (!attached) {
            if (stampText == nullptr && (stampText = openText(textId)) == nullptr)
                return;
            if (!PlaceNewStamp(stampText)) {
                (void)stampText->erase();
                stampText->close();
                return;
            }
            stampText->setTextString(ComposeStampString(stamp.get()).c_str());
        }
    }
    storeStamp(std::move(stamp), stampText);
}

} // namespace

void psCreate() {
    if (chooseFlow() == Flow::CommandLine)
        createOnCommandLine();
    else
        createInDialog();
}

} // namespace vistag
