// Which note a pick gets: hole notes for features marked with QELT_ data on
// a block reference or on the last entity of a "QELT_..." group, block notes
// for other references, general notes for the rest; and the feature data
// that goes with a hole note.
#include "leader/NoteLookup.h"

#include "tests/leader/NoteHost.h"

#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"

#include <gtest/gtest.h>

namespace {

using brqldr::NoteKind;
using brqldr::PickTarget;

// Every test starts from a fresh fixture: a master database with notes for two programs, and a
// block HOLE_SYM to place references of. A test adds entities, marks some through feature(), and
// checks what classify() returns together with output, the command line text that the host
// collects.
class Lookup : public leader_test::NoteHost {
protected:
    Lookup() {
        // A program without a row here, such as NOPE below, has no hole note to find. The name Q"T
        // carries a double quote to show that a lookup matches it as plain text.
        master({"CREATE TABLE hole_notes (prog TEXT(20), descr TEXT(100), note LONGTEXT)",
                "INSERT INTO hole_notes VALUES ('CBORE', 'Counterbore', '{td_DRILL} DRILL')",
                "INSERT INTO hole_notes VALUES ('Q\"T', 'Quoted', 'Q')"});
        // The block has to exist before reference() is called, since each reference is built from
        // this id.
        symbol = block("HOLE_SYM");
        add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 0.25), symbol);
    }

    /// A feature's data as the family's main plug-in writes it.
    void feature(AcDbObjectId id, const char* program, const char* size = "1/4",
                 double diameter = 0.25, const char* units = "ENGLISH") {
        // Each application name (1001) is followed by an integer 1 (1070) and then the value, as
        // text (1000) or as a real (1040). The closing 0 ends the variable argument list; without
        // it acutBuildList would read past the arguments.
        xdata(id, acutBuildList(1001, "QELT_PRG", 1070, 1, 1000, program, 1001, "QELT_SIZ", 1070,
                                1, 1000, size, 1001, "QELT_DIA", 1070, 1, 1040, diameter, 1001,
                                "QELT_UN", 1070, 1, 1000, units, 0));
    }

    AcDbObjectId reference() { return add(new AcDbBlockReference(AcGePoint3d(5, 5, 0), symbol)); }
    AcDbObjectId line() { return add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))); }

    // The entity is open for read only until this returns, so the tests look at the returned copy
    // after it is closed again.
    brqldr::PickClass classify(AcDbObjectId id) {
        AcDbObjectPointer<AcDbEntity> picked(id, AcDb::kForRead);
        return brqldr::ClassifyPick(picked.object(), PickTarget::Entity);
    }

    AcDbObjectId symbol;
};

TEST_F(Lookup, BlockReferencesByTheirFeatureData) {
    const AcDbObjectId hole = reference();
    feature(hole, "CBORE");
    const AcDbObjectId quoted = reference();
    feature(quoted, "Q\"T");
    const AcDbObjectId unknown = reference();
    feature(unknown, "NOPE");
    const AcDbObjectId plain = reference();
    const AcDbObjectId textless = reference();
    // An integer stands where the program's text belongs. The reference still counts as marked, so
    // it gets no block note, but its key is empty and the result is a general note.
    xdata(textless, acutBuildList(1001, "QELT_PRG", 1070, 1, 1070, 5, 0));

    struct Expect {
        AcDbObjectId id;
        NoteKind kind;
        const char* key;
    };
    for (const Expect& e : {Expect{hole, NoteKind::HoleNote, "CBORE"},
                            Expect{quoted, NoteKind::HoleNote, "Q\"T"},
                            Expect{unknown, NoteKind::GeneralNote, "NOPE"},
                            Expect{plain, NoteKind::BlockNote, "HOLE_SYM"},
                            Expect{textless, NoteKind::GeneralNote, ""}}) {
        brqldr::PickClass c = classify(e.id);
        EXPECT_EQ(c.kind, e.kind) << e.key;
        EXPECT_EQ(c.key, e.key);
        // The feature id is the reference itself whatever the kind, even for the plain one that
        // carries no data.
        EXPECT_EQ(c.featureId, e.id) << e.key;
    }
    EXPECT_EQ(output, "");
}

