// The symbol-name rules and the repair plan that the DXF reader and AUDIT
// share: which names are refused, and that a repaired table has valid,
// unique names while the sound ones stay as they were.
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/NoCaseLess.h"
#include "platform/cad/db/SymbolNames.h"

#include <gtest/gtest.h>

#include <set>

using cad::SymbolNameFault;
using cad::SymbolNameRule;

namespace {

// One row of the table in the first test. The same name can be sound under one rule and refused
// under the other: "*Model_Space" passes as a block name and is a bad character for kRecord, so
// the rule is part of the row.
struct NameCase {
    const char* name;
    SymbolNameRule rule;
    SymbolNameFault fault;
};

} // namespace

TEST(SymbolNames, EachNameGetsItsFault) {
    // The row for this name keeps just the c_str() pointer, so the string has to live as long as
    // the table. 255 bytes is the longest name that passes; the 256-byte name after the loop gives
    // kTooLong.
    const std::string longest(255, 'x');
    const NameCase cases[] = {
        {"0", SymbolNameRule::kRecord, SymbolNameFault::kNone},
        {"Walls new", SymbolNameRule::kRecord, SymbolNameFault::kNone},
        {"Ø-Layer", SymbolNameRule::kRecord, SymbolNameFault::kNone},
        {"XREF|WALLS", SymbolNameRule::kRecord, SymbolNameFault::kNone},
        {"$AUDIT-1", SymbolNameRule::kRecord, SymbolNameFault::kNone},
        {longest.c_str(), SymbolNameRule::kRecord, SymbolNameFault::kNone},
        {"*Model_Space", SymbolNameRule::kBlock, SymbolNameFault::kNone},
        {"*U12", SymbolNameRule::kBlock, SymbolNameFault::kNone},
        {"", SymbolNameRule::kRecord, SymbolNameFault::kEmpty},
        {"", SymbolNameRule::kBlock, SymbolNameFault::kEmpty},
        {"*Model_Space", SymbolNameRule::kRecord, SymbolNameFault::kBadCharacter},
        {"A*B", SymbolNameRule::kBlock, SymbolNameFault::kBadCharacter},
        {"a/b", SymbolNameRule::kRecord, SymbolNameFault::kBadCharacter},
        {"a<b", SymbolNameRule::kRecord, SymbolNameFault::kBadCharacter},
        {"a\"b", SymbolNameRule::kRecord, SymbolNameFault::kBadCharacter},
        {"a;b", SymbolNameRule::kRecord, SymbolNameFault::kBadCharacter},
        {"a=b", SymbolNameRule::kRecord, SymbolNameFault::kBadCharacter},
        {"a?b", SymbolNameRule::kRecord, SymbolNameFault::kBadCharacter},
        {"a\tb", SymbolNameRule::kRecord, SymbolNameFault::kBadCharacter},
        {"a\\b", SymbolNameRule::kRecord, SymbolNameFault::kBadCharacter},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(cad::checkSymbolName(c.name, c.rule), c.fault) << "\"" << c.name << "\"";
    }
    EXPECT_EQ(cad::checkSymbolName(std::string(256, 'x'), SymbolNameRule::kRecord),
              SymbolNameFault::kTooLong);
}

TEST(SymbolNames, RepairKeepsSoundNamesAndMakesTheRestValidAndUnique) {
    // The repaired names would collide with each other and with names that
    // come later in the table.
    const std::string longName = std::string(254, 'y') + "Ø"; // 256 bytes
    // The views borrow their text, so longName must outlive the plan and the comparisons below.
    // Order matters here: a repaired name has to avoid names at higher indexes too, not just those
    // already passed.
    const std::vector<std::string_view> names = {"0",       "0",     "a/b",   "",       "a_b",
                                                 "UNNAMED", "layer", "LAYER", longName, "0$1"};
    std::vector<cad::SymbolNameRepair> repairs =
        cad::planSymbolNameRepairs(names, SymbolNameRule::kRecord);

    // The plan changes nothing by itself. It is applied by index to an owned copy, which leaves
    // names as the untouched original to compare oldName with.
    std::vector<std::string> after(names.begin(), names.end());
    for (const cad::SymbolNameRepair& r : repairs) {
        // An assertion that stops the test, because the next lines use the index to read names and
        // to write after.
        ASSERT_LT(r.index, names.size());
        EXPECT_EQ(r.oldName, names[r.index]);
        after[r.index] = r.newName;
    }
    // NoCaseLess makes insert() report false for names that differ in case alone, so "layer" and
    // "LAYER" could not both stay.
    std::set<std::string, cad::NoCaseLess> distinct;
    for (const std::string& name : after) {
        EXPECT_EQ(cad::checkSymbolName(name, SymbolNameRule::kRecord), SymbolNameFault::kNone)
            << name;
        EXPECT_TRUE(distinct.insert(name).second) << "repeated: " << name;
    }
    // The first of each name and every sound name are left alone.
    for (std::size_t kept : {0u, 4u, 5u, 6u, 9u}) {
        EXPECT_EQ(after[kept], names[kept]) << kept;
    }
    // Ten names less the five kept leaves five repairs, in table order: indexes 1, 2, 3, 7 and 8.
    // The size is asserted first because the lines below index the vector.
    ASSERT_EQ(repairs.size(), 5u);
    EXPECT_EQ(repairs[0].fault, SymbolNameFault::kDuplicate);
    EXPECT_EQ(repairs[0].newName, "0$2"); // "0$1" is a later record's
    EXPECT_EQ(repairs[1].fault, SymbolNameFault::kBadCharacter);
    // "a/b" turns into "a_b", which index 4 already holds, so it gets the suffix $1. The empty
    // name takes the same path: its base "UNNAMED" belongs to index 5.
    EXPECT_EQ(repairs[1].newName, "a_b$1");
    EXPECT_EQ(repairs[2].fault, SymbolNameFault::kEmpty);
    EXPECT_EQ(repairs[2].newName, "UNNAMED$1");
    EXPECT_EQ(repairs[3].fault, SymbolNameFault::kDuplicate);
    EXPECT_EQ(repairs[4].fault, SymbolNameFault::kTooLong);
    // The name is 254 bytes of y plus two for the last letter. A plain cut at 255 would keep half
    // of that letter, so the cut moves back to 254.
    EXPECT_EQ(after[8].size(), 254u) << "cut before the two bytes of Ø, not inside them";
}

TEST(SymbolNames, BlockTableNamesAreCheckedByTheBlockRule) {
    AcDbDatabase db;
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(db.getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
    // Given the table itself, the check picks the block rule; the overload that takes record ids
    // is told the rule. Under kRecord the result is as long as the id list, since a new drawing's
    // blocks all have names starting with "*".
    EXPECT_TRUE(cad::checkSymbolTableNames(*blocks).empty());
    // The layouts' "*" names are faults anywhere else.
    EXPECT_EQ(cad::checkSymbolTableNames(blocks->recordIds(), SymbolNameRule::kRecord).size(),
              blocks->recordIds().size());
    blocks->close();
}
