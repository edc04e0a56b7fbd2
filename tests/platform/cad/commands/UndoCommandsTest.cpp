// U, UNDO (count, Mark, Back) and REDO: one group per command, the command
// names undone, the drawing as it was, and the notifications of an undo
// (unappend of added objects, modified objects restored) inside U's own
// command notifications.
#include "CommandHarness.h"

#include "platform/cad/db/entities/AcDbLine.h"

#include <gtest/gtest.h>

namespace {

using commands_test::CommandHarness;

// Used as a temporary, the pointer closes its object at the end of the full expression, so
// open<AcDbLine>(id)->startPoint() leaves nothing open that could be in the way of the next U or
// REDO.
template <class T>
AcDbObjectPointer<T> open(AcDbObjectId id) {
    return AcDbObjectPointer<T>(id, AcDb::kForRead);
}

TEST(UndoCommands, UUndoesOneCommandAndNamesIt) {
    CommandHarness h;
    // Three points make two segments and the empty line ends LINE, so with the circle there are
    // three entities from two commands.
    h.run("LINE 0,0 1,0 2,0\n\nCIRCLE 0,0 1\n");
    std::string out = h.run("U\n");
    EXPECT_NE(out.find("Command: U\nCIRCLE"), std::string::npos) << out;
    EXPECT_EQ(h.recorder.only({"command", "objectUnAppended"}),
              (std::vector<std::string>{"commandWillStart:U", "objectUnAppended:AcDbCircle",
                                        "commandEnded:U"}));
    EXPECT_EQ(h.modelSpace().size(), 2u);
    out = h.run("U\n");
    EXPECT_NE(out.find("LINE"), std::string::npos);
    EXPECT_TRUE(h.modelSpace().empty()); // both segments were one command
    // Both groups are used up by now; a further U must say so and change nothing.
    out = h.run("U\n");
    EXPECT_NE(out.find("Everything has been undone"), std::string::npos) << out;
}

// Undoing a change to an object that stays in the drawing is heard as objectModified, not as an
// append or unappend, and REDO has to bring the moved place back.
TEST(UndoCommands, UndoOfAMoveRestoresThePlaceWithModifiedNotifications) {
    CommandHarness h;
    // L picks the last entity, the empty line ends the selection, and the two points shift it by
    // (5,5), so the start point goes from (0,0) to (5,5).
    h.run("LINE 0,0 1,0\n\nMOVE L\n\n0,0 5,5\n");
    h.run("U\n");
    EXPECT_EQ(h.recorder.only({"command", "objectModified"}),
              (std::vector<std::string>{"commandWillStart:U", "objectModified:AcDbLine",
                                        "commandEnded:U"}));
    EXPECT_EQ(open<AcDbLine>(h.modelSpace().at(0))->startPoint(), AcGePoint3d(0, 0, 0));
    h.run("REDO\n");
    EXPECT_EQ(open<AcDbLine>(h.modelSpace().at(0))->startPoint(), AcGePoint3d(5, 5, 0));
}

TEST(UndoCommands, UndoNotifiesInsideItsCommandWithItsNameInCmdnames) {
    CommandHarness h;
    h.run("CIRCLE 0,0 1\nCIRCLE 0,0 2\n");
    // The suffix is set after the circles are drawn and asks for the running command as each
    // object event is recorded, which shows that the undo happens while UNDO is still active.
    h.recorder.objectSuffix = [&h] { return "@" + h.editor.commandNames(); };
    h.run("UNDO 2\n");
    EXPECT_EQ(h.recorder.only({"command", "objectUnAppended"}),
              (std::vector<std::string>{"commandWillStart:UNDO", "objectUnAppended:AcDbCircle@UNDO",
                                        "objectUnAppended:AcDbCircle@UNDO", "commandEnded:UNDO"}));
    EXPECT_TRUE(h.modelSpace().empty());
}

TEST(UndoCommands, UndoCountMarkAndBack) {
    CommandHarness h;
    h.run("LINE 0,0 1,0\n\nUNDO M\nCIRCLE 0,0 1\nCIRCLE 0,0 2\nCIRCLE 0,0 3\n");
    // Of the three circles after the mark the last two go, leaving the line and the first circle.
    std::string out = h.run("UNDO 2\n");
    EXPECT_NE(out.find("Mark/Back/<Number>: 2\nCIRCLE\nCIRCLE"), std::string::npos) << out;
    EXPECT_EQ(h.modelSpace().size(), 2u);
    // Back removes the remaining circle and stops at the mark. The mark is used up by this, so the
    // next Back finds none and has to ask.
    h.run("UNDO B\n");
    EXPECT_EQ(h.modelSpace().size(), 1u); // back to the mark: the line stays
    // Without a mark, Back asks before undoing everything.
    out = h.run("UNDO B\nN\n");
    EXPECT_NE(out.find("This will undo everything. OK? <Y> "), std::string::npos) << out;
    EXPECT_EQ(h.modelSpace().size(), 1u);
    // The empty line takes the default Y, and this time the line goes too.
    h.run("UNDO B\n\n");
    EXPECT_TRUE(h.modelSpace().empty());
}

TEST(UndoCommands, EraseUndoneUnerases) {
    CommandHarness h;
    h.run("LINE 0,0 1,0\n\nERASE L\n\n");
    EXPECT_TRUE(h.modelSpace().empty());
    h.run("U\n");
    EXPECT_EQ(h.modelSpace().size(), 1u);
    EXPECT_EQ(h.recorder.only({"objectUnerased"}),
              std::vector<std::string>{"objectUnerased:AcDbLine"});
}

// While the line is held open for write the undo cannot restore it. It must then leave the drawing
// as it is and keep its group, so that the same U succeeds once the line is closed.
TEST(UndoCommands, AnUndoThatCannotOpenAnObjectChangesNothing) {
    CommandHarness h;
    h.run("LINE 0,0 1,0\n\nMOVE L\n\n0,0 5,5\n");
    AcDbObjectPointer<AcDbLine> held(h.modelSpace().at(0), AcDb::kForWrite);
    ASSERT_TRUE(held);
    std::string out = h.run("U\n");
    EXPECT_NE(out.find("Cannot undo now"), std::string::npos) << out;
    EXPECT_EQ(held->startPoint(), AcGePoint3d(5, 5, 0));
    held.close();
    h.run("U\n");
    auto line = open<AcDbLine>(h.modelSpace().at(0));
    EXPECT_EQ(line->startPoint(), AcGePoint3d(0, 0, 0));
}

TEST(UndoCommands, CopyIsUndoneAsOneGroup) {
    CommandHarness h;
    // The window from (-2,-2) to (2,2) encloses both the line and the circle of radius 1, so COPY
    // turns two entities into four and a single U takes both copies away.
    h.run("LINE 0,0 1,0\n\nCIRCLE 0,0 1\nCOPY W -2,-2 2,2\n\n0,0 10,10\n");
    EXPECT_EQ(h.modelSpace().size(), 4u);
    std::string out = h.run("U\n");
    EXPECT_NE(out.find("COPY"), std::string::npos);
    EXPECT_EQ(h.modelSpace().size(), 2u);
}

} // namespace
