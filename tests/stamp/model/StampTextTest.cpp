// Stamp strings by kind and option, composed from the drawing's named
// values, and the refresh of a stamp text.
#include "StampFixture.h"

#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/win/Environment.h"

#include <algorithm>
#include <clocale>
#include <ctime>
#include <vector>

namespace {

using namespace stamp_test;

// Checks the strings that stamps show and the passes that bring stamp texts up to date. Strings
// are reached by two routes: compose() fills a VistagObj outside the drawing and asks for its
// string directly, while makeStamp() puts a complete stamp in the drawing for RefreshStamp,
// RewriteStamps and DrainRefreshList to work on. Both routes read the named values of the current
// drawing, so a test stores a value first and composes or rewrites afterwards. Texts changed by a
// rewrite gather in the engine state's refreshList, which tests clear or preset before they judge
// its contents.
class StampText : public StampHost {
protected:
    // The locale is fixed because expected times are built with strftime, whose %p text depends on
    // it. The dictionary is created here because compose(), unlike makeStamp(), does not check for
    // it before reading named values.
    void SetUp() override {
        std::setlocale(LC_ALL, "C");
        vistag::CheckDictionary(vistag::CreateIfMissing::Yes);
    }

    // The value is written with the engine marked busy, as makeStamp() does for its own changes,
    // because the fixture's reactors listen to the same database. The scope ends with the method,
    // so the composing that follows runs without the mark.
    void setNamed(const char* name, const std::string& text) {
        vistag::BusyScope busy;
        vistag::SetVistagDictVal(name, text);
    }

