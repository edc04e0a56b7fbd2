// The update engine in the running host: real commands through the editor
// (LINE, MOVE, COPY, ERASE, U, EXPLODE, INSERT of a drawing file, WBLOCK,
// XREF bind, SAVE, SAVEAS, PLOT accepted, refused and cancelled, NEW) keep
// the named values, the stamp registry, the stamp strings and the attached
// stamps' places current.
#include "StampFixture.h"

#include "platform/cad/commands/BuiltinCommands.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Resources.h"
#include "platform/ui/text/LineSource.h"
#include "platform/ui/text/TextBackend.h"
#include "platform/win/UserFolders.h"
#include "stamp/model/Clock.h"
#include "tests/support/TempDir.h"

#include "host/TextExtents.h"

#include <clocale>
#include <filesystem>

namespace {

using namespace stamp_test;
using testing_support::TempDir;

// Runs command scripts through the editor and then reads the results from the drawing's dictionary
// and texts. What the commands print is collected in output, and m_watched remembers which drawing
// the database reactor was last put on, since NEW replaces the current one.
class Engine : public StampHost {
protected:
    Engine()
        : m_lines([this] { return editor.input().nextLine(); }),
          m_backend(std::make_unique<ui::text::TextBackend>(
              m_lines, [this](std::string_view text) { output += text; })) {
        std::setlocale(LC_ALL, "C");
        ui::Resources::global().addFolder(testing_support::sourceDir() / "resources");
        cad::commands::registerBuiltinCommands();
        m_watched = db();
    }
    ~Engine() override {
        if (m_watched != db() && db() != nullptr)
            db()->removeReactor(&dbReactor);
    }

    /// Runs commands; the database reactor follows the current drawing as
    /// the plug-in adds it at every drawing load.
    std::string command(const std::string& script,
                        cad::ed::SourceKind kind = cad::ed::SourceKind::Script) {
        // Events in the same second as the last one are ignored. Without this, a script started
        // right after a stamp was made might change nothing.
        openThrottle();
        std::string out = run(script, kind);
        // The check comes after the whole script, so commands that follow NEW in the same script
        // run before dbReactor is on the new drawing. Tests that need it there start a second
        // command().
        if (m_watched != db()) {
            vistag::BusyScope busy;
            db()->addReactor(&dbReactor);
            m_watched = db();
        }
        return out;
    }

    // Stamps made here share date format 4 and time format 2, which give for example "04/23/1998
    // 14:05". timeText builds its expected strings with the same numbers, so the two must be
    // changed together.
    AcDbObjectId stamp(int kind, const char* prefix, AcGePoint3d at = AcGePoint3d(0, 0, 0)) {
        StampOptions o;
        o.kind = kind;
        o.prefix = prefix;
        o.dateFormat = 4;
        o.dateSep = "/";
        o.timeFormat = 2;
        return makeStamp(o, at);
    }

    std::vector<AcDbObjectId> modelSpace() {
        AcDbObjectPointer<AcDbBlockTableRecord> space(db()->modelSpaceId(), AcDb::kForRead);
        std::vector<AcDbObjectId> ids;
        // The block record may still list erased entities, so these are left out before counting.
        for (AcDbObjectId id : space->entityIds())
            if (!id.isErased())
                ids.push_back(id);
        return ids;
    }

    // Works on an erased text as well, because of the last argument.
    AcDbObjectId attachmentOf(AcDbObjectId id) {
        AcDbObjectPointer<AcDbText> text(id, AcDb::kForRead, true);
        return vistag::FindAttachmentId(text.object());
    }
    AcDbObjectId slaveOf(AcDbObjectId id) {
        AcDbObjectPointer<VistagAttach> a(attachmentOf(id), AcDb::kForRead);
        return a ? a->attachTo() : AcDbObjectId();
    }
    // Gives the master's attachment id, not its text id. Null means that there is no master or
    // that the attachment could not be opened.
    AcDbObjectId masterOf(AcDbObjectId id) {
        AcDbObjectPointer<VistagAttach> a(attachmentOf(id), AcDb::kForRead);
        return a ? a->mReactorId() : AcDbObjectId();
    }
    double widthOf(AcDbObjectId id) {
        AcDbObjectPointer<AcDbText> text(id, AcDb::kForRead);
        ads_point a, b;
        EXPECT_TRUE(TextExtents(text.object(), a, b));
        return b[0] - a[0];
    }
    static std::string timeText(std::time_t t) {
        return vistag::DateText(t, 4, "/") + vistag::TimeOfDayText(t, 2);
    }

