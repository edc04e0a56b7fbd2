// Attached stamps: the placement rule (gap, DIMSCALE, justification,
// rotation), the attachment as a persistent reactor that moves the slave
// down a chain when its master's graphics change, and the links around
// erased stamps.
#include "StampFixture.h"

#include "host/TextExtents.h"

#include <cmath>

namespace {

using namespace stamp_test;

// The helpers open an object by id and close it again before they return, so a change made through
// one of them has been notified by the time a test reads the other stamps. Each test builds its
// own small chain with attach(master, slave, gap), sets off the master's notification and compares
// the slave with a place worked out from the master's measured width.
class Attachment : public StampHost {
protected:
    /// A labels-only stamp, so its string is fixed.
    AcDbObjectId label(const std::string& text, AcGePoint3d at,
                       AcDb::TextHorzMode mode = AcDb::kTextLeft) {
        StampOptions o;
        o.kind = vistag::kLabelsOnly;
        o.prefix = text;
        return makeStamp(o, at, mode);
    }

    // Takes the width from the X difference of the two extents corners. RotatedMasterTurnsItsSlave
    // adds the same figure along Y, so it relies on the extents being measured along the text's
    // own base line and not in drawing axes.
    double widthOf(AcDbObjectId id) {
        AcDbObjectPointer<AcDbText> text(id, AcDb::kForRead);
        ads_point a, b;
        EXPECT_TRUE(TextExtents(text.object(), a, b));
        return b[0] - a[0];
    }

    /// Moves a text's position, as a command would, and closes it, which
    /// sends its graphics notification.
    void moveTo(AcDbObjectId id, AcGePoint3d p) {
        AcDbObjectPointer<AcDbText> text(id, AcDb::kForWrite);
        text->setPosition(p);
    }

    void setString(AcDbObjectId id, const char* s) {
        AcDbObjectPointer<AcDbText> text(id, AcDb::kForWrite);
        text->setTextString(s);
    }

    // The last argument lets an erased text be opened too, so the chain test can still reach the
    // attachment of the stamp it erased.
    AcDbObjectId attachmentOf(AcDbObjectId id) {
        AcDbObjectPointer<AcDbText> text(id, AcDb::kForRead, true);
        return vistag::FindAttachmentId(text.object());
    }

    // A null id means nothing is attached. It is also the answer when the attachment cannot be
    // opened, for instance because it is erased.
    AcDbObjectId slaveOf(AcDbObjectId id) {
        AcDbObjectPointer<VistagAttach> a(attachmentOf(id), AcDb::kForRead);
        return a ? a->attachTo() : AcDbObjectId();
    }

