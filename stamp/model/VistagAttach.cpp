// VistagAttach: accessors, filing and the graphics notification.
#include "stamp/model/VistagAttach.h"

#include "stamp/model/FilingSupport.h"
#include "stamp/model/StampAttachment.h"
#include "stamp/model/SysVarText.h"

#include "host/TextExtents.h"

#include "host/acdb.h"
#include "host/aced.h"
#include "host/acrx.h"

#include <algorithm>
#include <vector>

// Stores one stamp text's attachment and moves the attached slave when the master's graphics
// change. The accessors check the open mode before touching a field, and the DWG and DXF filing
// pairs carry the same four fields in the same order. The notification measures the master, works
// out the slave's place from that width and the stored gap, and writes it through a direct open
// or, failing that, through a transaction. A process-wide list of the texts being followed is
// shared by the attachments and stops a loop of them.
ACRX_DXF_DEFINE_MEMBERS(VistagAttach, AcDbObject, 0, "VISTAGATTACH", "VistagAttach")

VistagAttach::VistagAttach() = default;

VistagAttach::~VistagAttach() = default;

Adesk::Int32 VistagAttach::reserved() const {
    assertReadEnabled();
    return m_reserved;
}

Acad::ErrorStatus VistagAttach::setReserved(Adesk::Int32 value) {
    // The check has to come before the assignment: in ObjectARX it also records the object's state
    // for undo, which needs the old value still in the field. On a refusal the field keeps that
    // value.
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_reserved = value;
    return Acad::eOk;
}

AcDbObjectId VistagAttach::attachTo() const {
    assertReadEnabled();
    return m_attachTo;
}

Acad::ErrorStatus VistagAttach::setAttachTo(AcDbObjectId id) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_attachTo = id;
    return Acad::eOk;
}

double VistagAttach::offset() const {
    assertReadEnabled();
    return m_offset;
}

Acad::ErrorStatus VistagAttach::setOffset(double value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_offset = value;
    return Acad::eOk;
}

AcDbObjectId VistagAttach::mReactorId() const {
    assertReadEnabled();
    return m_mReactorId;
}

Acad::ErrorStatus VistagAttach::setMReactorId(AcDbObjectId id) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_mReactorId = id;
    return Acad::eOk;
}

// DWG data carries no tags, so the order of these writes is the format itself and must match
// dwgInFields. The first failing write skips the later ones and is reported once.
Acad::ErrorStatus VistagAttach::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    if (es == Acad::eOk)
        es = filer->writeInt32(m_reserved);
    if (es == Acad::eOk)
        es = filer->writeSoftPointerId(m_attachTo);
    if (es == Acad::eOk)
        es = filer->writeDouble(m_offset);
    if (es == Acad::eOk)
        es = filer->writeSoftPointerId(m_mReactorId);
    if (es != Acad::eOk) {
        ads_printf("\nVistagAttach: dwgOutFields error!");
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus VistagAttach::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    // The base object's status is not looked at here: a failure there
    // sticks in the filer and makes the first own read fail.
    (void)AcDbObject::dwgInFields(filer);
    Adesk::Int32 reserved = 0;
    AcDbSoftPointerId attachTo;
    double offset = 0.0;
    AcDbSoftPointerId master;
    // The reads go into locals, and a field is set once its read has succeeded. If the read of the
    // offset fails, the reserved value and the slave id are already the new ones, while the offset
    // and the master link keep what they had.
    Acad::ErrorStatus es = filer->readInt32(&reserved);
    if (es == Acad::eOk) {
        m_reserved = reserved;
        es = filer->readSoftPointerId(&attachTo);
    }
    if (es == Acad::eOk) {
        m_attachTo = attachTo;
        es = filer->readDouble(&offset);
    }
    if (es == Acad::eOk) {
        m_offset = offset;
        es = filer->readSoftPointerId(&master);
    }
    if (es != Acad::eOk) {
        ads_printf("\nVistagAttach: dwgInFields error!");
        return es;
    }
    m_mReactorId = master;
    return filer->filerStatus();
}

