// Handles as numbers and as hexadecimal text.
#include "platform/cad/db/AcDbHandle.h"

#include <cstdio>
#include <cstring>

AcDbHandle::AcDbHandle(const char* hexText) {
    if (hexText == nullptr)
        return;
    const std::size_t n = std::strlen(hexText);
    if (n == 0 || n > 16)
        return;
    Adesk::UInt64 value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = hexText[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return;
        value = (value << 4) | static_cast<Adesk::UInt64>(digit);
    }
    m_value = value;
}

std::string AcDbHandle::text() const {
    char buf[17];
    getIntoAsciiBuffer(buf);
    return buf;
}

void AcDbHandle::getIntoAsciiBuffer(char* buf) const {
    std::snprintf(buf, 17, "%llX", static_cast<unsigned long long>(m_value));
}
