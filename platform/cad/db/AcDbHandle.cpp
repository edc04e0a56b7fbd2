// Handles as numbers and as hexadecimal text.
#include "platform/cad/db/AcDbHandle.h"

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
    // Every handle of a DXF file goes through here; snprintf cost more than
    // the rest of writing the group.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char digits[16];
    int n = 0;
    Adesk::UInt64 v = m_value;
    do {
        digits[n++] = kDigits[v & 0xF];
        v >>= 4;
    } while (v != 0);
    for (int i = 0; i < n; ++i)
        buf[i] = digits[n - 1 - i];
    buf[n] = '\0';
}
