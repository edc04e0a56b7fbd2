// The stamp dictionary and its named values in the host's drawing:
// creation and completeness, reading and writing, the updates from the
// environment, registration, and the removal with the last stamp.
#include "StampFixture.h"

#include "platform/win/UserFolders.h"
#include "stamp/model/Clock.h"

namespace {

using namespace stamp_test;

// Looks at the drawing directly through the database classes, so the dictionary functions are not
// checked by means of themselves.
class StampDictionary : public StampHost {
protected:
    // A null id stands for "no dictionary" and is what the tests check for after a removal.
    AcDbObjectId dictionaryId() {
        AcDbObjectPointer<AcDbDictionary> named(db()->namedObjectsDictionaryId(), AcDb::kForRead);
        AcDbObjectId id;
        if (named->getAt(vistag::kStampDictionaryName, id) != Acad::eOk)
            return AcDbObjectId(); // no dictionary yet
        return id;
    }
    // Opening a null id gives an empty pointer, so a drawing without the dictionary counts 0. The
    // number includes both named values and registry entries.
    unsigned entries() {
        AcDbObjectPointer<AcDbDictionary> dict(dictionaryId(), AcDb::kForRead);
        return dict ? dict->numEntries() : 0;
    }
};

TEST_F(StampDictionary, CheckWithCreateMakesFiveValuesAndAnswersFalseOnce) {
    EXPECT_FALSE(vistag::CheckDictionary(vistag::CreateIfMissing::No));
    EXPECT_TRUE(dictionaryId().isNull()) << "no creation without the flag";
    // Taken before the creation, so ModTime cannot be earlier, however long the call takes.
    const std::time_t before = std::time(nullptr);
    // The answer tells whether the dictionary was complete when the call came in. The call that
    // creates it therefore still says false, and the next one says true.
    EXPECT_FALSE(vistag::CheckDictionary(vistag::CreateIfMissing::Yes));
    EXPECT_EQ(entries(), 5u);
    EXPECT_TRUE(vistag::CheckDictionary(vistag::CreateIfMissing::No));

    EXPECT_EQ(namedText("DwgName"), "UNNAMED");
    EXPECT_EQ(namedText("ModBy"), "");
    EXPECT_GE(namedTime("ModTime"), before);
    // The expected text is worked out from the stored time and not from the clock, so a second
    // passing in between does no harm.
    EXPECT_EQ(namedText("ModTime"), vistag::NamedTimeText(namedTime("ModTime")));
    EXPECT_EQ(namedText("PlotBy"), "");
    EXPECT_EQ(namedText("PlotTime"), "");
    EXPECT_EQ(namedTime("PlotTime"), vistag::neverTime());
    EXPECT_EQ(output, "");
}

TEST_F(StampDictionary, AMissingValueIsAddedAndTheOthersKept) {
    vistag::CheckDictionary(vistag::CreateIfMissing::Yes);
    {
        // The block closes the dictionary and the orphan before CheckDictionary runs. Inside it,
        // ModBy is written first, while the dictionary is not yet held open for write here.
        vistag::BusyScope busy;
        vistag::SetVistagDictVal("ModBy", std::string("kept"));
        AcDbObjectPointer<AcDbDictionary> dict(dictionaryId(), AcDb::kForWrite);
        AcDbObjectId plotBy;
        // remove takes out the entry but leaves the object in the drawing, so it is erased
        // separately through the id handed back.
        ASSERT_EQ(dict->remove("PlotBy", plotBy), Acad::eOk);
        AcDbObjectPointer<AcDbObject> orphan(plotBy, AcDb::kForWrite);
        EXPECT_EQ(orphan->erase(), Acad::eOk);
    }
    EXPECT_FALSE(vistag::CheckDictionary(vistag::CreateIfMissing::No));
    EXPECT_FALSE(vistag::SetVistagDictVal("ModBy", std::string("refused")))
        << "an incomplete dictionary is not written";
    // Repairs the dictionary but answers false, as on creation, because a value was missing when
    // it was called.
    EXPECT_FALSE(vistag::CheckDictionary(vistag::CreateIfMissing::Yes));
    EXPECT_TRUE(vistag::CheckDictionary(vistag::CreateIfMissing::No));
    EXPECT_EQ(namedText("ModBy"), "kept");
    EXPECT_EQ(namedText("PlotBy"), "");
}

TEST_F(StampDictionary, SettingTheSameTextTwiceChangesTheDrawingOnce) {
    vistag::CheckDictionary(vistag::CreateIfMissing::Yes);
    // Creating the dictionary has already changed the drawing, so the mark is cleared to see the
    // effect of the next call alone.
    editor.clearModified();
    EXPECT_TRUE(vistag::SetVistagDictVal("PlotBy", std::string("anna")));
    EXPECT_TRUE(editor.isModified());
    editor.clearModified();
    // True means that the value is in place, not that something was written: the second call finds
    // "anna" there and leaves the drawing unmodified.
    EXPECT_TRUE(vistag::SetVistagDictVal("PlotBy", std::string("anna")));
    EXPECT_FALSE(editor.isModified());
    EXPECT_FALSE(vistag::busyFlag()) << "restored on the way out";
}

TEST_F(StampDictionary, TimesCarryTheirTextAndNeverTimeEmptiesIt) {
    vistag::CheckDictionary(vistag::CreateIfMissing::Yes);
    const std::time_t t = 893340309; // 23 April 1998
    EXPECT_TRUE(vistag::SetVistagDictVal("PlotTime", t));
    EXPECT_EQ(namedTime("PlotTime"), t);
    EXPECT_EQ(namedText("PlotTime"), vistag::NamedTimeText(t));
    // The time is stored as neverTime and its text becomes empty, so a stamp for an unplotted
    // drawing has no date to show.
    EXPECT_TRUE(vistag::SetVistagDictVal("PlotTime", vistag::neverTime()));
    EXPECT_EQ(namedText("PlotTime"), "");
}

TEST_F(StampDictionary, UnknownNamesAreReported) {
    vistag::CheckDictionary(vistag::CreateIfMissing::Yes);
    EXPECT_FALSE(vistag::SetVistagDictVal("Nobody", std::string("x")));
    EXPECT_EQ(output, "\nSetVistagDictVal: unable to locate Nobody Dictionary item!");
    output.clear();
    std::string untouched = "caller's";
    vistag::GetVistagDictVal("Nobody", untouched);
    EXPECT_EQ(untouched, "caller's");
    EXPECT_EQ(output, "\nGetVistagDictVal: unable to locate Nobody Dictionary item!");
    output.clear();
    // No stamp was made in this test, so this call removes the dictionary. It sets up the second
    // case: an unknown name in an existing dictionary is reported, a missing dictionary is not.
    vistag::DropDictionaryIfNoStamps();
    vistag::GetVistagDictVal("ModBy", untouched);
    EXPECT_EQ(untouched, "caller's");
    EXPECT_EQ(output, "") << "a missing dictionary is silent";
}

TEST_F(StampDictionary, NamedValueOfTheWrongClassReadsAsNothing) {
    vistag::CheckDictionary(vistag::CreateIfMissing::Yes);
    {
        AcDbObjectPointer<AcDbDictionary> dict(dictionaryId(), AcDb::kForWrite);
        // setAt under an existing key puts the new object in place of the old one. A registry
        // entry serves here because it is a valid stamp class but not a named value.
        auto stranger = std::make_unique<VistagObjId>();
        AcDbObjectId id;
        ASSERT_EQ(dict->setAt("ModBy", stranger.get(), id), Acad::eOk);
        stranger.release()->close();
    }
    std::string value = "untouched";
    vistag::GetVistagDictVal("ModBy", value);
    EXPECT_EQ(value, "untouched");
    EXPECT_FALSE(vistag::SetVistagDictVal("ModBy", std::string("x")));
}

TEST_F(StampDictionary, UpdateModifiedTwiceInOneSecondChangesOnce) {
    // Stops the clock, so the two updates below fall in the same second however slowly the test
    // runs.
    vistag::FixedClock clock(std::time(nullptr));
    vistag::CheckDictionary(vistag::CreateIfMissing::Yes);
    // The dictionary was made this second; an hour earlier to the second is
    // another time, which the day-minute-second comparison would have missed.
    vistag::SetVistagDictVal("ModTime", vistag::Now() - 3600);
    // With the clock at T, the stored time is T - 3600. The first update writes T and answers
    // true; the second finds T already there and answers false. After advance(1) the time is T +
    // 1, so the third answers true again.
    bool first = vistag::UpdateModified();
    bool second = vistag::UpdateModified();
    EXPECT_EQ(namedTime("ModTime"), vistag::Now());
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    clock.advance(1);
    EXPECT_TRUE(vistag::UpdateModified()) << "the next second is another time";
    EXPECT_EQ(namedText("ModBy"), win::logonUserName());
}

TEST_F(StampDictionary, PlotAndRestoreOfANeverPlottedDrawing) {
    vistag::CheckDictionary(vistag::CreateIfMissing::Yes);
    // Both variables start with values that differ from the expected results, so the checks show
    // that UpdatePlotted really filled them.
    std::string previousBy = "?";
    std::time_t previousTime = 0;
    EXPECT_TRUE(vistag::UpdatePlotted(previousBy, previousTime));
    EXPECT_EQ(previousBy, "");
    EXPECT_EQ(previousTime, vistag::neverTime());
    EXPECT_EQ(namedText("PlotBy"), win::logonUserName());
    EXPECT_NE(namedText("PlotTime"), "");
    // Puts back what UpdatePlotted handed out. The empty name and neverTime have to survive the
    // trip, or a drawing whose plot was undone would look plotted.
    EXPECT_TRUE(vistag::RestorePlotted(previousBy, previousTime));
    EXPECT_EQ(namedText("PlotBy"), "");
    EXPECT_EQ(namedText("PlotTime"), "");
    EXPECT_EQ(namedTime("PlotTime"), vistag::neverTime());
}

TEST_F(StampDictionary, UpdateDwgNameFollowsTheDrawingName) {
    vistag::CheckDictionary(vistag::CreateIfMissing::Yes);
    // The drawing still has the name that the dictionary was created with, so there is nothing to
    // change.
    EXPECT_FALSE(vistag::UpdateDwgName());
    editor.setDrawingPath("/jobs/A12.dwg");
    EXPECT_TRUE(vistag::UpdateDwgName());
    // The extension is dropped and the folder stays: /jobs/A12.dwg is stored as /jobs/A12.
    EXPECT_EQ(namedText("DwgName"), "/jobs/A12") << "the drawing's name keeps its folder";
    EXPECT_FALSE(vistag::UpdateDwgName());
}

TEST_F(StampDictionary, RegisteredStampsAreFoundAndTheLastOneTakesTheDictionary) {
    StampOptions options;
    const AcDbObjectId a = makeStamp(options);
    const AcDbObjectId b = makeStamp(options, AcGePoint3d(0, 3, 0));
    // The ids come back in the order in which the stamps were made.
    EXPECT_EQ(vistag::StampTextIds(), (std::vector<AcDbObjectId>{a, b}));
    vistag::DropDictionaryIfNoStamps();
    // Five named values and two registry entries.
    EXPECT_EQ(entries(), 7u) << "registry entries keep the dictionary";

    AcDbObjectPointer<AcDbDictionary> dict(dictionaryId(), AcDb::kForRead);
    std::vector<AcDbObjectId> registry;
    std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
    // Registry entries are told from named values by the asterisk at the start of their names;
    // rfind with position 0 looks at the first character only. The ids are gathered first and
    // erased later, so the dictionary is not changed while it is being walked.
    for (; !it->done(); it->next())
        if (std::string(it->name()).rfind('*', 0) == 0)
            registry.push_back(it->objectId());
    // The iterator goes before the dictionary it walks is closed, and the dictionary is closed
    // before its entries are erased.
    it.reset();
    dict.close();
    ASSERT_EQ(registry.size(), 2u);
    for (AcDbObjectId id : registry) {
        AcDbObjectPointer<AcDbObject> entry(id, AcDb::kForWrite);
        EXPECT_EQ(entry->erase(), Acad::eOk);
    }
    // With both registry entries erased, the named values alone do not keep the dictionary. The
    // texts themselves are still in the drawing.
    vistag::DropDictionaryIfNoStamps();
    EXPECT_TRUE(dictionaryId().isNull());
    EXPECT_FALSE(vistag::CheckDictionary(vistag::CreateIfMissing::No));

    // The next stamp starts with fresh named values.
    makeStamp(options);
    // Five new named values and one registry entry; the two erased entries have not come back.
    EXPECT_EQ(entries(), 6u);
    EXPECT_TRUE(vistag::CheckDictionary(vistag::CreateIfMissing::No));
}

TEST_F(StampDictionary, RegisteringWithoutADictionaryIsRefused) {
    // No stamp has been made, so there is no dictionary, and registering does not create one.
    EXPECT_FALSE(vistag::RegisterStamp(AcDbObjectId()));
    EXPECT_EQ(output, "\nUnable to add Plot Stamp Object Id to Named Objects Dictionary!");
    // The flag must be down again after a refusal too, or it would stay up for whatever runs next.
    EXPECT_FALSE(vistag::busyFlag());
}

} // namespace