    // Unlike slaveOf, which gives the slave's text, this gives the id of the master's attachment
    // object. Compare it with attachmentOf(master), not with the master's text id.
    AcDbObjectId masterOf(AcDbObjectId id) {
        AcDbObjectPointer<VistagAttach> a(attachmentOf(id), AcDb::kForRead);
        return a ? a->mReactorId() : AcDbObjectId();
    }
};

TEST_F(Attachment, EveryStampTextIsItsAttachmentsNotifier) {
    const AcDbObjectId a = label("A", AcGePoint3d(0, 0, 0));
    AcDbObjectPointer<AcDbText> text(a, AcDb::kForRead);
    const AcDbObjectId attachId = vistag::FindAttachmentId(text.object());
    ASSERT_FALSE(attachId.isNull());
    // The attachment's id must be in the text's reactor list, since that is the path by which a
    // change to the text reaches the attachment.
    EXPECT_TRUE(text->hasPersistentReactor(attachId));
    EXPECT_TRUE(vistag::IsStampText(text.object()));
    AcDbObjectPointer<VistagObj> stamp(vistag::FindStampObject(text.object()));
    EXPECT_EQ(vistag::OffsetText(stamp.object()), "") << "not attached to a master";
}

TEST_F(Attachment, SlaveFollowsTheMastersStringAtTheGap) {
    const AcDbObjectId master = label("DWG NAME: A12.dwg", AcGePoint3d(10, 20, 0));
    const AcDbObjectId slave = label("PLOT TIME: ", AcGePoint3d(0, 0, 0));
    attach(master, slave, 0.5);
    // The master already stands at this point. Opening it for write and setting the position again
    // is enough to send the notification that places the slave.
    moveTo(master, AcGePoint3d(10, 20, 0));
    const double w = widthOf(master);
    // With a width near zero, the check below would pass on the gap alone.
    ASSERT_GT(w, 1.0);
    EXPECT_NEAR(positionOf(slave).x, 10 + w + 0.5, 1e-9);
    EXPECT_NEAR(positionOf(slave).y, 20, 1e-9);

    // A longer string moves the slave along the base line by the change.
    setString(master, "DWG NAME: A12-REVISED.dwg");
    // Measured afresh, because w still belongs to the shorter string.
    EXPECT_NEAR(positionOf(slave).x, 10 + widthOf(master) + 0.5, 1e-9);
    EXPECT_GT(widthOf(master), w);

    AcDbObjectPointer<AcDbText> slaveText(slave, AcDb::kForRead);
    AcDbObjectPointer<VistagObj> slaveStamp(vistag::FindStampObject(slaveText.object()));
    // The offset reads as text with three decimals, so a gap of 0.5 gives "0.500".
    EXPECT_EQ(vistag::OffsetText(slaveStamp.object()), "0.500");
}

TEST_F(Attachment, GapScalesWithDimscale) {
    const AcDbObjectId master = label("M", AcGePoint3d(0, 0, 0));
    const AcDbObjectId slave = label("S", AcGePoint3d(0, 0, 0));
    attach(master, slave, 0.25);
    const double w = widthOf(master);
    struct Case {
        double dimscale;
        double gap;
    };
    // The stored gap of 0.25 is multiplied by DIMSCALE: 0.25 * 48 = 12 and 0.25 * 2 = 0.5. A
    // DIMSCALE of 0 counts as 1, which leaves 0.25 as it is.
    for (Case c : {Case{48.0, 12.0}, Case{0.0, 0.25}, Case{2.0, 0.5}}) {
        ASSERT_EQ(db()->setDimscale(c.dimscale), Acad::eOk);
        // Each round needs its own notification, as the slave is checked only after the master has
        // been touched under the new scale.
        moveTo(master, AcGePoint3d(0, 0, 0));
        EXPECT_NEAR(positionOf(slave).x, w + c.gap, 1e-9) << "DIMSCALE " << c.dimscale;
    }
}

TEST_F(Attachment, RightJustifiedMasterPutsTheSlaveOnTheOtherSide) {
    const AcDbObjectId master = label("MASTER", AcGePoint3d(50, 0, 0), AcDb::kTextRight);
    const AcDbObjectId slave = label("SLAVE", AcGePoint3d(0, 0, 0), AcDb::kTextRight);
    attach(master, slave, 1.0);
    moveTo(master, AcGePoint3d(50, 0, 0));
    AcDbObjectPointer<AcDbText> s(slave, AcDb::kForRead);
    // Right-justified text hangs on its alignment point, so that is compared and not position().
    // The slave's right end lies left of the master's left end: 50, less the master's width, less
    // the gap of 1.
    EXPECT_NEAR(s->alignmentPoint().x, 50 - widthOf(master) - 1.0, 1e-9);
    EXPECT_NEAR(s->alignmentPoint().y, 0, 1e-9);
}

TEST_F(Attachment, RotatedMasterTurnsItsSlave) {
    const AcDbObjectId master = label("UP", AcGePoint3d(5, 5, 0));
    const AcDbObjectId slave = label("NEXT", AcGePoint3d(0, 0, 0));
    attach(master, slave, 1.0);
    {
        AcDbObjectPointer<AcDbText> m(master, AcDb::kForWrite);
        // acos(0) is a quarter turn, so the base line runs up the Y axis. The slave keeps X = 5
        // and goes up from Y = 5 by the master's width plus the gap. The block closes the master
        // before the slave is read.
        m->setRotation(std::acos(0.0));
    }
    AcDbObjectPointer<AcDbText> s(slave, AcDb::kForRead);
    EXPECT_NEAR(s->position().x, 5, 1e-9);
    EXPECT_NEAR(s->position().y, 5 + widthOf(master) + 1.0, 1e-9);
    EXPECT_NEAR(s->rotation(), std::acos(0.0), 1e-12);
}

TEST_F(Attachment, AChainMovesDownToItsEnd) {
    const AcDbObjectId a = label("AAAA", AcGePoint3d(0, 0, 0));
    const AcDbObjectId b = label("BB", AcGePoint3d(0, 9, 0));
    const AcDbObjectId c = label("C", AcGePoint3d(0, 9, 0));
    attach(a, b, 1.0);
    attach(b, c, 2.0);
    // Only the first stamp is touched. Placing b changes b's graphics, which in turn notifies b's
    // own attachment and places c. Both slaves start at Y = 9, so a Y of 0 on c must have come
    // down from a through b.
    moveTo(a, AcGePoint3d(100, 0, 0));
    EXPECT_NEAR(positionOf(b).x, 100 + widthOf(a) + 1.0, 1e-9);
    EXPECT_NEAR(positionOf(c).x, positionOf(b).x + widthOf(b) + 2.0, 1e-9);
    EXPECT_NEAR(positionOf(c).y, 0, 1e-9);
}

TEST_F(Attachment, ErasingTheMiddleOfAChainUnlinksItAndUnerasingRelinks) {
    const AcDbObjectId a = label("A", AcGePoint3d(0, 0, 0));
    const AcDbObjectId b = label("B", AcGePoint3d(0, 0, 0));
    const AcDbObjectId c = label("C", AcGePoint3d(0, 0, 0));
    attach(a, b, 1.0);
    attach(b, c, 1.0);
    {
        AcDbObjectPointer<AcDbText> middle(b, AcDb::kForWrite);
        EXPECT_EQ(middle->erase(), Acad::eOk);
    }
    // Both neighbours drop their link to the erased stamp. They are not joined to each other: a
    // has no slave and c has no master.
    EXPECT_TRUE(slaveOf(a).isNull());
    EXPECT_TRUE(masterOf(c).isNull());
    EXPECT_EQ(vistag::StampTextIds(), (std::vector<AcDbObjectId>{a, c}));
    {
        AcDbObjectPointer<VistagAttach> own(attachmentOf(b), AcDb::kForRead, true);
        ASSERT_TRUE(own);
        EXPECT_EQ(own->attachTo(), c) << "the erased stamp keeps its own links";
        EXPECT_EQ(own->mReactorId(), attachmentOf(a));
    }
    {
        // An erased object opens only with the last argument set, and unerasing needs it open for
        // write.
        AcDbObjectPointer<AcDbText> middle(b, AcDb::kForWrite, true);
        EXPECT_EQ(middle->erase(false), Acad::eOk);
    }
    // The links can be restored because the erased attachment kept both of its ends, as checked
    // above.
    EXPECT_EQ(slaveOf(a), b);
    EXPECT_EQ(masterOf(c), attachmentOf(b));
    EXPECT_EQ(vistag::StampTextIds().size(), 3u) << "its registry entry is back";
}

TEST_F(Attachment, AMasterThatCannotBeMeasuredLeavesItsSlave) {
    const AcDbObjectId master = label("M", AcGePoint3d(0, 0, 0));
    const AcDbObjectId slave = label("S", AcGePoint3d(7, 7, 0));
    attach(master, slave, 1.0);
    output.clear();
    {
        AcDbObjectPointer<AcDbText> m(master, AcDb::kForWrite);
        // Without a text style the master's extents cannot be found when it closes, so there is no
        // width to place the slave by.
        m->setTextStyle(AcDbObjectId());
    }
    EXPECT_EQ(output, "\nmodifiedGraphics: Error with QELT Sheetmark attachments.");
    // The slave still has the X it was made with, so neither attach nor the failed notification
    // has moved it.
    EXPECT_NEAR(positionOf(slave).x, 7, 1e-9);
}

TEST_F(Attachment, AnAttachmentNamingAnErasedSlaveChangesNothing) {
    const AcDbObjectId master = label("M", AcGePoint3d(0, 0, 0));
    const AcDbObjectId slave = label("S", AcGePoint3d(7, 7, 0));
    {
        AcDbObjectPointer<AcDbText> m(master, AcDb::kForRead);
        // Only the master's side of the link is set. The slave itself does not record a master.
        AcDbObjectPointer<VistagAttach> a(vistag::FindAttachment(m.object()));
        a->setAttachTo(slave);
    }
    {
        // Erased behind the engine's back: no link repair ran.
        vistag::BusyScope busy;
        // With the database reactor off, the erasure goes unseen and the master's attachment goes
        // on naming the erased slave.
        db()->removeReactor(&dbReactor);
        AcDbObjectPointer<AcDbText> s(slave, AcDb::kForWrite);
        EXPECT_EQ(s->erase(), Acad::eOk);
    }
    db()->addReactor(&dbReactor);
    output.clear();
    // The notification meets the stale id and must neither print an error nor move the erased
    // text.
    moveTo(master, AcGePoint3d(3, 3, 0));
    EXPECT_EQ(output, "");
    AcDbObjectPointer<AcDbText> s(slave, AcDb::kForRead, true);
    EXPECT_NEAR(s->position().x, 7, 1e-9);
}

TEST_F(Attachment, ASlaveOpenForWriteElsewhereIsLeftForLater) {
    const AcDbObjectId master = label("M", AcGePoint3d(0, 0, 0));
    const AcDbObjectId slave = label("S", AcGePoint3d(7, 7, 0));
    attach(master, slave, 1.0);
    // Stays open until the test ends, so the attachment cannot open the slave for write while the
    // master's notification runs. The position is read through this same pointer for that reason.
    AcDbObjectPointer<AcDbText> held(slave, AcDb::kForWrite);
    moveTo(master, AcGePoint3d(3, 3, 0));
    EXPECT_NEAR(held->position().x, 7, 1e-9);
}

} // namespace
