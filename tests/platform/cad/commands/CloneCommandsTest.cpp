// COPY, MIRROR (keeping the source), BLOCK, INSERT, EXPLODE and WBLOCK: what
// they leave in the drawing and the order of the notifications the update
// engine of the stamps relies on: the clone notifications with their
// contexts inside the command, the insert announced before its clone.
#include "CommandHarness.h"

#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbObjectIterator.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/ed/FileSearch.h"
#include "platform/cad/ed/Selection.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using commands_test::CommandHarness;
using testing_support::TempDir;

// The object stays open for reading as long as the returned pointer lives, so a test must let go
// of it before a command has to change the same object. The pointer tests false when the open
// failed.
template <class T>
AcDbObjectPointer<T> open(AcDbObjectId id) {
    return AcDbObjectPointer<T>(id, AcDb::kForRead);
}

// These are prefixes for Recorder::only, so "command" keeps the start, the end, the cancellation
// and the failure of a command alike. The abort is listed too, so that a clone that was given up
// would show in the comparison.
const std::initializer_list<std::string_view> kCloneEvents = {
    "command",     "beginDeepClone", "beginDeepCloneXlation", "endDeepClone", "abortDeepClone",
    "beginInsert", "endInsert",      "beginWblock",           "endWblock"};

TEST(CloneCommands, CopyClonesInTheCopyContextAndMovesTheCopies) {
    CommandHarness h;
    h.run("LINE 0,0 1,0\n\nTEXT 0,2 1 0 label\n");
    // The recorder calls this right after it has noted commandEnded, so the size is the one a
    // reactor sees at that moment and not the one left once the whole script has run.
    h.recorder.atCommandEnded = [&h] {
        return "previous:" + std::to_string(h.editor.selection().previous().size());
    };
    h.run("COPY W -1,-1 5,5\n\n0,0 10,0\n");
    // The number after each clone event is the context of the id mapping, 0 for COPY.
    // CommandHarness::run clears the events first, so nothing of the LINE and TEXT above appears
    // here.
    EXPECT_EQ(h.recorder.only(kCloneEvents),
              (std::vector<std::string>{"commandWillStart:COPY", "beginDeepClone:0",
                                        "beginDeepCloneXlation:0", "endDeepClone:0",
                                        "commandEnded:COPY"}));
    EXPECT_EQ(h.recorder.only({"previous"}), std::vector<std::string>{"previous:2"});
    auto ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 4u);
    // The copies follow the two sources in drawing order and keep the order among themselves:
    // line, text, copied line, copied text.
    auto copy = open<AcDbLine>(ids[2]);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->startPoint(), AcGePoint3d(10, 0, 0));
    auto text = open<AcDbText>(ids[3]);
    ASSERT_TRUE(text);
    EXPECT_STREQ(text->textStringConst(), "label");
    EXPECT_EQ(text->position(), AcGePoint3d(10, 2, 0));
}

TEST(CloneCommands, CopyMultipleAndMirrorKeepingTheSource) {
    CommandHarness h;
    h.run("CIRCLE 1,0 0.5\n");
    // L picks the circle and the empty line ends the selection. M then takes one base point and a
    // copy for each further point until the next empty line, so 0,5 and 0,10 add two circles to
    // the first.
    h.run("COPY L\n\nM 0,0 0,5 0,10\n\n");
    EXPECT_EQ(h.modelSpace().size(), 3u);
    // L is now the copy made last, centred on 1,10. Mirrored in the X axis it lands on 1,-10, and
    // the empty last answer keeps the source, so the count grows from three to four.
    h.run("MIRROR L\n\n0,0 1,0\n\n");
    auto ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 4u);
    auto mirrored = open<AcDbCircle>(ids.back());
    EXPECT_EQ(mirrored->center(), AcGePoint3d(1, -10, 0));
}

