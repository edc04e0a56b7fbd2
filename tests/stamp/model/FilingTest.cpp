// DWG and DXF filing of the four stamp classes: every field comes back, the
// times of the named values survive 2038, damaged data is refused with the
// classes' messages, and whole drawings with stamps round-trip through the
// native file and DXF (and ezdxf loads ours without audit errors).
#include "StampFixture.h"

#include "platform/cad/db/MemoryDwgFiler.h"
#include "platform/cad/db/MemoryDxfFiler.h"
#include "platform/cad/dxf/Dxf.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace stamp_test;

// Gives 4 July 2040, 09:30 local time: tm_year counts from 1900, so 140 is 2040, and tm_mon counts
// from 0, so 6 is July. With tm_isdst at -1, mktime works out daylight saving itself. The number
// depends on the machine's time zone, but the local date and time shown for it do not.
std::time_t in2040() {
    std::tm tm{};
    tm.tm_year = 140;
    tm.tm_mon = 6;
    tm.tm_mday = 4;
    tm.tm_hour = 9;
    tm.tm_min = 30;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Supplies stored objects to the tests below. The originals live in the drawing, so they have ids
// that other objects can refer to, while the copies read back are plain local objects that were
// not added to a database.
class Filing : public StampHost {
protected:
    /// An object of T added to the named-objects dictionary, open for read.
    template <typename T>
    T* added(std::unique_ptr<T> object, const char* key) {
        // Held open for write until the function returns; its destructor then closes the
        // dictionary.
        AcDbObjectPointer<AcDbDictionary> named(db()->namedObjectsDictionaryId(), AcDb::kForWrite);
        AcDbObjectId id;
        EXPECT_EQ(named->setAt(key, object.get(), id), Acad::eOk);
        // After setAt the database owns the object, so the unique_ptr must let go without deleting
        // it. It is closed here because it is still open for write and is opened again for read
        // below. The caller closes the pointer that is returned.
        object.release()->close();
        T* read = nullptr;
        EXPECT_EQ(acdbOpenObject(read, id, AcDb::kForRead), Acad::eOk);
        return read;
    }

    // Makes a real entity in model space, so that the ids filed by the stamp classes refer to
    // something in the same database. The database owns the text once it is appended, which is why
    // it is closed and not deleted.
    AcDbObjectId someText() {
        auto* text = new AcDbText(AcGePoint3d(1, 2, 0), "x", db()->textstyle(), 1.0, 0.0);
        AcDbObjectPointer<AcDbBlockTableRecord> space(db()->modelSpaceId(), AcDb::kForWrite);
        AcDbObjectId id;
        EXPECT_EQ(space->appendAcDbEntity(id, text), Acad::eOk);
        text->close();
        return id;
    }

    // Sets the twelve fields that expectSame compares. includeExt is 0 because a new object has 1,
    // and stampKind is 4 because a new one has 0, so a field lost in filing shows up as its
    // default. The blanks at the end of the prefix and at the start of the suffix must come back
    // too.
    std::unique_ptr<VistagObj> fullStamp(AcDbObjectId textId) {
        auto stamp = std::make_unique<VistagObj>();
        stamp->setReserved(7);
        stamp->setPrefix("PLOT TIME: ");
        stamp->setStampKind(4);
        stamp->setSuffix(" (UTC)");
        stamp->setTimeFormat(2);
        stamp->setIncludePath(1);
        stamp->setIncludeExt(0);
        stamp->setUserType(2);
        stamp->setEnvVar("PLOTTER");
        stamp->setDateFormat(5);
        stamp->setDateSep("-");
        stamp->setTextId(textId);
        return stamp;
    }

    // Uses EXPECT and not ASSERT, so one run reports each field that differs. A field added to the
    // class needs a line here and a value in fullStamp, or its filing goes unchecked.
    static void expectSame(const VistagObj& a, const VistagObj& b) {
        EXPECT_EQ(a.reserved(), b.reserved());
        EXPECT_EQ(a.prefix(), b.prefix());
        EXPECT_EQ(a.stampKind(), b.stampKind());
        EXPECT_EQ(a.suffix(), b.suffix());
        EXPECT_EQ(a.timeFormat(), b.timeFormat());
        EXPECT_EQ(a.includePath(), b.includePath());
        EXPECT_EQ(a.includeExt(), b.includeExt());
        EXPECT_EQ(a.userType(), b.userType());
        EXPECT_EQ(a.envVar(), b.envVar());
        EXPECT_EQ(a.dateFormat(), b.dateFormat());
        EXPECT_EQ(a.dateSep(), b.dateSep());
        EXPECT_EQ(a.textId(), b.textId());
    }
};

// Pins the values that the other tests rely on to notice a lost field. The objects stay on the
// stack and outside a database, so there is nothing to close.
TEST_F(Filing, NewObjectsHaveTheirDefaults) {
    VistagObj stamp;
    EXPECT_EQ(stamp.includeExt(), 1);
    EXPECT_EQ(stamp.stampKind(), 0);
    EXPECT_TRUE(stamp.textId().isNull());
    VistagDict value;
    EXPECT_EQ(value.time(), vistag::neverTime());
    EXPECT_EQ(value.value(), "");
    VistagAttach attach;
    EXPECT_EQ(attach.offset(), 0.0);
    VistagObjId entry;
    EXPECT_FALSE(entry.noUpdate());
}

TEST_F(Filing, StampObjectThroughBothFilers) {
    VistagObj* stamp = added(fullStamp(someText()), "S");
    // The same filer is written and then read: its read position starts at the first byte,
    // independent of what was written.
    cad::MemoryDwgFiler dwg(db(), AcDb::kFileFiler);
    ASSERT_EQ(stamp->dwgOutFields(&dwg), Acad::eOk);
    VistagObj fromDwg;
    ASSERT_EQ(fromDwg.dwgInFields(&dwg), Acad::eOk);
    expectSame(*stamp, fromDwg);
    // A reader that takes fewer bytes than were written could still get its fields right, so the
    // position is compared with the buffer's size as well.
    EXPECT_EQ(dwg.readPosition(), dwg.buffer().size()) << "reading mirrors writing";

    cad::MemoryDxfFiler dxf(db());
    ASSERT_EQ(stamp->dxfOutFields(&dxf), Acad::eOk);
    std::vector<cad::DxfItem> items = dxf.items();
    std::vector<short> codes;
    // Groups before the class's own marker belong to the base classes and are not collected. The
    // marker itself is left out too, because the collecting is in the else branch.
    bool afterMarker = false;
    for (const cad::DxfItem& item : items) {
        if (item.code == 100 && item.text == "VistagObj")
            afterMarker = true;
        else if (afterMarker)
            codes.push_back(item.code);
    }
    // Twelve groups for twelve fields, in the order in which they are written. Drawings already
    // saved depend on these codes, so a change here is a change of the file format.
    EXPECT_EQ(codes, (std::vector<short>{90, 300, 91, 301, 92, 93, 94, 95, 302, 96, 303, 330}));
    // Groups this class does not know, inside its data, are skipped.
    cad::DxfItem unknown;
    // 71 is not among the twelve codes above, so the reader meets a group it has no field for.
    unknown.code = 71;
    unknown.integer = 3;
    // Three from the end puts the group between 302 and 96. A reader that stopped at it would miss
    // 96, 303 and 330, and expectSame would show the loss.
    items.insert(items.end() - 3, unknown);
    // The filer is reused with the edited groups in place of those it wrote, so the read below
    // sees the extra one.
    dxf.setItems(items);
    VistagObj fromDxf;
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Acad::eOk);
    expectSame(*stamp, fromDxf);
    stamp->close();
    // Successful filing must print nothing; this covers the writes and the reads through both
    // filers.
    EXPECT_EQ(output, "");
}

