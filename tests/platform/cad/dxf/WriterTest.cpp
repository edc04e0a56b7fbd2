// The writer's own layers: the text of reals against the standard library's
// shortest form, the output buffer across flushes and growth, and the output
// filer's typed writers against its result-buffer path.
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/dxf/DxfOutputFiler.h"
#include "platform/cad/dxf/TagWriter.h"
#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace cad::dxf;

namespace {

/// What a real must read as: a whole number below 1e15 in full with ".0";
/// any other std::to_chars' shortest round trip, cut to 16 significant digits
/// where it needs 17, with ".0" when it has neither a point nor an exponent.
std::string expectedText(double v) {
    // The bound keeps the cast within long long. Negative zero is left to std::to_chars, since the
    // cast would drop its sign: it becomes "-0" there and "-0.0" at the end. 1e15 itself fails the
    // bound and comes out as "1e+15".
    if (std::abs(v) < 1e15 && v == std::trunc(v) && !(v == 0.0 && std::signbit(v))) {
        return std::to_string(static_cast<long long>(v)) + ".0";
    }
    char buf[64];
    char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    // Counts significant digits: zeros before the first nonzero digit are skipped, later zeros
    // count, and the exponent is left out. "0.00125" gives 3.
    int digits = 0;
    bool leading = true;
    for (char* p = buf; p < end && *p != 'e'; ++p) {
        if (*p >= '1' && *p <= '9') {
            leading = false;
        }
        if (*p >= '0' && *p <= '9' && !leading) {
            ++digits;
        }
    }
    if (digits > 16) {
        // General format with 16 digits rounds and drops trailing zeros, so the text may no longer
        // read back to the same double. 0.1 + 0.2 is 0.30000000000000004 with 17 digits and
        // becomes "0.3".
        end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 16).ptr;
    }
    std::string text(buf, end);
    // Reached by negative zero and by whole numbers from 1e15 up that are shorter in full than
    // with an exponent, such as 1000000000000001.
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

// Starts from an empty string on each call, so the comparison sees the text of this one value.
std::string formatted(double v) {
    std::string text;
    formatReal(v, text);
    return text;
}

} // namespace

TEST(RealText, IsTheShortestRoundTripInEveryFamilyOfValues) {
    // The fixed seed makes a failing index stand for the same value on every run. The random
    // families share this generator by reference, so adding, removing or reordering draws changes
    // the values of the families after them.
    std::mt19937_64 random(11);
    std::vector<std::pair<const char*, std::function<double(std::size_t)>>> families = {
        {"eighths and cents",
         [](std::size_t i) { return (double(i) - 5000) / 8 + 0.01 * (i % 7); }},
        {"thirds and sevenths", [](std::size_t i) { return double(i) * 12.5 / (i % 2 ? 3 : 7); }},
        {"short decimals of every scale",
         [](std::size_t i) { return double(1 + i % 999) * std::pow(10.0, double(i % 20) - 6); }},
        {"15 and 16 digits",
         [&](std::size_t i) {
             // A whole number of up to 15 digits is divided by 10^0 to 10^15, which moves the
             // decimal point through every place.
             return double(random() % 1000000000000000ull) / std::pow(10.0, double(i % 16));
         }},
        {"any mantissa from 2^-10 to 2^50",
         [&](std::size_t i) {
             // Dropping 11 of 64 bits leaves 53, the precision of a double, so the conversion is
             // exact. The exponents below run from -63 to -3, which puts a full mantissa near 2^53
             // between 2^-10 and 2^50.
             const auto mantissa = double(random() >> 11);
             return std::ldexp(mantissa, int(i % 61) - 63) * (i % 2 ? -1 : 1);
         }},
        {"any bit pattern",
         [&](std::size_t) {
             double v = std::bit_cast<double>(random());
             // Infinities and NaNs are swapped for an ordinary value because expectedText has no
             // rule for them; they are checked by literal text at the end of the test.
             return std::isfinite(v) ? v : 1.5;
         }},
        {"around 0.001 and 1e15",
         [](std::size_t i) {
             double base = i % 2 ? 1e-3 : 1e15;
             double v = base;
             // Steps 0 to 39 representable values away from the base. The remainder by 4 picks the
             // direction and the one by 2 the base, so both bases are approached from below and
             // from above.
             for (std::size_t s = 0; s < i % 40; ++s) {
                 v = std::nextafter(v, i % 4 < 2 ? 0.0 : 1e300);
             }
             return i % 3 ? v : -v;
         }},
        {"next to powers of ten",
         [](std::size_t i) {
             double v = std::pow(10.0, double(i % 19) - 4);
             // i / 19 changes only after all 19 exponents have been used, so each power from 1e-4
             // to 1e14 is met exactly and at one to three steps away.
             for (std::size_t s = 0; s < i / 19 % 4; ++s) {
                 v = std::nextafter(v, i % 2 ? 0.0 : 1e300);
             }
             return v;
         }},
        {"powers of two and their neighbours",
         [](std::size_t i) {
             double v = std::ldexp(1.0, int(i % 120) - 60);
             // One value in three is the power itself, the others its direct neighbours. The
             // spacing of doubles changes at a power of two, so the neighbour below is nearer than
             // the one above.
             return i % 3 == 0 ? v : std::nextafter(v, i % 3 == 1 ? 0.0 : 1e300);
         }},
        {"ties at the 17th digit",
         [](std::size_t i) {
             // 13 digits before the point and a sixteenth: 17 digits ending in 5.
             return double(1000000000000 + i * 7919) + double(2 * (i % 8) + 1) / 16;
         }},
        {"quarters at 15 digits before the point",
         [](std::size_t i) { return double(562949953421312 - i * 131) + 0.25 * double(i % 4); }},
    };
    for (const auto& [name, make] : families) {
        for (std::size_t i = 0; i < 20000; ++i) {
            const double v = make(i);
            // ASSERT stops at the first mismatch, so a broken formatter reports one value with its
            // family and index instead of thousands.
            ASSERT_EQ(formatted(v), expectedText(v)) << name << " #" << i;
        }
    }
    // Hand-picked edges: both zeros, the last values before and at 1e15, and small decimals.
    // EXPECT lets each of them report on its own.
    for (double v : {0.0, -0.0, 1.0, -3.0, 2.5, -0.125, 0.1, 1e20, 1e-7, 1e15, 999999999999999.9,
                     0.0005, 0.001, 0.00125, 1.0 / 3.0}) {
        EXPECT_EQ(formatted(v), expectedText(v)) << v;
    }
    // Values that are not finite are written as zero, whatever their sign. The literal is needed
    // because std::to_chars would give "nan" and "-inf".
    EXPECT_EQ(formatted(std::nan("")), "0.0");
    EXPECT_EQ(formatted(-INFINITY), "0.0");
}