TEST(CloneCommands, BlockInsertWithAttributesAndExplode) {
    CommandHarness h;
    // The empty line after ATTDEF accepts the modes as they are. Then come the tag, the prompt,
    // the default value, and the position, height and rotation on one line.
    h.run("LINE 0,0 2,0\n\nCIRCLE 1,1 1\nATTDEF\n\nno\nNumber\n00\n0,3 0.5 0\n");
    h.run("BLOCK mark 0,0 W -5,-5 5,5\n\n");
    EXPECT_TRUE(h.modelSpace().empty()); // the originals went into the block
    // The empty line takes the Y scale from the X scale, 2, and 0 is the rotation. The value of
    // the attribute is asked last, with the default from its definition in angle brackets.
    std::string out = h.run("INSERT mark 10,10 2\n\n0\n42\n");
    EXPECT_NE(out.find("Number <00>: 42"), std::string::npos) << out;
    auto ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 1u);
    {
        // The inner block closes the reference and its attribute before EXPLODE below needs to
        // erase the reference.
        auto ref = open<AcDbBlockReference>(ids[0]);
        ASSERT_TRUE(ref);
        EXPECT_EQ(ref->position(), AcGePoint3d(10, 10, 0));
        EXPECT_DOUBLE_EQ(ref->scaleFactors().sy, 2.0);
        ASSERT_EQ(ref->attributeIds().size(), 1u);
        auto attribute = open<AcDbAttribute>(ref->attributeIds()[0]);
        EXPECT_STREQ(attribute->textStringConst(), "42");
        // The tag was typed in lower case and is kept in capitals.
        EXPECT_STREQ(attribute->tagConst(), "NO");
        // The definition sits at 0,3 in the block; doubled and moved to the insertion point that
        // gives 10, 10 + 2 * 3 = 16.
        EXPECT_EQ(attribute->position(), AcGePoint3d(10, 16, 0));
    }

    h.recorder.atCommandEnded = [&h] {
        return "previous:" + std::to_string(h.editor.selection().previous().size());
    };
    h.run("EXPLODE L\n\n");
    // The parts of a block come out through a deep clone as well, told from a COPY by its context,
    // 1.
    EXPECT_EQ(h.recorder.only(kCloneEvents),
              (std::vector<std::string>{"commandWillStart:EXPLODE", "beginDeepClone:1",
                                        "beginDeepCloneXlation:1", "endDeepClone:1",
                                        "commandEnded:EXPLODE"}));
    // The previous set is what the explode made.
    EXPECT_EQ(h.recorder.only({"previous"}), std::vector<std::string>{"previous:3"});
    ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 3u); // line, circle, attribute definition
    // The line ran from 0,0 to 2,0 in the block, so at scale 2 from 10,10 it ends at 10 + 2 * 2 =
    // 14.
    auto line = open<AcDbLine>(ids[0]);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->startPoint(), AcGePoint3d(10, 10, 0));
    EXPECT_EQ(line->endPoint(), AcGePoint3d(14, 10, 0));
}

// With X scale 1 and Y scale 3 the circle would have to become an ellipse, which it cannot
// represent. The refusal must come as a whole: the reference is still there and no part of the
// block has been left in model space.
TEST(CloneCommands, ExplodeOfAnUnevenlyScaledCircleIsRefusedAndChangesNothing) {
    CommandHarness h;
    h.run("CIRCLE 0,0 1\nBLOCK ring 0,0 L\n\nINSERT ring 0,0 1 3 0\n");
    std::string out = h.run("EXPLODE L\n\n");
    EXPECT_NE(out.find("cannot take that transform; nothing was changed."), std::string::npos)
        << out;
    EXPECT_NE(out.find("1 could not be exploded."), std::string::npos) << out;
    auto ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_TRUE(open<AcDbBlockReference>(ids[0]));
}

