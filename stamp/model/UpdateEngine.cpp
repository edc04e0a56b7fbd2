// RewriteStamps, the refresh list, and re-flagging masters.
#include "stamp/model/UpdateEngine.h"

#include "stamp/model/StampAttachment.h"
#include "stamp/model/StampDictionary.h"
#include "stamp/model/StampFlags.h"
#include "stamp/model/StampText.h"
#include "stamp/model/VistagAttach.h"
#include "stamp/model/VistagObj.h"
#include "stamp/model/VistagObjId.h"

#include "host/BlockReferences.h"

#include "host/acdb.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vistag {

EngineState& engineState() {
    static EngineState state;
    return state;
}

void resetEngineState(std::time_t loadTime) {
    engineState() = EngineState();
    engineState().lastEventTime = loadTime;
}

namespace {

/// A stamp text open for the rewrite: opened here for read and lifted to
/// write only when its string changes (closed at the end), or the notified
/// object itself, lifted from its notify state for the change and handed
/// back to it at the end.
class RewriteTarget {
public:
    RewriteTarget(AcDbObjectId id, const AcDbObject* notified) {
        if (notified != nullptr && notified->objectId() == id && notified->isNotifyEnabled()) {
            m_text = const_cast<AcDbText*>(AcDbText::cast(notified));
            m_notified = m_text != nullptr;
            return;
        }
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk)
            return;
        m_text = AcDbText::cast(entity);
        if (m_text == nullptr)
            entity->close();
    }
    ~RewriteTarget() {
        if (m_text == nullptr)
            return;
        // Back to the notifying state it was lifted from; that cannot be
        // refused while the notification still runs.
        if (m_lifted)
            (void)m_text->downgradeToNotify(m_wasWritable);
        else if (!m_notified)
            m_text->close();
    }
    RewriteTarget(const RewriteTarget&) = delete;
    RewriteTarget& operator=(const RewriteTarget&) = delete;

    AcDbText* text() const { return m_text; }

    /// Lifts the text to write; false when someone else holds it open.
    bool makeWritable() {
        if (!m_notified)
            return m_text->upgradeOpen() == Acad::eOk;
        if (m_lifted)
            return true;
        if (m_text->upgradeFromNotify(m_wasWritable) != Acad::eOk)
            return false;
        m_lifted = true;
        return true;
    }

private:
    AcDbText* m_text = nullptr;
    bool m_notified = false;
    bool m_lifted = false;
    Adesk::Boolean m_wasWritable = false;
};

/// Removes the repeats of ids from the list, keeping the first of each in
/// its place. One pass with an open-addressed table of the ids seen: a PLOT
/// lists ten thousand texts, and sorting them beside their positions cost
/// more than composing their strings.
void keepFirstOfEach(std::vector<AcDbObjectId>& ids) {
    std::size_t slots = 16;
    while (slots < 2 * ids.size())
        slots *= 2;
    std::vector<const void*> seen(slots, nullptr);
    const std::size_t mask = slots - 1;
    bool nullSeen = false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The table's empty slot is null, so a null id has a flag of its own.
        const void* key = ids[i].stub();
        bool repeat = false;
        if (key == nullptr) {
            repeat = std::exchange(nullSeen, true);
        } else {
            const auto bits = reinterpret_cast<std::uintptr_t>(key);
            std::size_t slot = ((bits >> 4) * 0x9E3779B97F4A7C15ull >> 32) & mask;
            while (seen[slot] != nullptr && seen[slot] != key)
                slot = (slot + 1) & mask;
            repeat = seen[slot] == key;
            seen[slot] = key;
        }
        if (!repeat)
            ids[kept++] = ids[i];
    }
    ids.resize(kept);
}

} // namespace

void RewriteStamps(int kind, const AcDbObject* notified) {
    RewriteStamps({kind}, notified);
}