TEST(TagWriter, LongTextsCrossTheBufferWithAndWithoutASink) {
    // Texts longer than the flush block, between short groups: every byte
    // arrives once and in order, flushed or grown.
    const std::vector<std::string> texts = {"short", std::string(3 << 20, 'a'), "",
                                            std::string(5000, 'b'), std::string(1 << 20, 'c')};
    // Each group is a code line and a value line, with the code padded on the left to three
    // characters. The empty text must still leave its own blank line, or code and value lines
    // would change places from there on.
    std::string expected;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        expected += "  1\n" + texts[i] + "\n 90\n" + std::to_string(i) + "\n";
    }
    std::string received;
    // The sink returns true to say it took the bytes. It appends a copy, so the result does not
    // depend on the view staying valid after the call.
    TagWriter sinking(CodePage(), [&](std::string_view bytes) {
        received.append(bytes);
        return true;
    });
    // Without a sink nothing can be flushed, so the whole output has to stay in the writer's own
    // buffer.
    TagWriter growing;
    for (TagWriter* writer : {&sinking, &growing}) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            writer->writeString(1, texts[i]);
            writer->writeInteger(90, static_cast<std::int64_t>(i));
        }
        // Asked before finish, so the count must include bytes still waiting in the buffer as well
        // as those already given to the sink.
        EXPECT_EQ(writer->bytesWritten(), expected.size());
        EXPECT_TRUE(writer->finish());
    }
    // Compared only after finish, when the last partly filled block must have reached the sink
    // too.
    EXPECT_EQ(received, expected);
    EXPECT_EQ(growing.takeBuffer(), expected);
    // takeBuffer hands the text over and must leave the writer empty.
    EXPECT_EQ(growing.buffer(), "");
}

TEST(TagWriter, TextsAreTheirCodePageFormWhereverTheCharacterToConvertIs) {
    // Texts are copied a word at a time: a character to convert at every
    // place of texts of every length around the word size, in both the
    // first and the overlapping last word.
    for (const char* special : {"^", "\n", "\x7F", "Ø", "\xFF"}) {
        for (std::size_t length = 0; length <= 20; ++length) {
            for (std::size_t at = 0; at <= length; ++at) {
                std::string text(length, 'x');
                // The last round, where at equals length, keeps the plain text, so every length is
                // also tried with nothing to convert. A special longer than one byte makes the
                // text longer than length.
                if (at < length) {
                    text.replace(at, 1, special);
                }
                TagWriter writer;
                writer.writeString(1, text);
                std::string expected = "  1\n";
                // encode appends after the code line and converts the text in a single call, which
                // gives the reference for the writer's word-by-word copy.
                CodePage().encode(text, expected);
                expected += "\n";
                ASSERT_EQ(writer.buffer(), expected) << length << " " << at << " " << special;
            }
        }
    }
}