TEST(CloneCommands, InsertOfADrawingFileAnnouncesTheInsertThenClones) {
    TempDir dir;
    {
        CommandHarness source;
        // This editor is gone before the one under test is built, so the layer and the circle can
        // reach the second drawing only through the saved file.
        source.run("LAYER M parts\n\nCIRCLE 0,0 1\nSAVEAS " + (dir / "bolt.dwg").string() + "\n");
    }
    CommandHarness h;
    h.editor.fileSearch().setDrawingFolder(dir.path());
    // The name is given without its extension and still finds bolt.dwg. After the insertion point,
    // the empty lines accept the defaults for scale and rotation.
    h.run("INSERT " + (dir / "bolt").string() + "\n5,5\n\n\n\n");
    // beginInsert carries the block name, taken from the file name in capitals. The whole clone
    // lies between beginInsert and endInsert, so a reactor knows about the insert before the first
    // clone event reaches it.
    EXPECT_EQ(h.recorder.only(kCloneEvents),
              (std::vector<std::string>{"commandWillStart:INSERT", "beginInsert:BOLT",
                                        "beginDeepClone:6", "beginDeepCloneXlation:6",
                                        "endDeepClone:6", "endInsert", "commandEnded:INSERT"}))
        << h.output;
    auto ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 1u);
    auto ref = open<AcDbBlockReference>(ids[0]);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->position(), AcGePoint3d(5, 5, 0));
    // The source's layer came along with its block.
    AcDbObjectPointer<AcDbLayerTable> layers(h.db().layerTableId(), AcDb::kForRead);
    EXPECT_TRUE(layers->has("parts"));

    // "*file" merges the drawing itself: the transform form of beginInsert.
    h.run("INSERT *" + (dir / "bolt.dwg").string() + "\n1,1\n\n\n\n");
    EXPECT_EQ(h.recorder.only({"beginInsert"}), std::vector<std::string>{"beginInsert:xform"});
    ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 2u);
    // Merged this way the file leaves no reference behind: its circle itself stands in model
    // space, moved from 0,0 to the insertion point.
    auto circle = open<AcDbCircle>(ids[1]);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->center(), AcGePoint3d(1, 1, 0));
}

TEST(CloneCommands, InsertOfAMissingBlockSaysSo) {
    CommandHarness h;
    std::string out = h.run("INSERT nowhere\n");
    EXPECT_NE(out.find("Cannot find the block or drawing file \"nowhere\"."), std::string::npos)
        << out;
    // The command ends as failed, not as cancelled, which is the other way a command can stop
    // short.
    EXPECT_EQ(h.recorder.only({"commandFailed"}), std::vector<std::string>{"commandFailed:INSERT"});
}

TEST(CloneCommands, WblockOfObjectsWritesAFileInTheWblockContextAndErasesThem) {
    TempDir dir;
    CommandHarness h;
    h.run("LINE 0,0 1,0\n\nCIRCLE 5,5 1\n");
    std::string file = (dir / "part.dwg").string();
    // The empty block name means that objects are to be picked: 0,0 is the base point, L takes the
    // circle, and the next empty line ends the selection.
    std::string out = h.run("WBLOCK " + file + "\n\n0,0 L\n\n");
    EXPECT_NE(out.find("File name <>: " + file + "\nBlock name: \nInsertion base point: "),
              std::string::npos)
        << out;
    // The clone runs inside the beginWblock and endWblock pair, with context 7.
    EXPECT_EQ(h.recorder.only(kCloneEvents),
              (std::vector<std::string>{"commandWillStart:WBLOCK", "beginWblock",
                                        "beginDeepClone:7", "beginDeepCloneXlation:7",
                                        "endDeepClone:7", "endWblock", "commandEnded:WBLOCK"}));
    ASSERT_TRUE(fs::exists(file));
    // The written circle has been erased from the drawing and only the line is left, until OOPS
    // brings the circle back.
    EXPECT_EQ(h.modelSpace().size(), 1u);
    h.run("OOPS\n");
    EXPECT_EQ(h.modelSpace().size(), 2u);

    // Written again: the previous file is kept as .bak.
    h.run("WBLOCK " + file + "\n*\n");
    EXPECT_TRUE(fs::exists(dir / "part.bak"));
    h.run("NEW\nOPEN " + file + "\n");
    // The star wrote the whole drawing, so the line and the circle both come back. The file of the
    // first WBLOCK held the circle alone and would give one.
    EXPECT_EQ(h.modelSpace().size(), 2u);
}

TEST(CloneCommands, ADrawingJustWrittenByARelativeNameCanBeInserted) {
    TempDir dir;
    // The working folder belongs to the whole process, so it is put back in the destructor, which
    // also runs when an ASSERT leaves the test early. Being declared after dir, this object is
    // destroyed first, and the process has left the folder before dir goes.
    struct InFolder {
        fs::path before = fs::current_path();
        explicit InFolder(const fs::path& p) { fs::current_path(p); }
        ~InFolder() { fs::current_path(before); }
    } inFolder(dir.path());
    CommandHarness h;
    // NEW follows the write, so the circle is no longer in the drawing and the INSERT below has to
    // read it from the file.
    h.run("CIRCLE 0,0 1\nWBLOCK w1.dwg\n*\nNEW\n");
    ASSERT_TRUE(fs::exists(dir / "w1.dwg"));
    std::string out = h.run("INSERT w1.dwg 5,5 1 1 0\n");
    EXPECT_EQ(out.find("Cannot find"), std::string::npos) << out;
    auto ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 1u) << out;
    EXPECT_TRUE(open<AcDbBlockReference>(ids[0])) << out;
    out = h.run("INSERT nowhere 5,5 1 1 0\n");
    EXPECT_NE(out.find("Cannot find the block or drawing file \"nowhere\""), std::string::npos)
        << "a bare name is only looked for along the search path\n"
        << out;
}

