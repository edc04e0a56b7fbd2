// A drawing object's handle: a 64-bit number unique within its drawing,
// written as hexadecimal text and kept across save and load.
#pragma once

#include "platform/cad/rx/AdeskTypes.h"

#include <string>

class AcDbHandle {
public:
    constexpr AcDbHandle() = default;
    constexpr explicit AcDbHandle(Adesk::UInt64 value) : m_value(value) {}
    /// Parses hexadecimal text (upper or lower case, no prefix). Anything
    /// that is not 1 to 16 hex digits gives the null handle.
    explicit AcDbHandle(const char* hexText);

    bool isNull() const { return m_value == 0; }
    Adesk::UInt64 value() const { return m_value; }
    /// Upper-case hexadecimal without leading zeros ("1F"); "0" for null.
    std::string text() const;
    /// Writes text() into buf (at least 17 bytes).
    void getIntoAsciiBuffer(char* buf) const;
    AcDbHandle& operator++() {
        ++m_value;
        return *this;
    }

    friend bool operator==(AcDbHandle a, AcDbHandle b) { return a.m_value == b.m_value; }
    friend bool operator!=(AcDbHandle a, AcDbHandle b) { return a.m_value != b.m_value; }
    friend bool operator<(AcDbHandle a, AcDbHandle b) { return a.m_value < b.m_value; }

private:
    Adesk::UInt64 m_value = 0;
};
