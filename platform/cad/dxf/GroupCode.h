// What kind of value a DXF group code carries, by the ranges every DXF file
// follows. The tag layer keeps values as text; this says how to read one.
#pragma once

namespace cad::dxf {

// Maps a DXF group code to the kind of value its text holds, so that a reader can pick the right
// parser. The enum names the kinds and groupType chooses one from the number alone, without
// looking at the value or keeping any state. Codes that no range claims come back as kUnknown,
// which leaves the caller to decide what to do with them.
enum class GroupType {
    kString,  ///< text (0-9, 100-102, 300-309, 410-419, 430-439, 470-479, 999-1003...)
    kHandle,  ///< hexadecimal handle text (5, 105, 320-369, 390-399, 480-481, 1005)
    kBinary,  ///< hexadecimal bytes (310-319, 1004)
    kReal,    ///< double (10-59, 110-149, 210-239, 460-469, 1010-1059)
    kInt16,   ///< 16-bit integer (60-79, 170-179, 270-289, 370-389, 400-409, 1060-1070)
    kInt32,   ///< 32-bit integer (90-99, 420-429, 440-459, 1071)
    kInt64,   ///< 64-bit integer (160-169)
    kBool,    ///< 0 or 1 (290-299)
    kUnknown, ///< a code outside every range
};

// The tests run in ascending order and the first match returns. Up to 102 the ranges adjoin, so an
// upper bound is enough; past that there are gaps, and both ends are checked. Code 40 fails "<= 9"
// and passes "<= 59", giving kReal, while 150 matches nothing and reaches the last return.
constexpr GroupType groupType(int code) {
    if (code < 0) {
        return GroupType::kUnknown;
    }
    if (code <= 9) {
        // Handle code 5 sits inside the text range, so it has to be singled out here.
        return code == 5 ? GroupType::kHandle : GroupType::kString;
    }
    if (code <= 59) {
        return GroupType::kReal;
    }
    if (code <= 79) {
        return GroupType::kInt16;
    }
    // 80-89 belongs to no type. Without this test the next one, which has no lower bound, would
    // read these codes as 32-bit integers.
    if (code <= 89) {
        return GroupType::kUnknown;
    }
    if (code <= 99) {
        return GroupType::kInt32;
    }
    if (code <= 102) {
        return GroupType::kString;
    }
    // 103, 104 and 106-109 match nothing from here on and end as kUnknown.
    if (code == 105) {
        return GroupType::kHandle;
    }
    if (code >= 110 && code <= 149) {
        return GroupType::kReal;
    }
    if (code >= 160 && code <= 169) {
        return GroupType::kInt64;
    }
    if (code >= 170 && code <= 179) {
        return GroupType::kInt16;
    }
    if (code >= 210 && code <= 239) {
        return GroupType::kReal;
    }
    if (code >= 270 && code <= 289) {
        return GroupType::kInt16;
    }
    if (code >= 290 && code <= 299) {
        return GroupType::kBool;
    }
    if (code >= 300 && code <= 309) {
        return GroupType::kString;
    }
    if (code >= 310 && code <= 319) {
        return GroupType::kBinary;
    }
    if (code >= 320 && code <= 369) {
        return GroupType::kHandle;
    }
    if (code >= 370 && code <= 389) {
        return GroupType::kInt16;
    }
    if (code >= 390 && code <= 399) {
        return GroupType::kHandle;
    }
    if (code >= 400 && code <= 409) {
        return GroupType::kInt16;
    }
    if (code >= 410 && code <= 419) {
        return GroupType::kString;
    }
    if (code >= 420 && code <= 429) {
        return GroupType::kInt32;
    }
    if (code >= 430 && code <= 439) {
        return GroupType::kString;
    }
    if (code >= 440 && code <= 459) {
        return GroupType::kInt32;
    }
    if (code >= 460 && code <= 469) {
        return GroupType::kReal;
    }
    if (code >= 470 && code <= 479) {
        return GroupType::kString;
    }
    if (code >= 480 && code <= 481) {
        return GroupType::kHandle;
    }
    // 1004 and 1005 are left out of the text range because they carry bytes and a handle, and are
    // tested just below.
    if (code == 999 || (code >= 1000 && code <= 1003) || (code >= 1006 && code <= 1009)) {
        return GroupType::kString;
    }
    if (code == 1004) {
        return GroupType::kBinary;
    }
    if (code == 1005) {
        return GroupType::kHandle;
    }
    if (code >= 1010 && code <= 1059) {
        return GroupType::kReal;
    }
    if (code >= 1060 && code <= 1070) {
        return GroupType::kInt16;
    }
    // 1071 is the one 32-bit code next to the 16-bit run that stops at 1070.
    if (code == 1071) {
        return GroupType::kInt32;
    }
    return GroupType::kUnknown;
}

} // namespace cad::dxf