TEST(TagWriter, IntegersAndHandlesAtTheirLimits) {
    TagWriter writer;
    // The smallest value has no positive counterpart in 64 bits, so a writer can't simply negate
    // it and print the digits.
    writer.writeInteger(90, INT64_MIN);
    writer.writeInteger(90, INT64_MAX);
    writer.writeInteger(70, 0);
    // A zero handle still needs one digit. Other handles are upper-case hexadecimal without
    // leading zeros, so 0x10 reads "10".
    writer.writeHandle(5, 0);
    writer.writeHandle(5, 0xABCDEF0123456789ull);
    writer.writeHandle(330, 0x10);
    // Codes from 0 to 99 are padded to three characters, but -5 is expected without padding and
    // 1071 at its full four.
    writer.writeString(-5, "code outside the table");
    writer.writeString(1071, "highest");
    EXPECT_EQ(writer.buffer(), " 90\n-9223372036854775808\n 90\n9223372036854775807\n 70\n0\n"
                               "  5\n0\n  5\nABCDEF0123456789\n330\n10\n"
                               "-5\ncode outside the table\n1071\nhighest\n");
}

namespace {

/// One group written through a typed writer and through the result buffer
/// the base filer would make of it.
struct TypedCase {
    const char* what;
    std::function<Acad::ErrorStatus(AcDbDxfFiler&)> typed;
    // Built anew for each call. The strings it points to are literals, so they outlive the
    // returned buffer.
    std::function<resbuf()> asResbuf;
    int precision = AcDb::kMaxPrec; ///< of the result-buffer filer
};

resbuf rbOf(int code) {
    // Zeroing matters to the cases below: coordinates they don't set count as 0, and an untouched
    // object name stands for the null id.
    resbuf rb{};
    rb.restype = static_cast<short>(code);
    return rb;
}

} // namespace