// Text and time are set separately here and filed as separate fields, so a time cut to 32 bits
// would show in time() even though the text came back whole.
TEST_F(Filing, NamedValueTimesAfter2038ThroughBothFilers) {
    auto value = std::make_unique<VistagDict>();
    value->setValue("07/04/40, 09:30 AM");
    value->setTime(in2040());
    VistagDict* stored = added(std::move(value), "V");

    cad::MemoryDwgFiler dwg(db(), AcDb::kFileFiler);
    ASSERT_EQ(stored->dwgOutFields(&dwg), Acad::eOk);
    VistagDict fromDwg;
    ASSERT_EQ(fromDwg.dwgInFields(&dwg), Acad::eOk);
    // Compared as a full time_t, against a value calculated again from the same calendar fields.
    EXPECT_EQ(fromDwg.time(), in2040());
    EXPECT_EQ(fromDwg.value(), "07/04/40, 09:30 AM");

    cad::MemoryDxfFiler dxf(db());
    ASSERT_EQ(stored->dxfOutFields(&dxf), Acad::eOk);
    VistagDict fromDxf;
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Acad::eOk);
    EXPECT_EQ(fromDxf.time(), in2040());
    stored->close();
    // 0x7fffffff seconds after the start of 1970 is 19 January 2038, the last moment a signed
    // 32-bit count can hold. If in2040 were changed to an earlier date, the test would prove
    // nothing, and this line would fail.
    EXPECT_GT(in2040(), std::time_t(0x7fffffff)) << "the case needs a time past 2038";
}

