// Result-buffer chains: allocation, release, building from argument lists,
// and the value kind of each result type and DXF group code. Strings and
// binary chunks in chains are allocated with new[] and owned by the chain.
#include "platform/cad/rx/adsdef.h"

#include <array>
#include <cstdarg>
#include <cstring>
#include <new>

namespace {

// Builds and releases resbuf chains, with the type code deciding which member of the value union
// is in use. classify() turns a code into a kind, and acutResbufKind() answers from a table of its
// results where it can. acutBuildList() picks the argument type to read by that kind, and
// acutRelRb() picks what to free by it, so a changed range here affects both.
constexpr ResbufKind classify(int restype) {
    switch (restype) {
    case RTREAL:
    case RTANG:
        return ResbufKind::kReal;
    case RTPOINT:
    case RT3DPOINT:
    case RTORINT:
        return ResbufKind::kPoint;
    case RTSHORT:
        return ResbufKind::kShort;
    case RTLONG:
        return ResbufKind::kLong;
    case RTSTR:
    case RTDXF0:
        return ResbufKind::kString;
    case RTENAME:
    case RTPICKS:
        return ResbufKind::kEntityName;
    case RTNONE:
    case RTVOID:
    case RTLB:
    case RTLE:
    case RTDOTE:
    case RTNIL:
    case RTT:
        return ResbufKind::kNone;
    default:
        break;
    }
    // The result types were handled above; what is left is sorted by group code range.
    const int c = restype;
    if (c == -1 || c == -2 || c == -5 || c == -6)
        return ResbufKind::kEntityName;
    if (c == -3)
        return ResbufKind::kNone;
    if (c == -4)
        return ResbufKind::kString;
    if (c >= 0 && c <= 9)
        return ResbufKind::kString;
    if ((c >= 10 && c <= 39) || (c >= 110 && c <= 139) || (c >= 210 && c <= 239) ||
        (c >= 1010 && c <= 1039))
        return ResbufKind::kPoint;
    if ((c >= 40 && c <= 59) || (c >= 140 && c <= 149) || (c >= 460 && c <= 469) ||
        (c >= 1040 && c <= 1059))
        return ResbufKind::kReal;
    if ((c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 299) ||
        (c >= 370 && c <= 389) || (c >= 400 && c <= 409) || (c >= 1060 && c <= 1070))
        return ResbufKind::kShort;
    if ((c >= 90 && c <= 99) || (c >= 160 && c <= 169) || (c >= 420 && c <= 429) ||
        (c >= 440 && c <= 459) || c == 1071)
        return ResbufKind::kLong;
    // 1004 is cut out of 1000-1009 because it holds a binary chunk, matched by the next test.
    if ((c >= 100 && c <= 109) || (c >= 300 && c <= 309) || (c >= 320 && c <= 329) ||
        (c >= 410 && c <= 419) || (c >= 430 && c <= 439) || (c >= 470 && c <= 479) || c == 999 ||
        (c >= 1000 && c <= 1009 && c != 1004))
        return ResbufKind::kString;
    if ((c >= 310 && c <= 319) || c == 1004)
        return ResbufKind::kBinary;
    if ((c >= 330 && c <= 369) || (c >= 390 && c <= 399) || (c >= 480 && c <= 481))
        return ResbufKind::kEntityName;
    // Codes in no range, such as 80, end here, and acutBuildList() refuses them.
    return ResbufKind::kNone;
}

// DXF group codes are asked for once per group read or written, so their
// kinds come from a table made at compile time; result types go the long way.
constexpr int kTableFirst = -6;
constexpr int kTableLast = 1071;
// Indexed by code minus kTableFirst, so code 0 sits at index 6 and the table has 1071 + 6 + 1 =
// 1078 entries.
constexpr auto kKinds = [] {
    std::array<ResbufKind, kTableLast - kTableFirst + 1> kinds{};
    for (int c = kTableFirst; c <= kTableLast; ++c)
        kinds[static_cast<std::size_t>(c - kTableFirst)] = classify(c);
    return kinds;
}();

} // namespace

ResbufKind acutResbufKind(int restype) {
    if (restype >= kTableFirst && restype <= kTableLast)
        return kKinds[static_cast<std::size_t>(restype - kTableFirst)];
    return classify(restype);
}