TEST_F(Lookup, GroupFeaturesTakeTheirLastEntity) {
    const AcDbObjectId circle =
        add(new AcDbCircle(AcGePoint3d(9, 9, 0), AcGeVector3d::kZAxis, 0.2));
    const AcDbObjectId mark = line();
    // Only the line is marked. The circle that gets picked has no data, so an answer of CBORE can
    // only have come through the group.
    feature(mark, "CBORE");
    // Groups that sort before the feature group, that only look like one,
    // or hold the circle without being named "QELT_" are passed over.
    group("AAA", {circle});
    group("QELS", {circle});
    group("qelt_lower", {circle});
    // The order of members matters: the mark must be last, because the last entity is the one
    // whose data is read.
    group("QELT_7", {circle, mark});

    brqldr::PickClass c = classify(circle);
    EXPECT_EQ(c.kind, NoteKind::HoleNote);
    EXPECT_EQ(c.key, "CBORE");
    EXPECT_EQ(c.featureId, mark);
    EXPECT_EQ(output, "");
}

TEST_F(Lookup, GroupWhoseLastEntityHasNoProgramGivesAGeneralNote) {
    const AcDbObjectId circle =
        add(new AcDbCircle(AcGePoint3d(9, 9, 0), AcGeVector3d::kZAxis, 0.2));
    // The group's name fits, but its last entity is a new line without data. Unlike a reference
    // with an unreadable program, this leaves the feature id null and prints a message.
    group("QELT_1", {circle, line()});
    brqldr::PickClass c = classify(circle);
    EXPECT_EQ(c.kind, NoteKind::GeneralNote);
    EXPECT_TRUE(c.featureId.isNull());
    EXPECT_EQ(output, "\nLast entity did not contain QELT_PRG! (CheckBRQGroups)");
}

TEST_F(Lookup, UngroupedEntitiesAndEmptyPicksGetGeneralNotes) {
    const AcDbObjectId loose = line();
    feature(loose, "CBORE"); // data on a loose entity outside a group counts for nothing
    EXPECT_EQ(classify(loose).kind, NoteKind::GeneralNote);
    // This reference would give a block note if it were passed as PickTarget::Entity; the target
    // NoEntity has to win over the open entity.
    AcDbObjectPointer<AcDbEntity> open(reference(), AcDb::kForRead);
    EXPECT_EQ(brqldr::ClassifyPick(open.object(), PickTarget::NoEntity).kind,
              NoteKind::GeneralNote);
    EXPECT_EQ(brqldr::ClassifyPick(nullptr, PickTarget::Entity).kind, NoteKind::GeneralNote);
    EXPECT_EQ(output, "");
}

TEST_F(Lookup, FeatureDataReadsTheDiameterOfUserSizesOnly) {
    const AcDbObjectId usr = reference();
    // The size USR makes the diameter count: 0.3127 is rounded to three decimals, "0.313". The
    // units are cut to three letters, so METRIC becomes MET.
    feature(usr, "TAP", "USR", 0.3127, "METRIC");
    const AcDbObjectId sized = reference();
    // A diameter of 0.25 is stored here as well, but a named size leaves DiameterText empty.
    feature(sized, "TAP", "1/4", 0.25, "ENGLISH");

    brqldr::HoleContext h = brqldr::ReadFeatureData(usr);
    EXPECT_EQ(h.Size, "USR");
    EXPECT_EQ(h.DiameterText, "0.313");
    EXPECT_EQ(h.Units, "MET");
    h = brqldr::ReadFeatureData(sized);
    EXPECT_EQ(h.Size, "1/4");
    EXPECT_EQ(h.DiameterText, "");
    EXPECT_EQ(h.Units, "ENG");
    h = brqldr::ReadFeatureData(reference());
    // Joining the three strings checks in one step that all of them are empty; a null id below
    // must give the same result as a reference without data.
    EXPECT_EQ(h.Size + h.DiameterText + h.Units, "");
    h = brqldr::ReadFeatureData(AcDbObjectId::kNull);
    EXPECT_EQ(h.Size + h.DiameterText + h.Units, "");
}

} // namespace