TEST_F(Filing, RegistryEntryAndAttachmentThroughBothFilers) {
    // One text serves as the target of both objects, so both references can be checked against the
    // same id.
    const AcDbObjectId text = someText();
    auto entry = std::make_unique<VistagObjId>();
    entry->setStampEntityId(text);
    entry->setNoUpdate(true);
    VistagObjId* storedEntry = added(std::move(entry), "E");
    auto attach = std::make_unique<VistagAttach>();
    attach->setAttachTo(text);
    // 0.375 is three eighths, which a binary floating-point number holds exactly, so the
    // comparison does not have to allow for rounding in the value itself.
    attach->setOffset(0.375);
    // The entry has to be stored before this line, because an object has no id until it is in a
    // database. The entry stands in as a convenient object to point at; the test checks the id and
    // not what it refers to.
    attach->setMReactorId(storedEntry->objectId());
    VistagAttach* storedAttach = added(std::move(attach), "A");

    // The first round files through DWG and the second through DXF, with the same checks after
    // both. The copies are declared inside the loop, so the second round cannot pass on values
    // left over from the first.
    for (int dxfRound = 0; dxfRound < 2; ++dxfRound) {
        VistagObjId entryCopy;
        VistagAttach attachCopy;
        if (dxfRound == 0) {
            // Two filers, so that the data of each object starts at the beginning of its own
            // buffer.
            cad::MemoryDwgFiler a(db(), AcDb::kFileFiler), b(db(), AcDb::kFileFiler);
            ASSERT_EQ(storedEntry->dwgOutFields(&a), Acad::eOk);
            ASSERT_EQ(entryCopy.dwgInFields(&a), Acad::eOk);
            ASSERT_EQ(storedAttach->dwgOutFields(&b), Acad::eOk);
            ASSERT_EQ(attachCopy.dwgInFields(&b), Acad::eOk);
        } else {
            cad::MemoryDxfFiler a(db()), b(db());
            ASSERT_EQ(storedEntry->dxfOutFields(&a), Acad::eOk);
            ASSERT_EQ(entryCopy.dxfInFields(&a), Acad::eOk);
            ASSERT_EQ(storedAttach->dxfOutFields(&b), Acad::eOk);
            ASSERT_EQ(attachCopy.dxfInFields(&b), Acad::eOk);
        }
        EXPECT_EQ(entryCopy.stampEntityId(), text);
        EXPECT_TRUE(entryCopy.noUpdate());
        EXPECT_EQ(attachCopy.attachTo(), text);
        EXPECT_DOUBLE_EQ(attachCopy.offset(), 0.375);
        EXPECT_EQ(attachCopy.mReactorId(), storedEntry->objectId());
    }
    // The originals stay open until here because both rounds write from them and compare with the
    // entry's id.
    storedEntry->close();
    storedAttach->close();
}

TEST_F(Filing, TruncatedDwgDataIsRefusedWithTheClassMessage) {
    VistagObj* stamp = added(fullStamp(someText()), "S");
    cad::MemoryDwgFiler full(db(), AcDb::kFileFiler);
    stamp->dwgOutFields(&full);
    stamp->close();
    std::vector<std::uint8_t> bytes = full.buffer();
    // The reader uses every byte of a complete record, as the round trip above checks, so with the
    // last 12 missing it must run out before it is done.
    bytes.resize(bytes.size() - 12);
    cad::MemoryDwgFiler truncated(db(), AcDb::kFileFiler);
    truncated.setBuffer(bytes);
    VistagObj copy;
    EXPECT_NE(copy.dwgInFields(&truncated), Acad::eOk);
    // The whole output is compared, so the message must appear exactly once and with its leading
    // line break.
    EXPECT_EQ(output, "\nVistagObj: dwgInFields error!");

    output.clear();
    // Without a buffer this filer fails at the first read. It can serve both classes below, since
    // there is nothing in it to use up.
    cad::MemoryDwgFiler empty(db(), AcDb::kFileFiler);
    VistagDict value;
    EXPECT_NE(value.dwgInFields(&empty), Acad::eOk);
    EXPECT_EQ(output, "\nVistagDict: dwgInFields error!");
    output.clear();
    VistagAttach attach;
    EXPECT_NE(attach.dwgInFields(&empty), Acad::eOk);
    EXPECT_EQ(output, "\nVistagAttach: dwgInFields error!");
}

