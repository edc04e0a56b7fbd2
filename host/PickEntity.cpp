// The pick-and-open helpers over ads_entsel and the open protocol.
#include "host/PickEntity.h"

#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/ed/ads.h"

#include <cstdint>

namespace {

/// The two 32-bit words of an entity name, as the messages show them.
unsigned long nameWord(long word) {
    // Where long has 64 bits, a negative word would print with its sign extended; going through 32
    // bits shows -1 as ffffffff.
    return static_cast<unsigned long>(static_cast<std::uint32_t>(word));
}

int pick(const char* prompt, AcDb::OpenMode mode, const AcDbObjectId* excluded,
         AcDbEntity*& result) {
    // Cleared first, so every early return leaves the caller with null and nothing to close.
    result = nullptr;
    ads_name name = {0, 0};
    ads_point picked;
    int rc = ads_entsel(prompt, name, picked);
    // Cancelling returns before the message below, so it stays silent.
    if (rc == RTCAN)
        return rc;
    if (rc != RTNORM) {
        ads_printf("\nNothing selected.\n");
        return rc;
    }
    if (excluded != nullptr) {
        AcDbObjectId id;
        // Ids are compared before anything is opened. If the name does not convert, the test is
        // passed over and OpenPicked repeats the conversion and reports the error.
        if (acdbGetObjectId(id, name) == Acad::eOk && id == *excluded) {
            ads_printf("\nThis entity is not allowed for this selection.");
            return RTERROR;
        }
    }
    // The code stays RTNORM even if opening fails, so callers must test the pointer as well.
    result = OpenPicked(name, mode);
    return RTNORM;
}

} // namespace

int PickEntity(const char* prompt, AcDb::OpenMode mode, AcDbEntity*& result) {
    return pick(prompt, mode, nullptr, result);
}

int PickOtherEntity(const char* prompt, AcDb::OpenMode mode, AcDbObjectId excluded,
                    AcDbEntity*& result) {
    // The address of the by-value parameter is enough, as pick uses it only during the call.
    return pick(prompt, mode, &excluded, result);
}

AcDbEntity* OpenPicked(const ads_name name, AcDb::OpenMode mode) {
    AcDbObjectId id;
    Acad::ErrorStatus es = acdbGetObjectId(id, name);
    if (es != Acad::eOk) {
        ads_printf("\nEither acdbGetObjectId or ads_entsel failed: Entity name <%lx,%lx>, error "
                   "%d.\n",
                   nameWord(name[0]), nameWord(name[1]), static_cast<int>(es));
        return nullptr;
    }
    AcDbEntity* entity = nullptr;
    es = acdbOpenAcDbEntity(entity, id, mode, false);
    if (es != Acad::eOk) {
        ads_printf("\nacdbOpenObject failed with error %d.\n", static_cast<int>(es));
        return nullptr;
    }
    return entity;
}
