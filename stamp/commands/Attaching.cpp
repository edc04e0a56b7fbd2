// Attaching stamps to one another, detaching them and changing their gap.
#include "stamp/commands/Attaching.h"

#include "stamp/commands/StampPrompts.h"
#include "stamp/model/StampAttachment.h"
#include "stamp/model/StampSettings.h"
#include "stamp/model/VistagAttach.h"
#include "stamp/model/VistagObj.h"

#include "host/PickEntity.h"
#include "host/TextExtents.h"

#include "host/acdb.h"
#include "host/aced.h"

#include <cstdlib>
#include <set>
#include <string>

namespace vistag {

namespace {

// Shared by both ways of picking in chooseMaster, so the user reads the same words in the create
// and modify flows.
constexpr const char* kMasterPrompt = "\nSelect a Plot Stamp entity to attach to: ";

// A copy by value of what attaching changes in a text. It serves two purposes in
// SetVistagAttachment: taken from the master it passes the look on, taken from the slave
// beforehand it allows a full undo.
struct TextProperties {
    double height, rotation, oblique, widthFactor;
    AcDb::TextHorzMode horizontal;
    AcDb::TextVertMode vertical;
    AcGePoint3d position, alignment;
    AcGeVector3d normal;

    explicit TextProperties(const AcDbText& t)
        : height(t.height()), rotation(t.rotation()), oblique(t.oblique()),
          widthFactor(t.widthFactor()), horizontal(t.horizontalMode()), vertical(t.verticalMode()),
          position(t.position()), alignment(t.alignmentPoint()), normal(t.normal()) {}