TEST_F(Filing, DxfDataWithoutTheSubclassMarkerIsABadSequence) {
    VistagObj* stamp = added(fullStamp(someText()), "S");
    cad::MemoryDxfFiler dxf(db());
    stamp->dxfOutFields(&dxf);
    stamp->close();
    std::vector<cad::DxfItem> items = dxf.items();
    // Each marker is renamed, and the data groups stay as they were. The refusal below therefore
    // comes from the missing marker and not from a damaged value.
    for (cad::DxfItem& item : items)
        if (item.code == 100)
            item.text = "VistagAttach";
    dxf.setItems(items);
    VistagObj copy;
    // The exact status matters here, unlike in the DWG test, where an error of some kind is
    // enough.
    EXPECT_EQ(copy.dxfInFields(&dxf), Acad::eBadDxfSequence);
    EXPECT_EQ(output, "") << "no message for a bad sequence";
}

/// A drawing with a stamp of each kind, a chain of two, and "ModTime" and
/// "PlotTime" in 2040.
class DrawingFiles : public StampHost {
protected:
    // The order matters: making a stamp also creates the dictionary, and the named values can be
    // set only once that is complete. The date and time formats chosen for the second stamp turn
    // the 2040 time into "07/04/2040 09:30".
    void SetUp() override {
        StampOptions name;
        name.prefix = "DWG NAME: ";
        m_name = makeStamp(name, AcGePoint3d(0, 0, 0));
        StampOptions time;
        time.kind = vistag::kPlotTime;
        time.prefix = "PLOT TIME: ";
        time.dateFormat = 4;
        time.dateSep = "/";
        time.timeFormat = 2;
        m_time = makeStamp(time, AcGePoint3d(0, 5, 0));
        attach(m_name, m_time, 0.5);
        {
            // The busy flag is held for these two writes and is given back at the end of the
            // block, before the stamps are rewritten.
            vistag::BusyScope busy;
            vistag::SetVistagDictVal("PlotTime", in2040());
            vistag::SetVistagDictVal("PlotBy", std::string("drafter"));
        }
        // Brings the text of the plot-time stamp up to the 2040 value. Both round-trip tests look
        // for that text before they save.
        vistag::RewriteStamps(vistag::kPlotTime, nullptr);
    }

    /// The facts of a drawing's stamps, as text, for comparing two drawings.
    static std::string describe(AcDbDatabase& drawing) {
        // Object ids and the names of registry entries are left out, as they say nothing about
        // whether the content survived. The lines follow the order of the dictionary's iterator,
        // so a changed order counts as a difference too.
        std::string facts;
        AcDbObjectPointer<AcDbDictionary> named(drawing.namedObjectsDictionaryId(), AcDb::kForRead);
        AcDbObjectId dictId;
        // Failures become text instead of test errors, so a drawing that lost its dictionary
        // differs visibly from the expected description.
        if (named->getAt(vistag::kStampDictionaryName, dictId) != Acad::eOk)
            return "no stamp dictionary";
        AcDbObjectPointer<AcDbDictionary> dict(dictId, AcDb::kForRead);
        std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
        for (; !it->done(); it->next()) {
            AcDbObject* raw = nullptr;
            if (it->getObject(raw, AcDb::kForRead) != Acad::eOk)
                continue;
            // Takes over the opened object, so it is closed on each way out of this round,
            // including the continue statements below.
            AcDbObjectPointer<AcDbObject> entry(raw);
            // The dictionary mixes named values and registry entries; cast gives null for an
            // object of another class, which tells them apart.
            if (auto* value = VistagDict::cast(raw)) {
                facts += std::string(it->name()) + "=" + value->value() + "@" +
                         std::to_string(static_cast<long long>(value->time())) + "\n";
                continue;
            }
            auto* registry = VistagObjId::cast(raw);
            // An object of neither class is described by its class name, so one that was read back
            // as something else is noticed.
            if (registry == nullptr) {
                facts += "stranger " + std::string(raw->isA()->name()) + "\n";
                continue;
            }
            AcDbObjectPointer<AcDbText> text(registry->stampEntityId(), AcDb::kForRead);
            if (!text) {
                facts += "entry without text\n";
                continue;
            }
            // Without a stamp object the line shows kind -1 and "foreign". "foreign" also appears
            // when the stamp's text id is not the text it was found through, which would mean that
            // the reference was not carried over properly.
            AcDbObjectPointer<VistagObj> stamp(vistag::FindStampObject(text.object()));
            AcDbObjectId attachId = vistag::FindAttachmentId(text.object());
            AcDbObjectPointer<VistagAttach> attach(attachId, AcDb::kForRead);
            // snprintf cuts a line that is too long for the buffer instead of overrunning it.
            // Three decimals keep tiny rounding differences from DXF's decimal numbers out of the
            // comparison.
            char line[512];
            std::snprintf(line, sizeof line, "text \"%s\" at %.3f,%.3f kind %d %s reactor %d",
                          text->textStringConst(), text->position().x, text->position().y,
                          stamp ? stamp->stampKind() : -1,
                          stamp && stamp->textId() == text->objectId() ? "own" : "foreign",
                          text->hasPersistentReactor(attachId) ? 1 : 0);
            facts += line;
            // A text without an attachment ends its line here. For one that has it, the attached
            // text, the gap and the presence of a master id are added, which covers the chain.
            if (attach) {
                AcDbObjectPointer<AcDbText> slave(attach->attachTo(), AcDb::kForRead);
                facts += " slave " + std::string(slave ? slave->textStringConst() : "-");
                // The buffer can be used again because its first content has already been added to
                // facts.
                std::snprintf(line, sizeof line, " gap %.3f master %s", attach->offset(),
                              attach->mReactorId().isNull() ? "no" : "yes");
                facts += line;
            }
            facts += "\n";
        }
        return facts;
    }

