// The editing commands hand the views their transform: after MOVE the
// display list holds what a walk of the moved drawing records, without
// walking it; after ROTATE the entities are walked again.
#include "platform/cad/commands/BuiltinCommands.h"
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/HostCommands.h"
#include "platform/cad/ed/InputSource.h"
#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/view/DrawingScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using cad::view::DisplayList;
using cad::view::DrawingScene;

// An editor with the commands registered, driven by script text in place of a user. Its drawing
// stays open from one run to the next, so a later script works on what the earlier ones drew.
class Host {
public:
    Host() {
        // Prompts and messages are dropped; the tests look only at the drawing.
        editor.setOutput([](std::string_view) {});
        cad::ed::registerHostCommands();
        cad::commands::registerBuiltinCommands();
    }
    void run(std::string script) {
        editor.input().appendSource(std::make_unique<cad::ed::TextSource>(
            std::move(script), cad::ed::SourceKind::Script, cad::ed::Echo::None));
        editor.run();
    }
    cad::ed::Editor editor;
};

/// The records of both lists are the same, id by id, to rounding.
void expectSameRecords(const DisplayList& shown, const DisplayList& walked, const char* what) {
    // Takes the indexes from the walked list but finds the partner by entity id, since the two
    // lists may hold their records in a different order.
    std::vector<DisplayList::Index> all;
    walked.all(all);
    // Equal sizes together with every walked id being found rule out extra records in the shown
    // list.
    ASSERT_EQ(shown.size(), walked.size()) << what;
    for (DisplayList::Index i : all) {
        const DisplayList::Record& w = walked.record(i);
        const DisplayList::Record* s = shown.find(w.id);
        ASSERT_NE(s, nullptr) << what;
        auto pw = walked.points(w), ps = shown.points(*s);
        // Checked with ASSERT because the loop below indexes both spans by the same k.
        ASSERT_EQ(pw.size(), ps.size()) << what;
        for (std::size_t k = 0; k < pw.size(); ++k) {
            EXPECT_NEAR(pw[k].x, ps[k].x, 1e-9) << what << " point " << k;
            EXPECT_NEAR(pw[k].y, ps[k].y, 1e-9) << what << " point " << k;
        }
        EXPECT_NEAR(w.box.upperRight().x, s->box.upperRight().x, 1e-9) << what;
    }
}

TEST(MoveCommand, MoveHandsTheViewItsShiftAndRotateIsWalkedAgain) {
    Host host;
    // The empty line ends the LINE command. The script makes four entities: a line, a circle, an
    // arc and a text.
    host.run("LINE 0,0 10,0\n\nCIRCLE 5,5 2\nARC 0,0 3,4 6,0\nTEXT 1,1 2.5 0 Moved\n");
    DrawingScene scene(*host.editor.database(), cad::plot::FontRegistry::shared());
    ASSERT_EQ(scene.list().size(), 4u);
    // Noted after the first walk of the scene, so later changes of the counter come from update
    // alone.
    const std::size_t walked = scene.entitiesWalked();

    // The empty line ends the selection. The two points give the shift (3, -4), so the line from
    // (0, 0) now starts at (3, -4).
    host.run("MOVE ALL\n\n0,0 3,-4\n");
    scene.update();
    EXPECT_EQ(scene.entitiesMoved(), 4u);
    EXPECT_EQ(scene.entitiesWalked(), walked);
    {
        // A new scene walks the moved drawing from nothing and serves as the reference for the
        // shifted records.
        DrawingScene fresh(*host.editor.database(), cad::plot::FontRegistry::shared());
        expectSameRecords(scene.list(), fresh.list(), "after MOVE");
    }

    host.run("ROTATE ALL\n\n0,0 30\n");
    scene.update();
    // Still the 4 from the MOVE: the rotation adds nothing here and shows up as four more walked
    // entities instead.
    EXPECT_EQ(scene.entitiesMoved(), 4u);
    EXPECT_EQ(scene.entitiesWalked(), walked + 4);
    DrawingScene fresh(*host.editor.database(), cad::plot::FontRegistry::shared());
    expectSameRecords(scene.list(), fresh.list(), "after ROTATE");
}

} // namespace