    // Leaves both points alone, so a slave can take the master's look without landing on top of
    // it; PlaceSlave deals with the position later.
    void applyShape(AcDbText& t) const {
        t.setHeight(height);
        t.setRotation(rotation);
        t.setHorizontalMode(horizontal);
        t.setVerticalMode(vertical);
        t.setWidthFactor(widthFactor);
        t.setOblique(oblique);
        t.setNormal(normal);
    }
    void restore(AcDbText& t) const {
        applyShape(t);
        t.setPosition(position);
        t.setAlignmentPoint(alignment);
    }
};

// The point a slave's distance is measured from: the alignment point unless
// the master is left, aligned or fit on the base line.
AcGePoint3d referencePoint(const AcDbText& master) {
    // Text that is left-justified on the base line is anchored by its position, and its alignment
    // point carries no meaning. A centred text, or a left one with a top vertical mode, is
    // anchored by the alignment point instead.
    AcDb::TextHorzMode h = master.horizontalMode();
    bool byPosition = master.verticalMode() == AcDb::kTextBase &&
                      (h == AcDb::kTextLeft || h == AcDb::kTextAlign || h == AcDb::kTextFit);
    return byPosition ? master.position() : master.alignmentPoint();
}

// Reads the leading number and ignores the rest: "2.5 units" gives 2.5, and text that does not
// start with a number gives 0.
double numberOf(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// The caller owns the open text and must close it; null means nothing was opened.
AcDbText* openTextForWrite(AcDbObjectId id) {
    AcDbText* text = nullptr;
    if (acdbOpenObject(text, id, AcDb::kForWrite) != Acad::eOk)
        return nullptr;
    return text;
}

// Whether following the masters from the attachment `first` (a candidate
// master's own master) reaches `target`: the candidate then already follows
// the stamp being modified, directly or through others, and taking it as
// that stamp's master would close a loop. A loop already in the drawing
// ends the walk when it comes round.
bool leadsBackTo(AcDbObjectId first, AcDbObjectId target) {
    if (target.isNull())
        return false;
    std::set<AcDbObjectId> seen;
    // The ids walked are those of attachments, not of texts. The insert fails on an id met before:
    // with A following B and B following A, the walk sees A, then B, and stops at the second A
    // with false.
    for (AcDbObjectId at = first; !at.isNull() && seen.insert(at).second;) {
        if (at == target)
            return true;
        AcDbObjectPointer<VistagAttach> attach(at, AcDb::kForRead);
        if (!attach)
            return false;
        at = attach->mReactorId();
    }
    return false;
}

} // namespace

// Copies the look, measures the master, settles the gap, places the slave and only then writes the
// links. The two links differ in kind: the master's attachment holds the id of the slave's text
// and the gap, while the slave's attachment holds the id of the master's attachment.
bool SetVistagAttachment(AcDbText*& master, AcDbText*& slave, double gap) {
    // Must be taken before the next line overwrites the slave's look.
    TextProperties saved(*slave);
    TextProperties(*master).applyShape(*slave);
    ads_point lowerLeft = {0, 0, 0};
    ads_point upperRight = {0, 0, 0};
    if (!TextExtents(master, lowerLeft, upperRight)) {
        ads_printf("\nUnable to attach these Plot Stamp entities. (8)");
        saved.restore(*slave);
        return false;
    }
    // An exact comparison is enough because AttachAskingOffset passes this very literal. A
    // distance the user enters is assigned afterwards and is not tested again.
    if (gap == -1.0) {
        std::string stored;
        ReadSetting("DwgName", "Offset", stored);
        AcGePoint3d r = referencePoint(*master);
        ads_point base = {r.x, r.y, r.z};
        // Text points are in world coordinates, but ads_getdist expects its base point in the
        // current user coordinate system. The false marks a point rather than a displacement, so
        // the origin shift is applied.
        acdbWcs2Ucs(base, base, false);
        // The ids are read while the texts are open, since the pointers are of no use after close.
        // Setting them to null lets the caller see through the references which text did not open
        // again.
        AcDbObjectId masterId = master->objectId();
        AcDbObjectId slaveId = slave->objectId();
        master->close();
        slave->close();
        master = nullptr;
        slave = nullptr;
        ads_initget(0, nullptr);
        ads_real d = 0.0;
        int rc = ads_getdist(
            base, ("\nEnter offset distance from Plot Stamp Entity <" + stored + ">:").c_str(), &d);
        master = openTextForWrite(masterId);
        if (master == nullptr)
            ads_printf("\nError in SetVistagAttachment function opening Master!");
        slave = openTextForWrite(slaveId);
        if (slave == nullptr)
            ads_printf("\nError in SetVistagAttachment function opening Slave!");
        if (master == nullptr || slave == nullptr)
            return false;
        // Anything but an entered distance takes the stored one: with "0.5" stored, Enter gives
        // 0.5 and typing 2 gives 2.
        gap = rc == RTNORM ? d : numberOf(stored);
    }
    PlaceSlave(*master, *slave, lowerLeft, upperRight, gap);

    AcDbObjectId masterAttachId = FindAttachmentId(master);
    AcDbObjectId slaveAttachId = FindAttachmentId(slave);
    if (masterAttachId.isNull() || slaveAttachId.isNull()) {
        // The slave has already been reshaped and placed by now, so both its look and its points
        // are put back.
        saved.restore(*slave);
        return false;
    }
    AcDbObjectPointer<VistagAttach> masterAttach(masterAttachId, AcDb::kForWrite);
    AcDbObjectPointer<VistagAttach> slaveAttach(slaveAttachId, AcDb::kForWrite);
    if (!masterAttach || !slaveAttach) {
        saved.restore(*slave);
        return false;
    }
    AcDbObjectId oldSlave = masterAttach->attachTo();
    // A master holds one slave at a time, so a different earlier one has its link cleared. When
    // the same slave is attached again this is skipped: its attachment is already open above, and
    // its link is rewritten below.
    if (!oldSlave.isNull() && oldSlave != slave->objectId()) {
        AcDbObjectPointer<AcDbText> old(oldSlave, AcDb::kForRead);
        if (old) {
            if (VistagAttach* oldAttach = FindAttachment(old.object())) {
                oldAttach->setMReactorId(AcDbObjectId());
                oldAttach->close();
            }
        }
    }
    masterAttach->setAttachTo(slave->objectId());
    masterAttach->setOffset(gap);
    slaveAttach->setMReactorId(masterAttachId);
    return true;
}

bool AttachAskingOffset(AcDbText*& master, AcDbText*& slave) {
    return SetVistagAttachment(master, slave, -1.0);
}

// The two sides are cleared independently, so the slave's own link goes even when no master
// attachment is found. The gap stored on the master's attachment is left as it is.
void DetachStamp(const VistagObj* slave, AcDbObjectId slaveAttachment) {
    if (VistagAttach* masterAttach = FindMasterAttachment(slave)) {
        masterAttach->setAttachTo(AcDbObjectId());
        masterAttach->close();
    }
    AcDbObjectPointer<VistagAttach> own(slaveAttachment, AcDb::kForWrite);
    if (own)
        own->setMReactorId(AcDbObjectId());
}

void ChangeOffset(const VistagObj* slave, const char* offsetText) {
    VistagAttach* masterAttach = FindMasterAttachment(slave);
    if (masterAttach == nullptr)
        return;
    masterAttach->setOffset(std::strtod(offsetText, nullptr));
    // The attachment lives in the master text's extension dictionary.
    AcDbObjectId dictId = masterAttach->ownerId();
    masterAttach->close();
    AcDbObjectId masterTextId;
    {
        // Second step up the ownership chain, from attachment to dictionary to text. The block
        // closes the dictionary as soon as its owner is known.
        AcDbObjectPointer<AcDbDictionary> dict(dictId, AcDb::kForRead);
        if (!dict)
            return;
        masterTextId = dict->ownerId();
    }
    AcDbObjectPointer<AcDbText> masterText(masterTextId, AcDb::kForWrite);
    if (masterText)
        masterText->recordGraphicsModified();
}

// Each continue asks for another pick, and master is written only on acceptance.
MasterChoice chooseMaster(MasterFlow flow, AcDbObjectId modified, AcDbObjectId& master) {
    const bool modify = flow == MasterFlow::ModifyCommandLine || flow == MasterFlow::ModifyDialog;
    // Stays null for a new stamp.
    AcDbObjectId modifiedAttach;
    if (modify) {
        AcDbObjectPointer<AcDbText> text(modified, AcDb::kForRead);
        if (text)
            modifiedAttach = FindAttachmentId(text.object());
    }
    for (;;) {
        AcDbText* candidate = nullptr;
        if (flow == MasterFlow::CreateDialog) {
            AcDbEntity* picked = nullptr;
            if (PickEntity(kMasterPrompt, AcDb::kForRead, picked) == RTCAN)
                return MasterChoice::PickCancelled;
            if (picked == nullptr) {
                ads_printf("\nYou have not chosen a legal entity!");
                continue;
            }
            candidate = AcDbText::cast(picked);
            if (candidate == nullptr) {
                ads_printf("\nYou have not chosen a Plot Stamp Text entity!");
                // The guard that closes the candidate does not exist yet, so a wrong pick has to
                // be closed by hand.
                picked->close();
                continue;
            }
        } else {
            // The stamp being modified can never be its own master: both
            // modify flows refuse it at the pick, with the same words.
            candidate = SelectStampEntity(kMasterPrompt, AcDb::kForRead,
                                          modify ? modified : AcDbObjectId());
            if (candidate == nullptr) {
                if (flow == MasterFlow::ModifyCommandLine)
                    ads_printf("\nUnable to attach these Plot Stamp entities. (6)");
                return MasterChoice::PickCancelled;
            }
        }
        // Closes the candidate on every way out from here, including each continue.
        AcDbObjectPointer<AcDbText> guard(candidate);
        AcDbObjectId attachId = FindAttachmentId(candidate);
        if (attachId.isNull()) {
            ads_printf("\nYou have not chosen a Plot Stamp Text entity!");
            continue;
        }
        // Both links are copied out so that the attachment is closed again before any question is
        // put to the user.
        AcDbObjectId slaveOfCandidate;
        AcDbObjectId masterOfCandidate;
        {
            AcDbObjectPointer<VistagAttach> attach(attachId, AcDb::kForRead);
            if (!attach) {
                ads_printf("\nYou have not chosen a Plot Stamp Text entity!");
                continue;
            }
            slaveOfCandidate = attach->attachTo();
            masterOfCandidate = attach->mReactorId();
        }
        // If C follows B and B follows the modified stamp, choosing C is refused: the walk starts
        // at B's attachment and next reaches the modified stamp's.
        if (modify && leadsBackTo(masterOfCandidate, modifiedAttach)) {
            ads_printf("\nThis Plot Stamp is attached to the Plot Stamp you are modifying. You "
                       "cannot attach to it.");
            if (flow == MasterFlow::ModifyCommandLine) {
                ads_printf("\nUnable to attach these Plot Stamp entities. (6)");
                return MasterChoice::Refused;
            }
            continue;
        }
        // Only asks here; the earlier slave is released later, in SetVistagAttachment. Enter
        // counts as Yes, while No leads to another pick.
        if (!slaveOfCandidate.isNull()) {
            KeywordAnswer a = AskKeyword(
                "Yes No",
                "\nThis Plot Stamp is already attached. Replace attachment? -- No/<Yes>: ");
            if (a.status == RTCAN)
                return MasterChoice::Cancelled;
            if (!(a.status == RTNONE || (a.status == RTNORM && a.keyword == "Yes")))
                continue;
        }
        master = candidate->objectId();
        return MasterChoice::Accepted;
    }
}

} // namespace vistag