    // Ids of the two stamps' texts, as makeStamp returned them.
    AcDbObjectId m_name, m_time;
};

TEST_F(DrawingFiles, NativeFileRoundTrip) {
    testing_support::TempDir dir("stamp-dwg");
    // Taken before saving, so that the comparison is with the drawing as it was built.
    const std::string expected = describe(*db());
    // Guards the comparison at the end: two drawings that both lacked the stamps would have equal
    // descriptions too.
    ASSERT_NE(expected.find("PLOT TIME: 07/04/2040 09:30"), std::string::npos) << expected;
    ASSERT_EQ(db()->saveAs((dir / "stamps.dwg").c_str()), Acad::eOk) << db()->lastFileError();
    // false leaves the database without the default drawing content, as is needed when a file is
    // to be read into it.
    AcDbDatabase read(false);
    ASSERT_EQ(read.readDwgFile((dir / "stamps.dwg").c_str()), Acad::eOk) << read.lastFileError();
    EXPECT_EQ(describe(read), expected);
}

TEST_F(DrawingFiles, DxfRoundTripAndEzdxfAudit) {
    testing_support::TempDir dir("stamp-dxf");
    const std::string expected = describe(*db());
    ASSERT_NE(expected.find("PLOT TIME: 07/04/2040 09:30"), std::string::npos) << expected;
    const auto path = dir / "stamps.dxf";
    cad::dxf::DxfReport written = cad::dxf::writeDxf(*db(), path);
    ASSERT_TRUE(written.ok) << written.message;
    AcDbDatabase read(false);
    cad::dxf::DxfReport report = cad::dxf::readDxf(path, read);
    ASSERT_TRUE(report.ok) << report.message;
    // An object whose class was not recognised would be read as a proxy, so zero means that the
    // reader knew the classes it met.
    EXPECT_EQ(report.proxies, 0u);
    EXPECT_EQ(describe(read), expected);

    // Tries the import first, so a machine without the package skips the rest instead of failing.
    // The round trip has been checked by then, and a failure there still counts.
    if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
        GTEST_SKIP() << "/usr/bin/python3 has no ezdxf (Debian package python3-ezdxf)";
    // The script prints what it finds and leaves the judgement to the comparison below. An
    // exception, such as a file that ezdxf cannot load, ends it with a non-zero status and fails
    // the check on the command.
    const std::string script = dir.path().string() + "/audit.py";
    testing_support::writeFile(script, R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for e in auditor.errors:
    print("audit error", e.message)
d = doc.rootdict["QELT_VISTAG_DICT"]
print("entries", len(d))
print("classes", " ".join(sorted(c.dxf.name for c in doc.classes.classes.values() if c.dxf.name.startswith("VISTAG"))))
)PY");
    const std::string command =
        "/usr/bin/python3 " + script + " " + path.string() + " > " + (dir / "out.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Seven entries are the five named values and one registry entry for each of the two stamps.
    // An audit error would print a line of its own and break the equality. The class names are
    // sorted in the script, so their order in the file does not matter.
    EXPECT_EQ(testing_support::readFile(dir / "out.txt"),
              "entries 7\nclasses VISTAGATTACH VISTAGDICT VISTAGOBJ VISTAGOBJID\n");
}

} // namespace