void RewriteStamps(std::initializer_list<int> kinds, const AcDbObject* notified) {
    if (acdbCurDwg() == nullptr || busyFlag())
        return;
    BusyScope busy;
    AcDbObjectPointer<AcDbDictionary> dict = openStampDictionary(AcDb::kForRead);
    if (!dict)
        return;
    EngineState& state = engineState();
    // BusyFlag keeps every handler from changing the named values while the
    // stamps are rewritten, so each is read once.
    NamedValueSnapshot snapshot;
    const std::size_t listed = state.refreshList.size();
    std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
    for (; !it->done(); it->next()) {
        AcDbObjectId textId;
        {
            AcDbObjectPointer<VistagObjId> entry(it->objectId(), AcDb::kForRead);
            if (!entry || entry->noUpdate() || state.mergeClone)
                continue;
            textId = entry->stampEntityId();
        }
        RewriteTarget target(textId, notified);
        if (target.text() == nullptr)
            continue;
        AcDbObjectPointer<VistagObj> stamp(FindStampObject(target.text()));
        if (!stamp || std::find(kinds.begin(), kinds.end(), stamp->stampKind()) == kinds.end())
            continue;
        // Most rewrites find most stamps current: those are only read.
        std::string scratch;
        const std::string& value = StampValue(stamp.object(), scratch);
        if (ShowsStamp(target.text(), stamp.object(), value) || !target.makeWritable())
            continue;
        WriteStampString(target.text(), stamp.object(), value);
        state.refreshList.push_back(textId);
    }
    // Each text once, where it came first: a sort beside the list rather
    // than a search of the list per stamp (a rewrite changes thousands).
    if (state.refreshList.size() > listed)
        keepFirstOfEach(state.refreshList);
}

void DrainRefreshList() {
    // One walk of model space for the whole list: a walk per text made the
    // end of every command that rewrote many stamps cost their number times
    // the size of model space.
    std::vector<AcDbObjectId> texts;
    texts.swap(engineState().refreshList);
    std::reverse(texts.begin(), texts.end());
    // Only a text of a block definition can be shown by a reference. A text
    // drawn straight in model or paper space (almost every stamp) needs no
    // walk, which would open every entity of model space.
    std::vector<std::pair<AcDbObjectId, bool>> owners;
    auto inLayout = [&owners](AcDbObjectId owner) {
        for (const auto& [id, layout] : owners) {
            if (id == owner)
                return layout;
        }
        AcDbObjectPointer<AcDbBlockTableRecord> block(owner, AcDb::kForRead);
        const bool layout = block && block->isLayout();
        owners.emplace_back(owner, layout);
        return layout;
    };
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [&](AcDbObjectId id) {
                                   AcDbObjectPointer<AcDbEntity> text(id, AcDb::kForRead);
                                   return text && inLayout(text->ownerId());
                               }),
                texts.end());
    RefreshReferencesTo(texts);
}

std::vector<AcDbObjectId> unattachedMasters(const std::vector<AcDbObjectId>& texts) {
    std::vector<AcDbObjectId> masters;
    for (AcDbObjectId id : texts) {
        AcDbObjectPointer<AcDbText> text(id, AcDb::kForRead);
        if (!text)
            continue;
        AcDbObjectPointer<VistagAttach> attach(FindAttachmentId(text.object()), AcDb::kForRead);
        if (attach && attach->mReactorId().isNull() && !attach->attachTo().isNull())
            masters.push_back(id);
    }
    return masters;
}

void flagGraphics(const std::vector<AcDbObjectId>& texts) {
    for (AcDbObjectId id : texts) {
        AcDbObjectPointer<AcDbText> text(id, AcDb::kForWrite);
        if (text)
            text->recordGraphicsModified(true);
    }
}

void flushGraphics() {
    if (AcTransactionManager* transactions = actrTransactionManager) {
        transactions->queueForGraphicsFlush();
        transactions->flushGraphics();
    }
}

} // namespace vistag
