// The dynamic linker as plug-ins see it ("DynamicLinker" in the system
// registry), and the entry-point protocol of an application module.
#pragma once

#include "platform/cad/rx/AcRxObject.h"

namespace AcRx {
enum AppMsgCode {
    kNullMsg = 0,
    kInitAppMsg = 1,
    kUnloadAppMsg = 2,
    kLoadDwgMsg = 3,
    kUnloadDwgMsg = 4,
};
enum AppRetCode {
    kRetOK = 0,
    kRetError = 3,
};
} // namespace AcRx

/// An application's exports, as the host looks them up:
///   extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt);
///   extern "C" long acrxGetApiVersion();       // must answer 0xD0004
///   extern "C" void _SetacrxPtp(void*);         // kit companion, may be absent
typedef int (*AcRxEntryPointFn)(int msg, void* pkt);
typedef long (*AcRxGetApiVersionFn)();

constexpr long ACRX_API_VERSION = 0xD0004;

class AcRxDynamicLinker : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcRxDynamicLinker);

public:
    /// Loads an application by name or path; false (with the reason on the
    /// command line) when it did not load.
    virtual bool loadModule(const char* fileName, bool printit);
    virtual bool unloadModule(const char* fileName, bool printit);
    /// appId is the packet acrxEntryPoint received with kInitAppMsg. After
    /// this the host may unload the application on request.
    virtual bool unlockApplication(void* appId) const;
    virtual bool lockApplication(void* appId) const;
    virtual bool isApplicationLocked(const char* name) const;
};

/// The process's linker (registered with the first editor). Null before.
AcRxDynamicLinker* acrxDynamicLinkerPtr();
#define acrxDynamicLinker (acrxDynamicLinkerPtr())