TEST(CloneCommands, WblockOfABlockByName) {
    TempDir dir;
    CommandHarness h;
    h.run("CIRCLE 0,0 1\nBLOCK ring 0,0 L\n\n");
    std::string file = (dir / "ring.dwg").string();
    // The equals sign takes the block whose name is that of the file, here ring. BLOCK has already
    // removed the circle from model space, so the one entity found after OPEN can only have come
    // out of the block.
    h.run("WBLOCK " + file + "\n=\n");
    ASSERT_TRUE(fs::exists(file)) << h.output;
    h.run("NEW\nOPEN " + file + "\n");
    EXPECT_EQ(h.modelSpace().size(), 1u);
}

} // namespace

namespace {

TEST(CloneCommands, XrefAttachMergesBindClonesInTheBindContextDetachRemoves) {
    TempDir dir;
    std::string file = (dir / "site.dwg").string();
    {
        CommandHarness source;
        source.run("LAYER M plan\n\nLINE 0,0 10,0\n\nSAVEAS " + file + "\n");
    }
    CommandHarness h;
    std::string out = h.run("XREF A " + file + "\n0,0\n\n\n\n");
    EXPECT_NE(out.find("SITE loaded."), std::string::npos) << out;
    // An attach clones in context 4 and, unlike INSERT of a file, sends no beginInsert or
    // endInsert.
    EXPECT_EQ(h.recorder.only(kCloneEvents),
              (std::vector<std::string>{"commandWillStart:XREF", "beginDeepClone:4",
                                        "beginDeepCloneXlation:4", "endDeepClone:4",
                                        "commandEnded:XREF"}));
    ASSERT_EQ(h.modelSpace().size(), 1u);
    out = h.run("XREF ?\n\n");
    EXPECT_NE(out.find("SITE    " + file), std::string::npos) << out;

    // The mark survives a save and an open.
    std::string host = (dir / "host.dwg").string();
    h.run("SAVEAS " + host + "\nNEW\nOPEN " + host + "\n");
    out = h.run("XREF ?\n\n");
    EXPECT_NE(out.find("SITE    " + file), std::string::npos) << out;

    // The name is matched without regard to case, as the xref is listed as SITE.
    h.run("XREF B site\n");
    // Binding clones once more, this time in context 3.
    EXPECT_EQ(h.recorder.only(kCloneEvents),
              (std::vector<std::string>{"commandWillStart:XREF", "beginDeepClone:3",
                                        "beginDeepCloneXlation:3", "endDeepClone:3",
                                        "commandEnded:XREF"}));
    out = h.run("XREF ?\n\n");
    EXPECT_NE(out.find("No matching Xref names found."), std::string::npos) << out;
    // Bound, it is an ordinary block that EXPLODE takes apart.
    h.run("EXPLODE L\n\n");
    auto ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_TRUE(open<AcDbLine>(ids[0]));

    h.run("XREF A " + file + "\n5,5\n\n\n\nXREF D site\n");
    EXPECT_EQ(h.modelSpace().size(), 1u); // the reference went with the xref
}

TEST(CloneCommands, XrefOfAMissingFileOrABlockNameInUseIsRefused) {
    TempDir dir;
    CommandHarness h;
    std::string out = h.run("XREF A " + (dir / "none.dwg").string() + "\n");
    EXPECT_NE(out.find("no such file"), std::string::npos) << out;
    std::string file = (dir / "ring.dwg").string();
    // The drawing is saved before the block is made, so the file and the block end up with the
    // same name, and attaching the file has to fail on the clash.
    h.run("CIRCLE 0,0 1\nSAVEAS " + file + "\nBLOCK ring 0,0 L\n\n");
    out = h.run("XREF A " + file + "\n");
    EXPECT_NE(out.find("A block named RING already exists"), std::string::npos) << out;
}

} // namespace