    // The stamp lives on the stack and has no text id, so the result comes from the options and
    // the values read at that moment, not from anything an earlier stamp stored. That makes it
    // usable as the expected string for texts a rewrite has changed.
    std::string compose(const StampOptions& o) {
        VistagObj stamp;
        stamp.setStampKind(o.kind);
        stamp.setPrefix(o.prefix);
        stamp.setSuffix(o.suffix);
        stamp.setIncludePath(o.includePath);
        stamp.setIncludeExt(o.includeExt);
        stamp.setUserType(o.userType);
        stamp.setEnvVar(o.envVar);
        stamp.setDateFormat(o.dateFormat);
        stamp.setDateSep(o.dateSep);
        stamp.setTimeFormat(o.timeFormat);
        return vistag::ComposeStampString(&stamp);
    }
};

// The two switches take 1 or 0 as in StampOptions; the expected string includes the prefix that
// the loop adds.
struct NameCase {
    const char* dwgName;
    int includeExt;
    int includePath;
    const char* expected;
};

// The stored name carries no extension, so ".dwg" is appended whenever includeExt is 1, even to
// "plan.dwg". Without includePath everything up to the last "/" goes: "/jobs/A12" becomes "A12"
// and then "A12.dwg", and "/jobs/" leaves only ".dwg". UNNAMED, in whatever case, gets no
// extension.
TEST_F(StampText, DrawingNames) {
    // Folders are separated by "/" here; a backslash is part of a name.
    const NameCase cases[] = {
        {"/jobs/A12", 1, 0, "DWG NAME: A12.dwg"},
        {"/jobs/A12", 1, 1, "DWG NAME: /jobs/A12.dwg"},
        {"/jobs/A12", 0, 0, "DWG NAME: A12"},
        {"C:\\Jobs\\A12", 1, 0, "DWG NAME: C:\\Jobs\\A12.dwg"},
        {"UNNAMED", 1, 0, "DWG NAME: UNNAMED"},
        {"unNamed", 1, 1, "DWG NAME: unNamed"},
        {"plan.dwg", 1, 0, "DWG NAME: plan.dwg.dwg"},
        {"", 1, 0, "DWG NAME: "},
        {"/jobs/", 1, 0, "DWG NAME: .dwg"},
    };
    for (const NameCase& c : cases) {
        setNamed("DwgName", c.dwgName);
        // The kind stays at its default, kDwgName, so each round reads the value stored just
        // above, which replaces that of the round before.
        StampOptions o;
        o.prefix = "DWG NAME: ";
        o.includeExt = c.includeExt;
        o.includePath = c.includePath;
        EXPECT_EQ(compose(o), c.expected) << c.dwgName;
    }
}

// userType picks the source of the name: 0 the stored value, 1 the LOGINNAME variable, 2 an
// environment variable. For a plot stamp the source is consulted only once PlotBy holds a value,
// which is why the first check sees the bare label although no variable is named yet.
TEST_F(StampText, UserSources) {
    StampOptions o;
    o.kind = vistag::kPlotBy;
    o.prefix = "PLOT BY: ";
    o.userType = 2;
    EXPECT_EQ(compose(o), "PLOT BY: ") << "labels only before any plot";

    // From here on a plot counts as done, but "anna" itself shows only when userType returns to 0
    // at the end.
    setNamed("PlotBy", "anna");
    EXPECT_EQ(compose(o), "PLOT BY: <No Env.Variable Specified!>");
    o.envVar = "QELT_STAMP_TEST_UNSET";
    // A null value removes the variable from this process, so one inherited from the surroundings
    // of the test run cannot turn the case around.
    SetEnvironmentVariable("QELT_STAMP_TEST_UNSET", nullptr);
    EXPECT_EQ(compose(o), "PLOT BY: <Env. Variable Not Found!>");
    o.envVar = "QELT_STAMP_TEST_LONG";
    // All 700 characters must arrive; a copy through a shorter buffer would cut the string and
    // fail the comparison.
    const std::string longValue(700, 'q');
    SetEnvironmentVariable("QELT_STAMP_TEST_LONG", longValue.c_str());
    EXPECT_EQ(compose(o), "PLOT BY: " + longValue);
    SetEnvironmentVariable("QELT_STAMP_TEST_LONG", "");
    EXPECT_EQ(compose(o), "PLOT BY: <Env. Variable Not Found!>");

    o.userType = 0;
    EXPECT_EQ(compose(o), "PLOT BY: anna");

    StampOptions login;
    login.kind = vistag::kModBy;
    login.userType = 1;
    editor.sysvars().set("LOGINNAME", cad::ed::VarValue(std::string("operator")));
    EXPECT_EQ(compose(login), "operator") << "LOGINNAME even in a never modified drawing";
}

TEST_F(StampText, TimesShowLabelsOnlyUntilTheEventHappened) {
    StampOptions o;
    o.kind = vistag::kPlotTime;
    o.prefix = "PLOT TIME: ";
    o.dateFormat = 1;
    o.dateSep = "/";
    o.timeFormat = 1;
    EXPECT_EQ(compose(o), "PLOT TIME: ");
    {
        vistag::BusyScope busy;
        vistag::SetVistagDictVal("PlotTime", std::time_t(893340309)); // 23 Apr 1998
    }
    // The hour depends on the machine's time zone, so the time part is made from local time
    // instead of being written out. With the zone at UTC the value is 14:05:09 and the stamp reads
    // "PLOT TIME: 4/23/98 02:05 PM".
    std::tm tm{};
    const std::time_t t = 893340309;
    localtime_r(&t, &tm);
    char expected[64];
    std::strftime(expected, sizeof expected, "PLOT TIME: 4/23/98 %I:%M %p", &tm);
    EXPECT_EQ(compose(o), expected);

    // Format 9 leaves the date out but keeps the blank that separates date and time, hence two
    // blanks after the colon: one from the prefix and one from the separator.
    o.dateFormat = 9;
    std::strftime(expected, sizeof expected, "PLOT TIME:  %I:%M %p", &tm);
    EXPECT_EQ(compose(o), expected) << "only the time of day, with its space";
    // Format 4 pads the month and writes the year in full, and time format 7 drops the time
    // together with its blank.
    o.dateFormat = 4;
    o.timeFormat = 7;
    EXPECT_EQ(compose(o), "PLOT TIME: 04/23/1998") << "only the date";
}

// These kinds have no value to show, yet the labels must still be joined with nothing between
// them.
TEST_F(StampText, LabelsOnlyKinds) {
    StampOptions o;
    o.prefix = "A";
    o.suffix = "B";
    for (int kind : {5, 6, -1}) {
        o.kind = kind;
        EXPECT_EQ(compose(o), "AB");
    }
}

// The result of RefreshStamp tells whether the text was changed. The first call replaces "UNNAMED"
// by "B7.dwg" and returns true; the second composes the same string, returns false and must leave
// the text untouched.
TEST_F(StampText, RefreshChangesTheTextOnce) {
    StampOptions o;
    o.prefix = "DWG NAME: ";
    const AcDbObjectId id = makeStamp(o);
    EXPECT_EQ(textOf(id), "DWG NAME: UNNAMED");
    setNamed("DwgName", "/jobs/B7");
    AcDbObjectPointer<AcDbText> text(id, AcDb::kForWrite);
    AcDbObjectPointer<VistagObj> stamp(vistag::FindStampObject(text.object()));
    ASSERT_TRUE(stamp);
    EXPECT_TRUE(vistag::RefreshStamp(text.object(), stamp.object()));
    EXPECT_STREQ(text->textStringConst(), "DWG NAME: B7.dwg");
    EXPECT_TRUE(text->isModifiedGraphics());
    // Both objects must be closed before the text can be opened for write again, and the fresh
    // opening starts with its modified state clear, which the last check relies on.
    stamp.close();
    text.close();

    AcDbObjectPointer<AcDbText> again(id, AcDb::kForWrite);
    AcDbObjectPointer<VistagObj> sameStamp(vistag::FindStampObject(again.object()));
    EXPECT_FALSE(vistag::RefreshStamp(again.object(), sameStamp.object()));
    EXPECT_FALSE(again->isModified()) << "an unchanged stamp is not flagged";
}

TEST_F(StampText, OneRewriteGivesEachStampTheStringOfItsOwnOptions) {
    // One pass rewrites both plot kinds; values composed once per set of
    // options must never reach a stamp of other options or another kind.
    StampOptions a;
    a.kind = vistag::kPlotTime;
    a.prefix = "PLOTTED ";
    a.dateFormat = 1;
    a.dateSep = "/";
    // b, c and d start as copies of a and differ in the separator, in time format and suffix, and
    // in the date format, so a string shared too widely shows up in one of them.
    StampOptions b = a;
    b.dateSep = "-";
    StampOptions c = a;
    c.timeFormat = 1;
    c.suffix = " (c)";
    StampOptions d = a;
    d.dateFormat = 4;
    StampOptions by;
    by.kind = vistag::kPlotBy;
    by.prefix = "BY ";
    StampOptions mod = a;
    mod.kind = vistag::kModTime;
    // The checks below go by position: 4 repeats the options of 0, 5 is the plot-by stamp, and the
    // last is the modification stamp that the rewrite must pass over.
    const StampOptions all[] = {a, b, c, d, a, by, mod};
    std::vector<AcDbObjectId> ids;
    for (const StampOptions& o : all)
        ids.push_back(makeStamp(o));
    const std::string modShown = textOf(ids.back());
    {
        vistag::BusyScope busy;
        vistag::SetVistagDictVal("PlotTime", std::time_t{1700000000});
        vistag::SetVistagDictVal("PlotBy", std::string("ann"));
    }
    // Emptied so that what the list holds afterwards comes from this rewrite alone.
    vistag::engineState().refreshList.clear();
    vistag::RewriteStamps({vistag::kPlotBy, vistag::kPlotTime}, nullptr);
    for (std::size_t i = 0; i + 1 < ids.size(); ++i)
        EXPECT_EQ(textOf(ids[i]), compose(all[i])) << "stamp " << i;
    // These comparisons prove that the options really lead to different strings; otherwise the
    // loop above could not reveal a mix-up.
    EXPECT_NE(textOf(ids[0]), textOf(ids[1]));
    EXPECT_NE(textOf(ids[0]), textOf(ids[2]));
    EXPECT_NE(textOf(ids[0]), textOf(ids[3]));
    EXPECT_EQ(textOf(ids[5]), "BY ann");
    EXPECT_EQ(textOf(ids.back()), modShown) << "a modification stamp is no plot stamp";
    // Six of the seven stamps change. Both lists are sorted because the order of listing is not
    // the point here.
    std::vector<AcDbObjectId> changed(ids.begin(), ids.end() - 1);
    std::vector<AcDbObjectId> listed = vistag::engineState().refreshList;
    std::sort(changed.begin(), changed.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, changed);

    // A second rewrite finds every stamp current: nothing is opened for
    // write, so nothing is listed and no text is held by it.
    vistag::engineState().refreshList.clear();
    AcDbObjectPointer<AcDbText> reader(ids[0], AcDb::kForRead);
    vistag::RewriteStamps({vistag::kPlotBy, vistag::kPlotTime}, nullptr);
    EXPECT_TRUE(vistag::engineState().refreshList.empty());
}

TEST_F(StampText, TheRefreshListHoldsEachChangedTextOnceWhereItCameFirst) {
    // Texts listed by an earlier rewrite keep their places; a text two
    // registry entries name is listed once, and a listed text changed again
    // is not listed a second time.
    StampOptions o;
    o.kind = vistag::kPlotBy;
    o.prefix = "BY ";
    const AcDbObjectId earlier = makeStamp(o);
    const AcDbObjectId a = makeStamp(o);
    const AcDbObjectId b = makeStamp(o);
    // A second registration succeeds and leaves the same text named twice, so the rewrite meets it
    // two times.
    EXPECT_TRUE(vistag::RegisterStamp(a));
    {
        vistag::BusyScope busy;
        vistag::SetVistagDictVal("PlotBy", std::string("first"));
    }
    // The preset order is the reverse of creation. Only a is missing, so the pass may append a
    // once and must not move b or earlier.
    vistag::engineState().refreshList = {b, earlier};
    vistag::RewriteStamps(vistag::kPlotBy, nullptr);
    EXPECT_EQ(vistag::engineState().refreshList, (std::vector<AcDbObjectId>{b, earlier, a}));
    {
        vistag::BusyScope busy;
        vistag::SetVistagDictVal("PlotBy", std::string("second"));
    }
    vistag::RewriteStamps(vistag::kPlotBy, nullptr);
    EXPECT_EQ(vistag::engineState().refreshList, (std::vector<AcDbObjectId>{b, earlier, a}));
    EXPECT_EQ(textOf(a), "BY second");
    vistag::engineState().refreshList.clear();
}

// The second prefix is longer than the first, so a buffer shared by both strings would leave
// foreign characters in the first text. The reactor fires when the first text is about to change,
// after its string was composed.
TEST_F(StampText, AStampWrittenByAReactorDuringARewriteLeavesTheRewrittenStringAlone) {
    // A rewrite composes each string in a buffer it keeps; a reactor of the
    // text being written may write another stamp before the first string is
    // set, and each text must still get its own string.
    StampOptions o;
    o.kind = vistag::kPlotBy;
    o.prefix = "FIRST BY ";
    const AcDbObjectId first = makeStamp(o);
    o.prefix = "SECOND, A LONGER PREFIX THAN THE FIRST, BY ";
    const AcDbObjectId second = makeStamp(o);
    struct WritesTheSecond : AcDbObjectReactor {
        AcDbObjectId second;
        int writes = 0;
        void openedForModify(const AcDbObject*) override {
            // The second stamp is registered too, so the rewrite handles it as well; if it cannot
            // be opened at that moment the reactor does nothing and the count stays.
            AcDbObjectPointer<AcDbText> text(second, AcDb::kForWrite);
            if (!text)
                return;
            AcDbObjectPointer<VistagObj> stamp(vistag::FindStampObject(text.object()));
            if (!stamp)
                return;
            vistag::WriteStampString(text.object(), stamp.object());
            ++writes;
        }
    } reactor;
    reactor.second = second;
    {
        AcDbObjectPointer<AcDbText> text(first, AcDb::kForRead);
        text->addReactor(&reactor);
    }
    {
        vistag::BusyScope busy;
        vistag::SetVistagDictVal("PlotBy", std::string("someone with a long name"));
    }
    vistag::RewriteStamps(vistag::kPlotBy, nullptr);
    {
        // The reactor is a local object, so the text must let go of it before the test ends.
        AcDbObjectPointer<AcDbText> text(first, AcDb::kForRead);
        text->removeReactor(&reactor);
    }
    // Without at least one write from inside the rewrite, the string checks below would prove
    // nothing.
    EXPECT_GE(reactor.writes, 1);
    EXPECT_EQ(textOf(first), "FIRST BY someone with a long name");
    EXPECT_EQ(textOf(second),
              "SECOND, A LONGER PREFIX THAN THE FIRST, BY someone with a long name");
    vistag::engineState().refreshList.clear();
}

TEST_F(StampText, DrainingRedrawsTheReferencesThatShowAChangedStamp) {
    // A stamp in a title block shows through the model-space references of
    // the block, also nested; a stamp drawn in a space shows through none.
    auto block = [&](const char* name) {
        AcDbObjectPointer<AcDbBlockTable> table(db()->blockTableId(), AcDb::kForWrite);
        auto* record = new AcDbBlockTableRecord();
        EXPECT_EQ(record->setName(name), Acad::eOk);
        AcDbObjectId id;
        EXPECT_EQ(table->add(id, record), Acad::eOk);
        // The table owns the record once it is added, so the record is closed here and not
        // deleted.
        record->close();
        return id;
    };
    auto insert = [&](AcDbObjectId of, AcDbObjectId into) {
        auto* reference = new AcDbBlockReference(AcGePoint3d(0, 0, 0), of);
        AcDbObjectPointer<AcDbBlockTableRecord> space(into, AcDb::kForWrite);
        AcDbObjectId id;
        EXPECT_EQ(space->appendAcDbEntity(id, reference), Acad::eOk);
        reference->close();
        return id;
    };
    const AcDbObjectId titleBlock = block("TITLE");
    const AcDbObjectId frame = block("FRAME");
    const AcDbObjectId plain = block("PLAIN");
    StampOptions o;
    o.kind = vistag::kPlotBy;
    o.prefix = "BY ";
    const AcDbObjectId inBlock = makeStamp(o, AcGePoint3d(0, 0, 0), AcDb::kTextLeft, titleBlock);
    const AcDbObjectId inModel = makeStamp(o);
    const AcDbObjectId inPaper =
        makeStamp(o, AcGePoint3d(0, 0, 0), AcDb::kTextLeft, db()->paperSpaceId());
    insert(titleBlock, frame);
    // direct shows the title block itself and nested shows it through FRAME; other shows a block
    // without a stamp and must stay quiet in every case.
    const AcDbObjectId direct = insert(titleBlock, db()->modelSpaceId());
    const AcDbObjectId nested = insert(frame, db()->modelSpaceId());
    const AcDbObjectId other = insert(plain, db()->modelSpaceId());

    struct Graphics : AcDbObjectReactor {
        std::vector<AcDbObjectId> changed;
        void modifiedGraphics(const AcDbObject* obj) override {
            changed.push_back(obj->objectId());
        }
    } watcher;
    for (AcDbObjectId id : {direct, nested, other}) {
        AcDbObjectPointer<AcDbEntity> e(id, AcDb::kForRead);
        e->addReactor(&watcher);
    }
    struct Case {
        std::vector<AcDbObjectId> listed;
        std::vector<AcDbObjectId> redrawn;
    };
    const Case cases[] = {
        {{inModel, inPaper}, {}},
        {{inModel, inBlock, inPaper}, {direct, nested}},
        {{inBlock}, {direct, nested}},
    };
    // The list is set by hand and no text changes, so the redraw follows from the list alone. With
    // all three stamps listed, only the one in the block leads to references, and each of them is
    // notified once.
    for (const Case& c : cases) {
        watcher.changed.clear();
        vistag::engineState().refreshList = c.listed;
        vistag::DrainRefreshList();
        EXPECT_EQ(watcher.changed, c.redrawn) << c.listed.size() << " listed";
        EXPECT_TRUE(vistag::engineState().refreshList.empty());
    }
    for (AcDbObjectId id : {direct, nested, other}) {
        AcDbObjectPointer<AcDbEntity> e(id, AcDb::kForRead);
        e->removeReactor(&watcher);
    }
}

TEST_F(StampText, MissingNamedValueShowsLabelsWithTheMessage) {
    {
        AcDbObjectPointer<AcDbDictionary> named(db()->namedObjectsDictionaryId(), AcDb::kForRead);
        AcDbObjectId dictId;
        EXPECT_EQ(named->getAt(vistag::kStampDictionaryName, dictId), Acad::eOk);
        named.close();
        AcDbObjectPointer<AcDbDictionary> dict(dictId, AcDb::kForWrite);
        AcDbObjectId gone;
        EXPECT_EQ(dict->remove("ModBy", gone), Acad::eOk);
    }
    StampOptions o;
    o.kind = vistag::kModBy;
    o.prefix = "MOD. BY: ";
    EXPECT_EQ(compose(o), "MOD. BY: ");
    // The output has been collecting since the fixture was built, so equality also shows that the
    // message came once and nothing else was printed.
    EXPECT_EQ(output, "\nGetVistagDictVal: unable to locate ModBy Dictionary item!");
}

TEST_F(StampText, StoringOnSomethingThatIsNotADictionaryIsRefused) {
    auto stamp = std::make_unique<VistagObj>();
    // Model space is a block table record, not a dictionary. On refusal the stamp stays with the
    // unique_ptr, whereas makeStamp() releases it after a successful store.
    EXPECT_FALSE(vistag::StoreStampObject(stamp.get(), db()->modelSpaceId()));
    EXPECT_EQ(output, "\nAn error occured while adding the Plot Stamp Entity dictionary data!");
    // The failing path must not leave the engine marked busy.
    EXPECT_FALSE(vistag::busyFlag());
}

} // namespace
