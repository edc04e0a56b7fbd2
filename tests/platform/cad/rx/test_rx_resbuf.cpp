// Result-buffer chains: building from argument lists, the value kind of
// codes, and release of everything a chain owns (the sanitizers check it).
#include "platform/cad/rx/adsdef.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Resbuf, BuildListMakesOneBufferPerPairInOrder) {
    ads_point pt = {1.0, 2.0, 3.0};
    ads_name ename = {7, 9};
    // Arguments come as pairs of type and value, and a type of 0 ends the list. A text entry of
    // type 0 is therefore written RTDXF0, which is stored as restype 0. RTLB and RTLE stand alone
    // without a value.
    resbuf* list = acutBuildList(RTDXF0, "TEXT", 1, "hello", 40, 2.5, 70, 3, 90, 123456, 10, pt,
                                 330, ename, RTLB, RTLE, 0);
    ASSERT_NE(list, nullptr);
    const short types[] = {0, 1, 40, 70, 90, 10, 330, RTLB, RTLE};
    resbuf* rb = list;
    for (short type : types) {
        ASSERT_NE(rb, nullptr);
        EXPECT_EQ(rb->restype, type);
        rb = rb->rbnext;
    }
    EXPECT_EQ(rb, nullptr);
    EXPECT_STREQ(list->resval.rstring, "TEXT");
    EXPECT_STREQ(list->rbnext->resval.rstring, "hello");
    EXPECT_DOUBLE_EQ(list->rbnext->rbnext->resval.rreal, 2.5);
    EXPECT_EQ(list->rbnext->rbnext->rbnext->resval.rint, 3);
    // 123456 does not fit in 16 bits, so code 90 has to be read from rlong and not from rint as
    // code 70 is.
    EXPECT_EQ(list->rbnext->rbnext->rbnext->rbnext->resval.rlong, 123456);
    resbuf* point = list->rbnext->rbnext->rbnext->rbnext->rbnext;
    EXPECT_DOUBLE_EQ(point->resval.rpoint[2], 3.0);
    EXPECT_EQ(point->rbnext->resval.rlname[0], 7);
    EXPECT_EQ(point->rbnext->resval.rlname[1], 9);
    EXPECT_EQ(acutRelRb(list), RTNORM);
}

TEST(Resbuf, BuildListCopiesStringsAndRefusesUnknownTypes) {
    char text[] = "abc";
    resbuf* rb = acutBuildList(RTSTR, text, 0);
    // Writing to the caller's array afterwards shows that the buffer holds its own copy.
    text[0] = 'X';
    EXPECT_STREQ(rb->resval.rstring, "abc");
    ads_relrb(rb);
    // The unknown type 4242 refuses the whole list. The buffer already made for "a" has to be
    // released inside the call, since the caller gets no pointer to it.
    EXPECT_EQ(acutBuildList(RTSTR, "a", 4242, 1, 0), nullptr);
    // The terminator alone gives null, not an empty buffer.
    EXPECT_EQ(acutBuildList(0), nullptr);
}

TEST(Resbuf, KindFollowsTheDxfRanges) {
    // Neighbouring codes may differ in kind: 1070 is a short and 1071 a long, 1000 a string and
    // 1004 binary. The kind tells which member of resval is in use.
    struct Case {
        int code;
        ResbufKind kind;
    } cases[] = {
        {0, ResbufKind::kString},           {8, ResbufKind::kString},
        {10, ResbufKind::kPoint},           {40, ResbufKind::kReal},
        {62, ResbufKind::kShort},           {90, ResbufKind::kLong},
        {100, ResbufKind::kString},         {210, ResbufKind::kPoint},
        {290, ResbufKind::kShort},          {300, ResbufKind::kString},
        {310, ResbufKind::kBinary},         {330, ResbufKind::kEntityName},
        {360, ResbufKind::kEntityName},     {1000, ResbufKind::kString},
        {1004, ResbufKind::kBinary},        {1010, ResbufKind::kPoint},
        {1040, ResbufKind::kReal},          {1070, ResbufKind::kShort},
        {1071, ResbufKind::kLong},          {RTSTR, ResbufKind::kString},
        {RTENAME, ResbufKind::kEntityName}, {RTNIL, ResbufKind::kNone},
        {-1, ResbufKind::kEntityName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(acutResbufKind(c.code), c.kind) << "code " << c.code;
}

TEST(Resbuf, NewRbIsZeroedAndStringsAreReleasedWithTheChain) {
    resbuf* rb = acutNewRb(RTSTR);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->rbnext, nullptr);
    EXPECT_EQ(rb->resval.rstring, nullptr);
    // Strings hung on a chain become the chain's, so they are made with acutNewString() and not
    // taken from a literal.
    rb->resval.rstring = acutNewString("owned");
    rb->rbnext = acutNewRb(1004);
    rb->rbnext->resval.rbinary.clen = 2;
    // The bytes are allocated with new[], and the chain frees them because restype 1004 marks the
    // buffer as binary.
    rb->rbnext->resval.rbinary.buf = new char[2]{'a', 'b'};
    acutRelRb(rb);
    EXPECT_EQ(acutRelRb(nullptr), RTNORM);

    // A null source gives an empty string that still has to be released.
    char* s = acutNewString(nullptr);
    EXPECT_STREQ(s, "");
    // The caller's own variable is set to null, so no stale pointer is left behind.
    acutDelString(s);
    EXPECT_EQ(s, nullptr);
}

} // namespace