    // Must stay declared before m_backend, whose construction uses it: members are built in the
    // order of declaration and destroyed in reverse.
    ui::text::FunctionLineSource m_lines;
    ui::ScopedBackend m_backend;
    AcDbDatabase* m_watched = nullptr;
};

TEST_F(Engine, ADrawingWithoutStampsIsLeftAlone) {
    // Both an edit and a finished plot are tried, as each would set named values in a drawing that
    // has stamps.
    command("LINE 0,0 10,0\n\nPLOT " + (win::cadhostHome() / "x.pdf").string() + "\n\n");
    EXPECT_FALSE(vistag::CheckDictionary(vistag::CreateIfMissing::No));
}

TEST_F(Engine, AnEditIsAModificationAndRewritesTheModStamps) {
    const AcDbObjectId by = stamp(vistag::kModBy, "MOD. BY: ");
    const AcDbObjectId when = stamp(vistag::kModTime, "MOD. TIME: ", AcGePoint3d(0, 2, 0));
    // Nothing has modified the drawing yet, so the stamp shows its prefix alone.
    EXPECT_EQ(textOf(by), "MOD. BY: ");
    command("LINE 0,0 10,0\n\n");
    EXPECT_EQ(namedText("ModBy"), win::logonUserName());
    EXPECT_EQ(textOf(by), "MOD. BY: " + win::logonUserName());
    // The time is read back from the dictionary and not from the clock, so a minute that turns
    // during the test does no harm.
    EXPECT_EQ(textOf(when), "MOD. TIME: " + timeText(namedTime("ModTime")));
}

TEST_F(Engine, TheThrottleComparesTheWholeTimeToTheSecond) {
    stamp(vistag::kModBy, "MOD. BY: ");
    const std::time_t now = std::time(nullptr);
    // Holds the engine's clock at one second, so the outcome does not depend on how fast the
    // commands run.
    vistag::FixedClock clock(now);
    vistag::engineState().lastEventTime = now;
    {
        vistag::BusyScope busy;
        vistag::SetVistagDictVal("ModBy", std::string("earlier"));
    }
    // Calls run() directly, since command() would open the throttle first and hide what is tested.
    run("LINE 0,0 10,0\n\n");
    EXPECT_EQ(namedText("ModBy"), "earlier") << "a second event in the same second is ignored";

    // An hour earlier at the same minute and second is another time.
    vistag::engineState().lastEventTime = now - 3600;
    run("LINE 0,0 10,0\n\n");
    EXPECT_EQ(namedText("ModBy"), win::logonUserName());
}

TEST_F(Engine, SaveAndSaveAsRenameTheDrawingStampsButAreNoModification) {
    TempDir dir("stamp-save");
    const AcDbObjectId name = stamp(vistag::kDwgName, "DWG NAME: ");
    {
        vistag::BusyScope busy;
        // A marker that differs from the logon name. If saving counted as a modification, the name
        // would replace it.
        vistag::SetVistagDictVal("ModBy", std::string("before"));
    }
    const std::time_t modTime = namedTime("ModTime");
    EXPECT_EQ(textOf(name), "DWG NAME: UNNAMED");
    command("SAVEAS " + (dir / "A12.dwg").string() + "\n");
    // The named value holds the full path without the extension, while the stamp shows the file
    // name with it.
    EXPECT_EQ(namedText("DwgName"), (dir / "A12").string());
    EXPECT_EQ(textOf(name), "DWG NAME: A12.dwg") << "a stamp without the path cuts the folder";
    command("SAVE\n");
    command("SAVEAS " + (dir / "B-longer-name.dwg").string() + "\n");
    EXPECT_EQ(textOf(name), "DWG NAME: B-longer-name.dwg");
    EXPECT_EQ(namedText("ModBy"), "before");
    EXPECT_EQ(namedTime("ModTime"), modTime);
}

TEST_F(Engine, PlotSetsThePlotValuesAndARefusedOrCancelledPlotPutsThemBack) {
    TempDir dir("stamp-plot");
    const AcDbObjectId by = stamp(vistag::kPlotBy, "PLOT BY: ");
    const AcDbObjectId when = stamp(vistag::kPlotTime, "PLOT TIME: ", AcGePoint3d(0, 2, 0));
    const std::string file = (dir / "sheet.pdf").string();

    // The answer No refuses the plot after its values were set, so the old ones have to come back:
    // an empty name and the never time, both of which print as nothing.
    command("PLOT " + file + "\nNo\n");
    // The default of -1 keeps a missing variable from passing for 0.
    EXPECT_EQ(editor.sysvars().getInt("DIASTAT", -1), 0);
    EXPECT_EQ(namedText("PlotBy"), "") << "a never plotted drawing stays never plotted";
    EXPECT_EQ(namedTime("PlotTime"), vistag::neverTime());
    EXPECT_EQ(textOf(when), "PLOT TIME: ");
    EXPECT_EQ(textOf(by), "PLOT BY: ");

    command("PLOT " + file + "\n\n");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(namedText("PlotBy"), win::logonUserName());
    EXPECT_EQ(textOf(by), "PLOT BY: " + win::logonUserName());
    const std::time_t plotted = namedTime("PlotTime");
    EXPECT_EQ(textOf(when), "PLOT TIME: " + timeText(plotted));

    {
        vistag::BusyScope busy;
        // A second plot by the same user would write the same name, so a restored value could not
        // be told from a new one. The marker makes the difference visible.
        vistag::SetVistagDictVal("PlotBy", std::string("first plotter"));
    }
    // This time the plot is broken off at the prompt and not answered with No. The values to
    // restore are now those of a real plot.
    command("PLOT " + file + "\n^C\n");
    EXPECT_EQ(namedText("PlotBy"), "first plotter");
    EXPECT_EQ(namedTime("PlotTime"), plotted);
}

TEST_F(Engine, PlotDialogCancelPutsThePlotValuesBack) {
    TempDir dir("stamp-plotdlg");
    const AcDbObjectId when = stamp(vistag::kPlotTime, "PLOT TIME: ");
    // Typed by a user, PLOT shows its dialog.
    command("PLOT\nDLG SET 301 " + (dir / "never.pdf").string() + "\nDLG CLICK 2\n",
            cad::ed::SourceKind::Terminal);
    EXPECT_EQ(editor.sysvars().getInt("DIASTAT", -1), 0);
    EXPECT_EQ(textOf(when), "PLOT TIME: ");
    EXPECT_EQ(namedTime("PlotTime"), vistag::neverTime());
}

TEST_F(Engine, MovingAMasterPlacesItsSlave) {
    const AcDbObjectId master = stamp(vistag::kLabelsOnly, "MASTER", AcGePoint3d(0, 0, 0));
    const AcDbObjectId slave = stamp(vistag::kLabelsOnly, "SLAVE", AcGePoint3d(30, 30, 0));
    attach(master, slave, 0.5);
    // The window ends at 8,2 and leaves out the slave at 30,30, so only the master is moved. The
    // slave follows from its old place to the master's new base line at Y = 5.
    command("MOVE W -1,-1 8,2\n\n0,0 10,5\n");
    EXPECT_NEAR(positionOf(master).x, 10, 1e-9);
    EXPECT_NEAR(positionOf(slave).x, 10 + widthOf(master) + 0.5, 1e-9);
    EXPECT_NEAR(positionOf(slave).y, 5, 1e-9);

    // Both moved together: the slave is moved twice during the command and
    // placed once more at its end.
    command("MOVE W -1,-1 60,60\n\n0,0 0,7\n");
    EXPECT_NEAR(positionOf(master).y, 12, 1e-9);
    EXPECT_NEAR(positionOf(slave).x, 10 + widthOf(master) + 0.5, 1e-9);
    EXPECT_NEAR(positionOf(slave).y, 12, 1e-9);
}

TEST_F(Engine, CopiesAreRegisteredAndAttachedToNothing) {
    const AcDbObjectId master = stamp(vistag::kDwgName, "DWG NAME: ");
    const AcDbObjectId slave = stamp(vistag::kModBy, "BY: ", AcGePoint3d(0, -3, 0));
    attach(master, slave, 1.0);
    // The window takes both stamps, at Y = 0 and Y = -3. Their copies land at 20 and 17, which the
    // check for Y above 10 tells from the originals.
    command("COPY W -1,-5 40,2\n\n0,0 0,20\n");
    const std::vector<AcDbObjectId> stamps = vistag::StampTextIds();
    ASSERT_EQ(stamps.size(), 4u);
    // New registry entries come after the old ones, so indexes 2 and 3 are the copies.
    for (std::size_t i = 2; i < 4; ++i) {
        EXPECT_TRUE(slaveOf(stamps[i]).isNull());
        EXPECT_TRUE(masterOf(stamps[i]).isNull());
        EXPECT_GT(positionOf(stamps[i]).y, 10);
    }
    EXPECT_EQ(slaveOf(master), slave) << "the originals stay attached";
    EXPECT_EQ(textOf(stamps[2]), "DWG NAME: UNNAMED");

    // The copies show the same kind of value and are rewritten from now on.
    TempDir dir("stamp-copy");
    command("SAVEAS " + (dir / "C3.dwg").string() + "\n");
    EXPECT_EQ(textOf(stamps[2]), "DWG NAME: C3.dwg");
}

TEST_F(Engine, ErasingTheLastStampDropsTheDictionaryAndUndoBringsItBack) {
    // The dictionary is there only while the drawing has stamps. Erasing the single one must
    // remove it, and undo must bring back the text, the dictionary and the registry entry
    // together.
    const AcDbObjectId only = stamp(vistag::kDwgName, "DWG NAME: ");
    command("ERASE W -1,-1 40,2\n\n");
    EXPECT_FALSE(vistag::CheckDictionary(vistag::CreateIfMissing::No));
    command("U\n");
    EXPECT_FALSE(only.isErased());
    EXPECT_TRUE(vistag::CheckDictionary(vistag::CreateIfMissing::No));
    EXPECT_EQ(vistag::StampTextIds(), std::vector<AcDbObjectId>{only});
}

TEST_F(Engine, ExplodedCopiesTakeOverTheRegistryEntries) {
    AcDbObjectId block;
    {
        AcDbObjectPointer<AcDbBlockTable> table(db()->blockTableId(), AcDb::kForWrite);
        auto* record = new AcDbBlockTableRecord();
        EXPECT_EQ(record->setName("TITLE"), Acad::eOk);
        EXPECT_EQ(table->add(block, record), Acad::eOk);
        // The record and the table are closed before makeStamp has to open the block to add its
        // text.
        record->close();
    }
    // The kind is left at its default, which the strings checked below show to be the drawing
    // name.
    StampOptions o;
    o.prefix = "DWG NAME: ";
    const AcDbObjectId inBlock = makeStamp(o, AcGePoint3d(0, 0, 0), AcDb::kTextLeft, block);
    {
        AcDbObjectPointer<AcDbBlockTableRecord> space(db()->modelSpaceId(), AcDb::kForWrite);
        // Once appended, the reference belongs to the database, so it is closed here and not
        // deleted.
        auto* ref = new AcDbBlockReference(AcGePoint3d(100, 100, 0), block);
        EXPECT_EQ(space->appendAcDbEntity(ref), Acad::eOk);
        ref->close();
    }
    // L picks the last entity made, which is the block reference.
    command("EXPLODE L\n\n");
    const std::vector<AcDbObjectId> stamps = vistag::StampTextIds();
    ASSERT_EQ(stamps.size(), 1u);
    // There is still one entry, but it now names the text that EXPLODE put into model space. Its X
    // is the block's 0 plus the insertion point's 100.
    EXPECT_NE(stamps[0], inBlock);
    EXPECT_NEAR(positionOf(stamps[0]).x, 100, 1e-9);

    TempDir dir("stamp-explode");
    command("SAVEAS " + (dir / "E1.dwg").string() + "\n");
    EXPECT_EQ(textOf(stamps[0]), "DWG NAME: E1.dwg");
    EXPECT_EQ(textOf(inBlock), "DWG NAME: UNNAMED") << "the block's own text is not updated";
}

TEST_F(Engine, InsertingADrawingWithStampsBringsItsDictionary) {
    TempDir dir("stamp-insert");
    stamp(vistag::kPlotBy, "PLOT BY: ");
    {
        vistag::BusyScope busy;
        vistag::SetVistagDictVal("PlotBy", std::string("source plotter"));
    }
    // The source drawing is written to disk before NEW replaces it with an empty one.
    command("SAVEAS " + (dir / "source.dwg").string() + "\nNEW\n");
    // Makes sure that the dictionary found after INSERT can only have come with the inserted file.
    ASSERT_FALSE(vistag::CheckDictionary(vistag::CreateIfMissing::No));
    command("INSERT " + (dir / "source").string() + "\n5,5\n\n\n\n");
    EXPECT_TRUE(vistag::CheckDictionary(vistag::CreateIfMissing::No)) << output;
    EXPECT_EQ(namedText("PlotBy"), "source plotter");
    EXPECT_EQ(vistag::StampTextIds().size(), 1u);
}

TEST_F(Engine, InsertingIntoADrawingWithStampsKeepsItsNamedValues) {
    TempDir dir("stamp-insert2");
    stamp(vistag::kPlotBy, "PLOT BY: ");
    {
        vistag::BusyScope busy;
        vistag::SetVistagDictVal("PlotBy", std::string("source plotter"));
    }
    command("SAVEAS " + (dir / "source.dwg").string() + "\nNEW\n");
    // Now both drawings hold a dictionary with a PlotBy value. The target's value has to win,
    // while the source's registry entry is added behind the target's own.
    const AcDbObjectId own = stamp(vistag::kPlotBy, "MINE: ");
    {
        vistag::BusyScope busy;
        vistag::SetVistagDictVal("PlotBy", std::string("target plotter"));
    }
    command("INSERT " + (dir / "source").string() + "\n5,5\n\n\n\n");
    EXPECT_EQ(namedText("PlotBy"), "target plotter");
    const std::vector<AcDbObjectId> stamps = vistag::StampTextIds();
    ASSERT_EQ(stamps.size(), 2u) << output;
    EXPECT_EQ(stamps[0], own);
    AcDbObjectPointer<AcDbText> inserted(stamps[1], AcDb::kForRead);
    ASSERT_TRUE(inserted) << "the new entry names the inserted block's text";
    // The inserted text lives in the block definition named after the file, not in model space, so
    // its owner's name shows that the entry was carried over to the right object.
    AcDbObjectPointer<AcDbBlockTableRecord> owner(inserted->ownerId(), AcDb::kForRead);
    ASSERT_TRUE(owner);
    const char* name = nullptr;
    EXPECT_EQ(owner->getName(name), Acad::eOk);
    EXPECT_STRCASEEQ(name, "source");
}

TEST_F(Engine, MovingAModifiedByStampRewritesItDuringItsOwnNotification) {
    const AcDbObjectId by = stamp(vistag::kModBy, "MOD. BY: ");
    // The move is itself the modification, so the stamp is rewritten while its own change is being
    // notified. Neither result may undo the other: the new place and the new string must both be
    // there at the end.
    command("MOVE W -1,-1 20,2\n\n0,0 0,3\n");
    EXPECT_NEAR(positionOf(by).y, 3, 1e-9);
    EXPECT_EQ(textOf(by), "MOD. BY: " + win::logonUserName());
}

TEST_F(Engine, WblockOfAStampCarriesItsRegistryAndNamedValues) {
    TempDir dir("stamp-wblock");
    stamp(vistag::kPlotBy, "PLOT BY: ");
    {
        vistag::BusyScope busy;
        vistag::SetVistagDictVal("PlotBy", std::string("wblocked"));
    }
    const std::string file = (dir / "part.dwg").string();
    // The empty answer stands where a block name could be given. The base point and a window
    // around the stamp follow.
    command("WBLOCK " + file + "\n\n0,0 W -1,-1 40,2\n\n");
    ASSERT_TRUE(std::filesystem::exists(file)) << output;
    // Created without the default drawing contents, as readDwgFile needs an empty database to read
    // into.
    AcDbDatabase part(false);
    ASSERT_EQ(part.readDwgFile(file.c_str()), Acad::eOk) << part.lastFileError();
    // The file is not the current drawing, so its dictionary is looked up by hand from its own
    // named objects.
    AcDbObjectPointer<AcDbDictionary> named(part.namedObjectsDictionaryId(), AcDb::kForRead);
    AcDbObjectId dictId;
    ASSERT_EQ(named->getAt(vistag::kStampDictionaryName, dictId), Acad::eOk);
    AcDbObjectPointer<AcDbDictionary> dict(dictId, AcDb::kForRead);
    EXPECT_EQ(dict->numEntries(), 6u);
    AcDbObjectPointer<VistagDict> plotBy;
    AcDbObjectId plotById;
    ASSERT_EQ(dict->getAt("PlotBy", plotById), Acad::eOk);
    plotBy.open(plotById, AcDb::kForRead);
    ASSERT_TRUE(plotBy);
    EXPECT_EQ(plotBy->value(), "wblocked");
}

TEST_F(Engine, AnAttachedXrefsStampsWaitUntilItIsBound) {
    TempDir dir("stamp-xref");
    const std::string site = (dir / "site.dwg").string();
    stamp(vistag::kDwgName, "DWG NAME: ");
    // The file to attach is written first, with one stamp in it. NEW then gives the host drawing,
    // which has no stamps of its own, so whatever entries() finds came from the xref.
    command("SAVEAS " + site + "\nNEW\n");
    command("SAVEAS " + (dir / "host.dwg").string() + "\n");
    command("XREF A " + site + "\n0,0\n\n\n\n");
    // Lists each registry entry's text id with its noUpdate flag. Registry entries and named
    // values share one dictionary, and the named values drop out because they do not open as
    // VistagObjId. Without a dictionary the list is empty.
    auto entries = [&] {
        std::vector<std::pair<AcDbObjectId, bool>> found;
        AcDbObjectPointer<AcDbDictionary> dict = vistag::openStampDictionary(AcDb::kForRead);
        if (!dict)
            return found;
        // The caller owns the iterator that newIterator returns.
        std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
        for (; !it->done(); it->next()) {
            AcDbObjectPointer<VistagObjId> entry(it->objectId(), AcDb::kForRead);
            if (entry)
                found.emplace_back(entry->stampEntityId(), entry->noUpdate());
        }
        return found;
    };
    auto attached = entries();
    ASSERT_EQ(attached.size(), 1u) << output;
    EXPECT_TRUE(attached[0].second) << "entries a merge brought are not updated";
    // The file was written before SAVEAS renamed its stamps, and the
    // attached copy is left as the file had it.
    const std::string asFiled = textOf(attached[0].first);
    EXPECT_EQ(asFiled, "DWG NAME: UNNAMED");
    // Renaming the host would rewrite a stamp of its own. The attached one must keep the text it
    // came with.
    command("SAVEAS " + (dir / "renamed.dwg").string() + "\n");
    EXPECT_EQ(textOf(attached[0].first), asFiled);

    // Binding makes the xref's objects part of the host, so the flag is cleared and the next
    // SAVEAS puts the host's new name into the stamp.
    command("XREF B site\n");
    auto bound = entries();
    ASSERT_EQ(bound.size(), 1u) << output;
    EXPECT_FALSE(bound[0].second) << "binding takes the stamps over";
    command("SAVEAS " + (dir / "bound.dwg").string() + "\n");
    EXPECT_EQ(textOf(bound[0].first), "DWG NAME: bound.dwg");
}

TEST_F(Engine, InsertingStampsAtAnUnevenScaleWarns) {
    TempDir dir("stamp-uneven");
    stamp(vistag::kDwgName, "DWG NAME: ");
    command("SAVEAS " + (dir / "titled.dwg").string() + "\nNEW\n");
    const std::string file = (dir / "titled").string();
    // The two INSERT scripts differ only in the X scale, 1 and then 2, with Y at 1 in both. The
    // warning therefore depends on the scales being unequal and not on the stamps alone.
    std::string out = command("INSERT " + file + "\n0,0\n1\n1\n0\nDLG OK\n");
    EXPECT_EQ(out.find("UNEVEN"), std::string::npos) << out;
    out = command("INSERT " + file + "\n0,0\n2\n1\n0\nDLG OK\n");
    // The text backend shows the box's caption and its lines indented.
    for (const char* shown : {"[message box \"QELT Plot Stamp\" OK]",
                              "You are inserting a drawing with QELT Plot Stamps at an UNEVEN\n",
                              "scale. If this block is exploded, then the Plot Stamp Entities "
                              "within\n",
                              "it will no longer update properly."})
        EXPECT_NE(out.find(shown), std::string::npos) << shown << " in\n" << out;
}

TEST_F(Engine, StartupLispChangesAreNoModificationsWhenThePreferenceIsOn) {
    stamp(vistag::kModBy, "MOD. BY: ");
    {
        vistag::BusyScope busy;
        vistag::SetVistagDictVal("ModBy", std::string("nobody yet"));
    }
    vistag::engineState().ignoreStartupMods = true;
    command("(defun S::STARTUP () (command \"LINE\" \"0,0\" \"1,1\" \"\"))\n");
    // evaluateLisp does not go through command(), so the throttle is opened by hand. Otherwise an
    // unchanged ModBy could be the throttle's doing and not the preference's.
    openThrottle();
    editor.evaluateLisp("(S::STARTUP)");
    EXPECT_EQ(namedText("ModBy"), "nobody yet");
    // Ignoring the startup changes must end with the function, or later edits would go unnoticed.
    EXPECT_FALSE(vistag::trackingOff());
    // The stamp and the new line make two, which shows that the function did draw something.
    EXPECT_GE(modelSpace().size(), 2u) << output;

    // The same function with the preference off is the counter-check: its line now counts as a
    // modification.
    vistag::engineState().ignoreStartupMods = false;
    openThrottle();
    editor.evaluateLisp("(S::STARTUP)");
    EXPECT_EQ(namedText("ModBy"), win::logonUserName());
}

TEST_F(Engine, DamagedStampDataIsSkippedAndTheRestGoesOn) {
    const AcDbObjectId good = stamp(vistag::kDwgName, "DWG NAME: ");
    const AcDbObjectId bare = stamp(vistag::kDwgName, "BARE: ", AcGePoint3d(0, 5, 0));
    {
        // A registry entry naming nothing, one naming an erased text, and a
        // stamp text that lost its attachment.
        vistag::BusyScope busy;
        AcDbObjectPointer<AcDbDictionary> dict = vistag::openStampDictionary(AcDb::kForWrite);
        auto empty = std::make_unique<VistagObjId>();
        AcDbObjectId id;
        // The name "*" asks the dictionary to make up a unique key, so the two damaged entries
        // added this way do not replace each other.
        ASSERT_EQ(dict->setAt("*", empty.get(), id), Acad::eOk);
        // After setAt the database owns the object, so the unique_ptr gives it up and the object
        // is closed, not deleted.
        empty.release()->close();
        auto* gone = new AcDbText(AcGePoint3d(0, 9, 0), "gone", db()->textstyle(), 1.0, 0.0);
        AcDbObjectId goneId;
        {
            AcDbObjectPointer<AcDbBlockTableRecord> space(db()->modelSpaceId(), AcDb::kForWrite);
            EXPECT_EQ(space->appendAcDbEntity(goneId, gone), Acad::eOk);
        }
        // The text must be in the drawing before it is erased. Its id then stays valid but leads
        // to an erased object.
        EXPECT_EQ(gone->erase(), Acad::eOk);
        gone->close();
        auto dangling = std::make_unique<VistagObjId>();
        dangling->setStampEntityId(goneId);
        ASSERT_EQ(dict->setAt("*", dangling.get(), id), Acad::eOk);
        dangling.release()->close();
        // Closed before the commands below run, because the engine has to open the dictionary
        // itself.
        dict.close();
        AcDbObjectPointer<AcDbText> text(bare, AcDb::kForRead);
        AcDbObjectPointer<AcDbDictionary> ext(text->extensionDictionary(), AcDb::kForWrite);
        AcDbObjectId attachId;
        // Takes away the attachment and leaves the stamp object, so the text can still be composed
        // but has no links.
        EXPECT_EQ(ext->remove("SheetmarkAttach", attachId), Acad::eOk);
    }
    TempDir dir("stamp-damaged");
    command("SAVEAS " + (dir / "D4.dwg").string() + "\n");
    EXPECT_EQ(textOf(good), "DWG NAME: D4.dwg");
    EXPECT_EQ(textOf(bare), "BARE: D4.dwg") << "the stamp object alone still composes";
    // The first window covers both stamps, at Y = 0 and Y = 5. The second starts at Y = 4 and
    // takes only the one without an attachment, so both moving and erasing it are tried.
    command("MOVE W -1,-1 40,7\n\n0,0 1,0\nERASE W -1,4 40,7\n\n");
    EXPECT_TRUE(bare.isErased());
    // The good stamp is still there, so the dictionary has to stay, whatever damaged entries it
    // holds.
    EXPECT_TRUE(vistag::CheckDictionary(vistag::CreateIfMissing::No));
    command("SAVEAS " + (dir / "D5.dwg").string() + "\n");
    EXPECT_EQ(textOf(good), "DWG NAME: D5.dwg");
}

TEST_F(Engine, ErasuresRememberedForUndoGoWithTheirDrawing) {
    stamp(vistag::kDwgName, "DWG NAME: ");
    stamp(vistag::kDwgName, "DWG NAME: ", AcGePoint3d(0, 5, 0));
    // The window ends at Y = 2 and so erases one stamp of two. Its registry entry is remembered in
    // case the erasure is undone.
    command("ERASE W -1,-1 40,2\n\n");
    EXPECT_EQ(vistag::engineState().erasedEntries.size(), 1u);
    // The remembered entries belong to the old drawing. Once that is gone they could not be
    // restored, so the list and the database pointer beside it must both be cleared.
    command("NEW\n");
    EXPECT_TRUE(vistag::engineState().erasedEntries.empty());
    EXPECT_EQ(vistag::engineState().erasedEntriesDb, nullptr);
}

TEST_F(Engine, NewSuspendsTrackingUntilItEnds) {
    stamp(vistag::kModBy, "MOD. BY: ");
    command("NEW\n");
    // Tracking left off after NEW would keep edits in the new drawing from being recorded.
    EXPECT_FALSE(vistag::trackingOff());
}

} // namespace