TEST(DxfOutputFiler, TypedWritersWriteWhatTheirResultBufferWould) {
    AcDbDatabase db(true);
    // An id that exists in this database, so that the pointer group has a handle to write.
    const AcDbObjectId layers = db.layerTableId();
    using C = AcDb::DxfCode;
    auto code = [](int c) { return static_cast<C>(c); };
    std::vector<TypedCase> cases = {
        {"text", [&](AcDbDxfFiler& f) { return f.writeItem(code(1), "Ø 12 ^J\tx"); },
         [] {
             resbuf rb = rbOf(1);
             // rstring is a plain char*, so the literal needs the cast. Nothing may write through
             // it, as changing a literal is undefined.
             rb.resval.rstring = const_cast<char*>("Ø 12 ^J\tx");
             return rb;
         }},
        {"null text",
         [&](AcDbDxfFiler& f) { return f.writeItem(code(3), static_cast<const char*>(nullptr)); },
         [] {
             resbuf rb = rbOf(3);
             // A null pointer must give the same group as an empty text, not a missing group.
             rb.resval.rstring = const_cast<char*>("");
             return rb;
         }},
        {"short on a short code",
         [&](AcDbDxfFiler& f) { return f.writeItem(code(70), Adesk::Int16(-7)); },
         [] {
             resbuf rb = rbOf(70);
             rb.resval.rint = -7;
             return rb;
         }},
        {"short on a long code",
         [&](AcDbDxfFiler& f) { return f.writeItem(code(90), Adesk::Int16(-7)); },
         [] {
             resbuf rb = rbOf(90);
             // The code decides which member is read, not the type passed in: code 90 holds a
             // 32-bit value, so the short is widened into rlong.
             rb.resval.rlong = -7;
             return rb;
         }},
        {"long cut to a short code",
         [&](AcDbDxfFiler& f) { return f.writeItem(code(70), Adesk::Int32(70000)); },
         [] {
             resbuf rb = rbOf(70);
             // Only the low 16 bits remain: 70000 - 65536 = 4464.
             rb.resval.rint = static_cast<short>(70000);
             return rb;
         }},
        {"long",
         [&](AcDbDxfFiler& f) { return f.writeItem(code(1071), Adesk::Int32(-2000000000)); },
         [] {
             resbuf rb = rbOf(1071);
             rb.resval.rlong = -2000000000;
             return rb;
         }},
        {"real", [&](AcDbDxfFiler& f) { return f.writeItem(code(40), 1.0 / 3.0); },
         [] {
             resbuf rb = rbOf(40);
             rb.resval.rreal = 1.0 / 3.0;
             return rb;
         }},
        {"real with a precision",
         [&](AcDbDxfFiler& f) { return f.writeItem(code(50), 1.0 / 3.0, 5); },
         [] {
             resbuf rb = rbOf(50);
             // A result buffer has no place for a precision, so the 5 given to the typed writer is
             // set on the comparison filer through the last member of the case.
             rb.resval.rreal = 1.0 / 3.0;
             return rb;
         },
         5},
        {"real on a point code", [&](AcDbDxfFiler& f) { return f.writeItem(code(10), 2.5); },
         [] {
             resbuf rb = rbOf(10);
             // A single real on a point code counts as x, with y and z left at 0.
             rb.resval.rpoint[0] = 2.5;
             return rb;
         }},
        {"3d point",
         [&](AcDbDxfFiler& f) { return f.writeItem(code(11), AcGePoint3d(1.5, -2, 1e-9)); },
         [] {
             resbuf rb = rbOf(11);
             rb.resval.rpoint[0] = 1.5;
             rb.resval.rpoint[1] = -2;
             rb.resval.rpoint[2] = 1e-9;
             return rb;
         }},
        {"2d point",
         [&](AcDbDxfFiler& f) { return f.writeItem(code(1010), AcGePoint2d(0.1, 0.2)); },
         [] {
             resbuf rb = rbOf(1010);
             rb.resval.rpoint[0] = 0.1;
             rb.resval.rpoint[1] = 0.2;
             return rb;
         }},
        {"vector",
         [&](AcDbDxfFiler& f) { return f.writeItem(code(210), AcGeVector3d(0, 0.6, 0.8)); },
         [] {
             resbuf rb = rbOf(210);
             rb.resval.rpoint[1] = 0.6;
             rb.resval.rpoint[2] = 0.8;
             return rb;
         }},
        {"id", [&](AcDbDxfFiler& f) { return f.writeItem(code(330), layers); },
         [&] {
             resbuf rb = rbOf(330);
             acdbGetAdsName(rb.resval.rlname, layers);
             return rb;
         }},
        {"null id", [&](AcDbDxfFiler& f) { return f.writeItem(code(340), AcDbObjectId::kNull); },
         [] { return rbOf(340); }},
        {"handle", [&](AcDbDxfFiler& f) { return f.writeItem(code(5), AcDbHandle(0x2AF)); },
         [] {
             resbuf rb = rbOf(5);
             rb.resval.rstring = const_cast<char*>("2AF");
             return rb;
         }},
    };
    for (const TypedCase& c : cases) {
        TagWriter typedOut;
        TagWriter viaResbuf;
        DxfOutputFiler typed(typedOut, db);
        DxfOutputFiler plain(viaResbuf, db);
        // Set on this filer alone. The typed one gets its precision, if any, as an argument of the
        // call.
        plain.setPrecision(c.precision);
        EXPECT_EQ(c.typed(typed), Acad::eOk) << c.what;
        EXPECT_EQ(plain.writeItem(c.asResbuf()), Acad::eOk) << c.what;
        // Without this, two filers that both wrote nothing would compare equal and pass.
        EXPECT_FALSE(typedOut.buffer().empty()) << c.what;
        EXPECT_EQ(typedOut.buffer(), viaResbuf.buffer()) << c.what;

        // After a failure the filer writes nothing more and says why.
        TagWriter afterFailure;
        DxfOutputFiler failed(afterFailure, db);
        // Sets the failure by hand, so each typed writer is checked for looking at the status
        // before it writes.
        failed.setFilerStatus(Acad::eInvalidDxfCode);
        EXPECT_EQ(c.typed(failed), Acad::eInvalidDxfCode) << c.what;
        EXPECT_EQ(afterFailure.buffer(), "") << c.what;
    }
}

TEST(DxfOutputFiler, AFullDiskIsReportedByEveryTypedWriter) {
    AcDbDatabase db(true);
    TagWriter refusing(CodePage(), [](std::string_view) { return false; });
    DxfOutputFiler filer(refusing, db);
    // Enough to pass the flush block, after which the sink has refused.
    Acad::ErrorStatus es = Acad::eOk;
    // The limit makes a filer that never reports the refusal fail the check below instead of
    // looping forever. Most of these reals need about 16 digits, so the groups come to roughly 2
    // MB.
    for (int i = 0; i < 100000 && es == Acad::eOk; ++i) {
        es = filer.writeItem(AcDb::kDxfXReal, 1.0 / (i + 3));
    }
    EXPECT_EQ(es, Acad::eFileAccessErr);
    // The failure sticks: writers for other types return it too, although their few bytes would
    // fit in a buffer.
    EXPECT_EQ(filer.writeItem(AcDb::kDxfText, "more"), Acad::eFileAccessErr);
    EXPECT_EQ(filer.writeItem(AcDb::kDxfInt16, Adesk::Int16(1)), Acad::eFileAccessErr);
    EXPECT_EQ(filer.writeItem(AcDb::kDxfXCoord, AcGePoint3d(1, 2, 3)), Acad::eFileAccessErr);
}