Acad::ErrorStatus VistagAttach::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es == Acad::eOk)
        es = filer->writeItem(AcDb::kDxfSubclass, "VistagAttach");
    if (es == Acad::eOk)
        es = filer->writeItem(vistag::dxfCode(90), m_reserved);
    if (es == Acad::eOk)
        es = filer->writeItem(vistag::dxfCode(330), m_attachTo);
    if (es == Acad::eOk)
        es = filer->writeItem(vistag::dxfCode(40), m_offset);
    if (es != Acad::eOk) {
        ads_printf("\nVistagAttach: dxfOutFields error!");
        return es;
    }
    // The last group is tested apart from the others; its message differs from the one above by a
    // second blank after the colon.
    es = filer->writeItem(vistag::dxfCode(331), m_mReactorId);
    if (es != Acad::eOk) {
        ads_printf("\nVistagAttach:  dxfOutFields error!");
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus VistagAttach::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    // Without the marker the object is refused before one of its own fields has changed.
    if (!filer->atSubclassData("VistagAttach"))
        return Acad::eBadDxfSequence;
    resbuf rb;
    // Groups are matched by code, so their order does not matter, and a field whose group is
    // absent keeps its present value. The loop ends at the first item that cannot be read, whether
    // the data is finished or broken; the filer's status returned below tells the two apart.
    while (filer->readItem(&rb) == Acad::eOk) {
        switch (rb.restype) {
        case 90:
            m_reserved = static_cast<Adesk::Int32>(rb.resval.rlong);
            break;
        case 330:
            m_attachTo = vistag::idFromDxf(rb);
            break;
        case 40:
            m_offset = rb.resval.rreal;
            break;
        case 331:
            m_mReactorId = vistag::idFromDxf(rb);
            break;
        default:
            break;
        }
    }
    return filer->filerStatus();
}

namespace {

// The texts moved by the chain of followers now running: a slave moves in
// its master's notification, and its own move notifies its slave in turn,
// all inside the first one. A loop of attachments (one an older drawing may
// hold) would otherwise send the chain round and round, each pass moving
// the stamps again; a text already in the chain is never moved by it.
std::vector<AcDbObjectId>& followingChain() {
    // Created on the first call and shared by the whole process, because the notifications of a
    // chain run in different attachment objects.
    static std::vector<AcDbObjectId> chain;
    return chain;
}

// Keeps a text in the chain for the lifetime of the link, so each early return of the notification
// takes it out again. Nested notifications finish before the outer one, so the last entry is the
// one this link added.
class ChainLink {
public:
    explicit ChainLink(AcDbObjectId text) { followingChain().push_back(text); }
    ~ChainLink() { followingChain().pop_back(); }
    // A copy would remove a second entry when it is destroyed, so copying is ruled out.
    ChainLink(const ChainLink&) = delete;
    ChainLink& operator=(const ChainLink&) = delete;
};

bool inChain(AcDbObjectId text) {
    const std::vector<AcDbObjectId>& chain = followingChain();
    return std::find(chain.begin(), chain.end(), text) != chain.end();
}

} // namespace

void VistagAttach::modifiedGraphics(const AcDbObject* dbObj) {
    // Most stamps have no slave: that is looked at before the notifier's
    // class (a PLOT sends this for every stamp it rewrites).
    if (attachTo().isNull())
        return;
    const AcDbText* master = AcDbText::cast(dbObj);
    if (master == nullptr || !master->isReadEnabled())
        return;
    if (vistag::commandNamesAre({"QUIT"}))
        return;
    // With A attached to B and B back to A, a change of A enters A in the chain and moves B; B's
    // notification then finds its slave A in the chain and stops here.
    if (inChain(attachTo()))
        return;
    // Must live until the slave has been written and released below, since the slave's own
    // notification runs inside that and looks for this master.
    ChainLink link(master->objectId());
    ads_point lowerLeft, upperRight;
    if (!TextExtents(master, lowerLeft, upperRight)) {
        ads_printf("\nmodifiedGraphics: Error with QELT Sheetmark attachments.");
        return;
    }
    // The width is the difference of the two x values: a string from 2.0 to 7.5 counts as 5.5. The
    // place is complete before the slave is opened, so both ways of writing it below use the same
    // result.
    const vistag::SlavePlace place =
        vistag::slavePlace(*master, upperRight[0] - lowerLeft[0], offset());

    AcDbText* slave = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(slave, attachTo(), AcDb::kForWrite);
    if (es == Acad::eOk) {
        vistag::applySlavePlace(*slave, place);
        slave->close();
        return;
    }
    if (es == Acad::eWasOpenedForWrite)
        return;
    if (vistag::commandNamesAre({"EXPLODE", "U", "UNDO"}))
        return;
    AcTransactionManager* transactions = actrTransactionManager;
    if (transactions == nullptr)
        return;
    // From here on the transaction must be ended or aborted on each path out. It also owns the
    // opened slave, which is why there is no close as in the direct case.
    transactions->startTransaction();
    AcDbObject* object = nullptr;
    AcDbText* viaTransaction = nullptr;
    // The cast is tried only after a successful open; a slave that is not a text aborts the
    // transaction just as a failed open does.
    if (transactions->getObject(object, attachTo(), AcDb::kForWrite) != Acad::eOk ||
        (viaTransaction = AcDbText::cast(object)) == nullptr) {
        transactions->abortTransaction();
        return;
    }
    vistag::applySlavePlace(*viaTransaction, place);
    transactions->endTransaction();
}
