// The root class's own members; its descriptor is registered on first use.
#include "platform/cad/rx/AcRxObject.h"

#include "platform/cad/rx/AcRxClass.h"

AcRxObject::~AcRxObject() = default;

AcRxClass* AcRxObject::desc() {
    static AcRxClass* s_desc = nullptr;
    if (s_desc == nullptr || !s_desc->isRegistered())
        s_desc = cad::rx::registerClass("AcRxObject", "", 0, nullptr, "", "");
    return s_desc;
}

AcRxClass* AcRxObject::isA() const {
    return AcRxObject::desc();
}

bool AcRxObject::isKindOf(const AcRxClass* aClass) const {
    return aClass != nullptr && isA()->isDerivedFrom(aClass);
}

AcRxObject* AcRxObject::clone() const {
    return nullptr;
}
