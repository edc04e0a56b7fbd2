// PSMODIFY: an existing stamp's kind, labels, options and master link,
// changed on the command line or in the stamp editor. The command keeps
// BusyFlag set throughout, so the update engine ignores its own changes.
#include "stamp/commands/StampCommands.h"

#include "stamp/commands/Attaching.h"
#include "stamp/commands/FlowChoice.h"
#include "stamp/commands/PluginState.h"
#include "stamp/commands/StampEditorDialog.h"
#include "stamp/commands/StampPrompts.h"
#include "stamp/model/StampAttachment.h"
#include "stamp/model/StampFlags.h"
#include "stamp/model/StampSettings.h"
#include "stamp/model/StampText.h"
#include "stamp/model/VistagAttach.h"
#include "stamp/model/VistagObj.h"

#include "host/PickEntity.h"

#include "host/acdb.h"
#include "host/aced.h"

#include <cstdlib>

namespace vistag {

namespace {

// Changes one picked stamp by copying its values into an options record, letting the user edit
// that record, and writing it back. Both flows share the same steps: find the VistagObj of the
// text, note its offset and whether it follows a master, edit, then attach, detach or move it as
// the comparison with the noted state demands. The text is closed while the user answers and is
// opened again by its id. The new values must be in the VistagObj before rewrite runs, because the
// visible string is composed from it.
constexpr const char* kPickPrompt = "\nSelect an QELT Plot Stamp Text entity to modify: ";

// Copies the values held by the stamp object itself. Offset and attach are not among them: the
// callers work those out from OffsetText and followsMaster.
void fillFrom(const VistagObj& stamp, StampOptions& o) {
    o.prefix = stamp.prefix();
    o.stampKind = stamp.stampKind();
    o.suffix = stamp.suffix();
    o.timeFormat = stamp.timeFormat();
    o.includePath = stamp.includePath();
    o.userType = stamp.userType();
    o.envVar = stamp.envVar();
    o.includeExt = stamp.includeExt();
    o.dateFormat = stamp.dateFormat();
    o.dateSep = stamp.dateSep();
}

// The command line passes false for withKind, since its prompt callback has already stored the
// kind; the dialog passes true.
void storeInto(VistagObj& stamp, const StampOptions& o, bool withKind) {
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

// Whether the text's attachment follows a master, and its id.
bool followsMaster(const AcDbText* text, AcDbObjectId& attachId) {
    // attachId is filled in even when the answer is false because the attachment has no master, so
    // a caller must go by the result and not by the id.
    attachId = FindAttachmentId(text);
    if (attachId.isNull())
        return false;
    AcDbObjectPointer<VistagAttach> attach(attachId, AcDb::kForRead);
    return attach && !attach->mReactorId().isNull();
}

// Gives null on any failure to open. The caller must close the text, and must not have it open
// already.
AcDbText* openText(AcDbObjectId id) {
    AcDbText* text = nullptr;
    return acdbOpenObject(text, id, AcDb::kForWrite) == Acad::eOk ? text : nullptr;
}

// Attaches the modified text to the chosen master at the working offset;
// `text` is left open for write (or null when it could not be opened).
void attachTo(AcDbObjectId masterId, AcDbObjectId textId, const std::string& offset,
              const char* failure, AcDbText*& text) {
    AcDbText* master = openText(masterId);
    text = openText(textId);
    // The link is tried only when both texts are open; a failure of either opening or of the link
    // itself gives the same message. strtod turns "0.25" into 0.25 and an empty offset into 0.
    if (master == nullptr || text == nullptr ||
        !SetVistagAttachment(master, text, std::strtod(offset.c_str(), nullptr)))
        ads_printf("%s", failure);
    if (master != nullptr)
        master->close();
}

// The text shows the stored values at once; its graphics are flagged even
// when the string stayed, so that its own slave is placed again.
void rewrite(AcDbText* text, AcDbObjectId textId, const VistagObj& stamp) {
    // attachTo may have left the text open for write; that pointer is used as it is, because
    // opening the text a second time would fail.
    if (text == nullptr)
        text = openText(textId);
    if (text == nullptr)
        return;
    text->setTextString(ComposeStampString(&stamp).c_str());
    text->recordGraphicsModified();
    text->close();
}

void modifyOnCommandLine() {
    BusyScope busy;
    AcDbEntity* picked = nullptr;
    // A miss asks again; a pick or a cancel ends the question.
    int rc = RTNONE;
    do {
        rc = PickEntity(kPickPrompt, AcDb::kForRead, picked);
    } while (rc != RTNORM && rc != RTCAN);
    if (rc == RTCAN || picked == nullptr)
        return;
    AcDbText* text = AcDbText::cast(picked);
    VistagObj* found = text != nullptr ? FindStampObject(text) : nullptr;
    if (found == nullptr) {
        // No guard holds the picked entity yet, so it is closed by hand on this path.
        ads_printf("\nYou have not chosen a Plot Stamp Text entity!");
        picked->close();
        return;
    }
    // From here on the guard closes the stamp object, whichever way the function is left.
    AcDbObjectPointer<VistagObj> stamp(found);
    StampOptions o;
    fillFrom(*stamp.object(), o);
    const std::string startOffset = OffsetText(stamp.object());
    o.offset = startOffset;
    // The setting fills in only for a stamp without an offset of its own. startOffset keeps the
    // stamp's own value for the comparison after the prompts.
    if (o.offset.empty())
        ReadSetting("DwgName", "Offset", o.offset);
    AcDbObjectId attachId;
    const bool wasAttached = followsMaster(text, attachId);
    o.attach = wasAttached;
    const AcDbObjectId textId = text->objectId();
    // The text is closed before the prompts, and textId is kept because openText later needs to
    // open it for write.
    text->close();

    // The kind is stored as soon as the prompts report it, which is why the stamp may already be
    // open for write when they return.
    PromptOutcome outcome = EditStampOptions(PromptVariant::Modify, o, [&stamp](int kind) {
        if (stamp->upgradeOpen() == Acad::eOk)
            stamp->setStampKind(kind);
    });
    if (outcome != PromptOutcome::Done)
        return;
    // The callback may have upgraded the stamp already, so the upgrade is tried only if it is
    // still open for read.
    if (!stamp->isWriteEnabled() && stamp->upgradeOpen() != Acad::eOk)
        return;

    AcDbText* writable = nullptr;
    // The link changes only where the answer differs from the state found at the start: no to yes
    // asks for a master, yes to no detaches. If both agree, the offset is compared as text, so
    // "0.25" against "0.250" counts as a change.
    if (o.attach && !wasAttached) {
        AcDbObjectId masterId;
        MasterChoice choice = chooseMaster(MasterFlow::ModifyCommandLine, textId, masterId);
        // Cancelling ends the command before the other options are stored. A choice that is
        // neither cancelled nor accepted leaves the link alone, but the options are still written.
        if (choice == MasterChoice::Cancelled)
            return;
        if (choice == MasterChoice::Accepted)
            attachTo(masterId, textId, o.offset,
                     "\nUnable to attach these Plot Stamp entities. (5)", writable);
    } else if (!o.attach && wasAttached) {
        DetachStamp(stamp.object(), attachId);
    } else if (o.attach == wasAttached && o.offset != startOffset) {
        ChangeOffset(stamp.object(), o.offset.c_str());
    }
    storeInto(*stamp.object(), o, false);
    rewrite(writable, textId, *stamp.object());
}

void modifyInDialog() {
    // The dialog is built on the record before it is filled; the values are read when the dialog
    // opens, so they must be in place before doModal.
    EditorRecord record;
    StampEditorDialog dialog(record);
    AcDbText* text = SelectStampEntity(kPickPrompt, AcDb::kForWrite);
    if (text == nullptr)
        return;
    BusyScope busy;
    const AcDbObjectId textId = text->objectId();
    std::string startOffset;
    {
        // This block closes the stamp object and the text before the dialog runs, so neither is
        // held open while the user edits.
        AcDbObjectPointer<VistagObj> stamp(FindStampObject(text));
        text->close();
        if (!stamp)
            return;
        // Tells the dialog to show the stamp's own date format and separator instead of the stored
        // defaults.
        record.editing = true;
        fillFrom(*stamp.object(), record);
        startOffset = OffsetText(stamp.object());
        record.offset = startOffset;
    }
    AcDbObjectId attachId;
    bool wasAttached = false;
    {
        AcDbObjectPointer<AcDbText> reread(textId, AcDb::kForRead);
        if (reread)
            wasAttached = followsMaster(reread.object(), attachId);
    }
    record.attach = wasAttached;
    if (dialog.doModal(pluginState().mainWindow) != ui::kIdOk)
        return;

    // The pointers from before the dialog are gone, so text and stamp are looked up again by id,
    // and the command ends quietly if either can no longer be found.
    AcDbObjectPointer<AcDbText> textAgain(textId, AcDb::kForRead);
    if (!textAgain)
        return;
    VistagObj* found = FindStampObject(textAgain.object());
    textAgain.close();
    if (found == nullptr)
        return;
    AcDbObjectPointer<VistagObj> stamp(found);
    if (stamp->upgradeOpen() != Acad::eOk)
        return;
    storeInto(*stamp.object(), record, true);

    AcDbText* writable = nullptr;
    if (record.attach && !wasAttached) {
        AcDbObjectId masterId;
        if (chooseMaster(MasterFlow::ModifyDialog, textId, masterId) != MasterChoice::Accepted)
            return;
        attachTo(masterId, textId, record.offset,
                 "\nUnable to attach these Plot Stamp entities. (7)", writable);
    } else if (!record.attach && wasAttached) {
        DetachStamp(stamp.object(), attachId);
    } else if (record.attach == wasAttached && record.offset != startOffset) {
        ChangeOffset(stamp.object(), record.offset.c_str());
    }
    rewrite(writable, textId, *stamp.object());
}

} // namespace

void psModify() {
    if (chooseFlow() == Flow::CommandLine)
        modifyOnCommandLine();
    else
        modifyInDialog();
}

} // namespace vistag
