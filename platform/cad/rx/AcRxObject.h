// Root of the host's runtime class system: every object whose class can be
// asked at run time (database objects, filers, registry entries) derives from
// AcRxObject, and a class joins the system with the macros below.
#pragma once

class AcRxClass;

class AcRxObject {
public:
    virtual ~AcRxObject();

    /// The descriptor of AcRxObject itself.
    static AcRxClass* desc();
    /// This object's own class; derived classes override it through
    /// ACRX_DECLARE_MEMBERS.
    virtual AcRxClass* isA() const;
    /// True when this object's class is aClass or derives from it; false for
    /// a null aClass.
    bool isKindOf(const AcRxClass* aClass) const;
    static AcRxObject* cast(const AcRxObject* inPtr) { return const_cast<AcRxObject*>(inPtr); }

    /// A new copy of this object made through its class's filing; the base
    /// answers null (not copyable).
    virtual AcRxObject* clone() const;

protected:
    AcRxObject() = default;
    AcRxObject(const AcRxObject&) = default;
    AcRxObject& operator=(const AcRxObject&) = default;
};

namespace cad::rx {
/// Strips the double quotes a macro argument may carry ("VISTAGOBJ" or
/// VISTAGOBJ both give VISTAGOBJ). Returns a pointer into static storage.
const char* macroName(const char* stringized);
/// Registers (or re-registers) a class for the definition macros.
AcRxClass* registerClass(const char* name, const char* parentName, int proxyFlags,
                         AcRxObject* (*factory)(), const char* dxfName, const char* appName);
/// The registered descriptor of that name, or null.
AcRxClass* findClass(const char* name);
/// False for a descriptor that deleteAcRxClass removed.
bool isRegistered(const AcRxClass* pClass);
/// The registered class with that DXF name (exact, case-sensitive), or null.
AcRxClass* findClassByDxfName(const char* dxfName);
/// Runs `listener` at the end of every acrxBuildClassHierarchy, which a
/// module calls when it has registered its classes: the database layer
/// turns the proxies of classes registered now into objects of them.
void addHierarchyListener(void (*listener)());

/// Registers a class when its library is loaded, for the host's own
/// classes: `static const cad::rx::LoadRegistration kReg(&AcDbText::rxInit);`
/// in the class's .cpp. Parents may register later; they are resolved by name.
struct LoadRegistration {
    explicit LoadRegistration(void (*rxInit)()) { rxInit(); }
};
} // namespace cad::rx

/// Inside a class derived from AcRxObject: declares desc(), cast(), isA()
/// and rxInit() (registration with the class dictionary).
#define ACRX_DECLARE_MEMBERS(CLASS_NAME)                                                           \
public:                                                                                            \
    static AcRxClass* desc();                                                                      \
    static CLASS_NAME* cast(const AcRxObject* inPtr) {                                             \
        return (inPtr != nullptr && inPtr->isKindOf(CLASS_NAME::desc()))                           \
                   ? static_cast<CLASS_NAME*>(const_cast<AcRxObject*>(inPtr))                      \
                   : nullptr;                                                                      \
    }                                                                                              \
    AcRxClass* isA() const override;                                                               \
    static void rxInit();                                                                          \
                                                                                                   \
private:                                                                                           \
    static AcRxClass* gpDesc;                                                                      \
                                                                                                   \
public:

#define ACRX_DEFINE_MEMBERS_WITH_FACTORY_(CLASS_NAME, PARENT, PROXY_FLAGS, FACTORY, DXF, APP)      \
    AcRxClass* CLASS_NAME::gpDesc = nullptr;                                                       \
    void CLASS_NAME::rxInit() {                                                                    \
        PARENT::desc(); /* the parent chain is registered first */                                 \
        gpDesc = cad::rx::registerClass(#CLASS_NAME, #PARENT, PROXY_FLAGS, FACTORY,                \
                                        cad::rx::macroName(DXF), cad::rx::macroName(APP));         \
    }                                                                                              \
    AcRxClass* CLASS_NAME::desc() {                                                                \
        if (gpDesc == nullptr || !cad::rx::isRegistered(gpDesc))                                   \
            rxInit();                                                                              \
        return gpDesc;                                                                             \
    }                                                                                              \
    AcRxClass* CLASS_NAME::isA() const {                                                           \
        return CLASS_NAME::desc();                                                                 \
    }

/// In the class's .cpp: defines the members for a class that can be created
/// by name (default constructor), with its DXF name and application name.
/// Both names may be given quoted or bare:
///     ACRX_DXF_DEFINE_MEMBERS(VistagObj, AcDbObject, 0, "VISTAGOBJ", "VistagObj")
/// then call VistagObj::rxInit() and acrxBuildClassHierarchy() when the
/// application starts. desc() registers the class itself when nobody did.
#define ACRX_DXF_DEFINE_MEMBERS(CLASS_NAME, PARENT, PROXY_FLAGS, DXF_NAME, APP_NAME)               \
    ACRX_DEFINE_MEMBERS_WITH_FACTORY_(                                                             \
        CLASS_NAME, PARENT, PROXY_FLAGS, []() -> AcRxObject* { return new CLASS_NAME(); },         \
        #DXF_NAME, #APP_NAME)

/// A class created by name, without DXF name.
#define ACRX_CONS_DEFINE_MEMBERS(CLASS_NAME, PARENT)                                               \
    ACRX_DEFINE_MEMBERS_WITH_FACTORY_(                                                             \
        CLASS_NAME, PARENT, 0, []() -> AcRxObject* { return new CLASS_NAME(); }, "", "")

/// A class that cannot be created by name (abstract or without default
/// constructor).
#define ACRX_NO_CONS_DEFINE_MEMBERS(CLASS_NAME, PARENT)                                            \
    ACRX_DEFINE_MEMBERS_WITH_FACTORY_(CLASS_NAME, PARENT, 0, nullptr, "", "")

/// Abstract class with a DXF name (filed by its derived classes' names).
#define ACRX_NO_CONS_DXF_DEFINE_MEMBERS(CLASS_NAME, PARENT, DXF_NAME)                              \
    ACRX_DEFINE_MEMBERS_WITH_FACTORY_(CLASS_NAME, PARENT, 0, nullptr, #DXF_NAME, "")