resbuf* acutNewRb(int type) {
    resbuf* rb = new (std::nothrow) resbuf;
    if (rb == nullptr)
        return nullptr;
    // Zeroing sets rbnext and the pointer members to null, so a buffer can be released before a
    // value is stored in it.
    std::memset(rb, 0, sizeof(resbuf));
    rb->restype = static_cast<short>(type);
    return rb;
}

int acutRelRb(resbuf* rb) {
    while (rb != nullptr) {
        // Read the link before the node is deleted.
        resbuf* next = rb->rbnext;
        // Only restype tells what to free, so it must still match the member that was set, and
        // that pointer must come from new[].
        switch (acutResbufKind(rb->restype)) {
        case ResbufKind::kString:
            delete[] rb->resval.rstring;
            break;
        case ResbufKind::kBinary:
            delete[] rb->resval.rbinary.buf;
            break;
        default:
            break;
        }
        delete rb;
        rb = next;
    }
    return RTNORM;
}

int ads_relrb(resbuf* rb) {
    return acutRelRb(rb);
}

char* acutNewString(const char* s) {
    // Null becomes an empty string, so the caller still gets an allocation of its own to release.
    if (s == nullptr)
        s = "";
    const std::size_t n = std::strlen(s);
    char* copy = new char[n + 1];
    // n + 1 bytes include the terminating zero.
    std::memcpy(copy, s, n + 1);
    return copy;
}

void acutDelString(char*& s) {
    delete[] s;
    s = nullptr;
}

resbuf* acutBuildList(int rtype, ...) {
    va_list args;
    va_start(args, rtype);
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    // Each pass reads one type and then, inside the switch, its value if it has one. A value of
    // the wrong width or a missing final 0 puts va_arg out of step.
    for (int type = rtype; type != 0; type = va_arg(args, int)) {
        // RTDXF0 stands for group code 0, which would end the list.
        const int restype = type == RTDXF0 ? 0 : type;
        resbuf* rb = acutNewRb(restype);
        if (rb == nullptr) {
            acutRelRb(head);
            va_end(args);
            return nullptr;
        }
        bool known = true;
        // Asks with the caller's type, not restype. RTDXF0 and the stored 0 are both strings, so
        // acutRelRb() later frees the copy.
        switch (acutResbufKind(type)) {
        case ResbufKind::kReal:
            rb->resval.rreal = va_arg(args, double);
            break;
        case ResbufKind::kPoint: {
            const ads_real* p = va_arg(args, const ads_real*);
            // Three numbers are read even for a 2D point, so the array must hold three; a null
            // pointer gives 0,0,0.
            for (int i = 0; i < 3; ++i)
                rb->resval.rpoint[i] = p != nullptr ? p[i] : 0.0;
            break;
        }
        case ResbufKind::kShort:
            // A short passed through the ellipsis arrives as int, so it is read as int and
            // narrowed.
            rb->resval.rint = static_cast<short>(va_arg(args, int));
            break;
        case ResbufKind::kLong:
            // Read as int: callers pass int literals as often as longs, and
            // both occupy a full argument slot on this platform.
            rb->resval.rlong = va_arg(args, int);
            break;
        case ResbufKind::kString:
            rb->resval.rstring = acutNewString(va_arg(args, const char*));
            break;
        case ResbufKind::kEntityName: {
            const long* name = va_arg(args, const long*);
            // A null name is stored as two zero words.
            rb->resval.rlname[0] = name != nullptr ? name[0] : 0;
            rb->resval.rlname[1] = name != nullptr ? name[1] : 0;
            break;
        }
        case ResbufKind::kBinary:
            // Binary codes such as 310 cannot be given in the list; one of them makes the whole
            // build fail.
            known = false;
            break;
        case ResbufKind::kNone:
            // kNone covers both types without a value and unknown codes. RTLB passes and reads no
            // argument, while 80 is refused.
            known = type == RTNONE || type == RTVOID || type == RTLB || type == RTLE ||
                    type == RTDOTE || type == RTNIL || type == RTT || type == -3;
            break;
        }
        if (!known) {
            // This buffer is not linked yet and holds no string, so it is deleted apart from the
            // chain built so far.
            delete rb;
            acutRelRb(head);
            va_end(args);
            return nullptr;
        }
        if (tail == nullptr)
            head = rb;
        else
            tail->rbnext = rb;
        // Keeping the tail appends in argument order without walking the chain; the zeroed rbnext
        // of the last buffer ends it.
        tail = rb;
    }
    va_end(args);
    // Still null when the first type is 0, so an empty list looks the same as a failure.
    return head;
}
