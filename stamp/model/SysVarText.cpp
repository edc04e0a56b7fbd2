// ads_getvar with its result buffers released on every path.
#include "stamp/model/SysVarText.h"

#include "host/aced.h"

#include <cstring>

namespace vistag {

std::optional<std::string> stringVar(const char* name) {
    resbuf rb;
    if (ads_getvar(name, &rb) != RTNORM)
        return std::nullopt;
    if (rb.restype != RTSTR)
        return std::nullopt;
    // The text is copied before its buffer is released, and a null pointer gives an empty string,
    // so an empty result still differs from a failed read.
    std::string value = rb.resval.rstring != nullptr ? rb.resval.rstring : "";
    acutDelString(rb.resval.rstring);
    return value;
}

std::optional<long> integerVar(const char* name) {
    resbuf rb;
    if (ads_getvar(name, &rb) != RTNORM)
        return std::nullopt;
    if (rb.restype == RTSHORT)
        return rb.resval.rint;
    if (rb.restype == RTLONG)
        return rb.resval.rlong;
    // A string is no use here, but its buffer still has to be released.
    if (rb.restype == RTSTR)
        acutDelString(rb.resval.rstring);
    return std::nullopt;
}

std::optional<int> shortVar(const char* name) {
    resbuf rb;
    if (ads_getvar(name, &rb) != RTNORM)
        return std::nullopt;
    // A 32-bit value falls through to nullopt instead of being narrowed, unlike in integerVar.
    if (rb.restype == RTSHORT)
        return rb.resval.rint;
    if (rb.restype == RTSTR)
        acutDelString(rb.resval.rstring);
    return std::nullopt;
}

bool commandNamesAre(std::initializer_list<const char*> names) {
    std::optional<std::string> current = stringVar("CMDNAMES");
    if (!current)
        return false;
    // The whole value is compared, so "PLOT'ZOOM" does not match "PLOT".
    for (const char* name : names)
        if (*current == name)
            return true;
    return false;
}

} // namespace vistag
