// The sample drawing, the drawing comparison and the ezdxf runner of the
// DXF tests.
#include "tests/platform/cad/dxf/DxfTestSupport.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbGroup.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/AcDbRegAppTable.h"
#include "platform/cad/db/AcDbSymbolTable.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/FiledItem.h"
#include "platform/cad/db/MemoryDxfFiler.h"
#include "platform/cad/db/entities/entities.h"
#include "platform/cad/rx/AcRxClass.h"
#include "tests/platform/cad/dxf/TestNote.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

namespace dxf_test {

namespace {

// The ASSERT returns from check only, not from its caller: a failed step is recorded as fatal, but
// the caller goes on with its next statement. Functions that return a value can use it where
// ASSERT itself would not compile.
void check(Acad::ErrorStatus es, const char* what) {
    ASSERT_EQ(es, Acad::eOk) << what;
}

// Adds one note to an open dictionary and returns its id. setAt makes the dictionary the owner but
// leaves the note open, so it is closed here. The key "*" may be used repeatedly: the sample does
// so twice and both notes are kept.
AcDbObjectId addNote(AcDbDictionary& dict, const char* key, int kind, const char* text,
                     double offset, AcDbObjectId target) {
    auto* note = new TestNote();
    note->kind = kind;
    note->text = text;
    note->offset = offset;
    note->target = target;
    AcDbObjectId id;
    EXPECT_EQ(dict.setAt(key, note, id), Acad::eOk) << key;
    note->close();
    return id;
}

// Copies an object's xdata into items that can be compared. The chain from xData belongs to the
// caller and is freed here, after the last item has been made from it. No xdata gives an empty
// list.
std::vector<cad::DxfItem> xdataItems(const AcDbObject& obj) {
    std::vector<cad::DxfItem> items;
    resbuf* chain = obj.xData();
    for (resbuf* rb = chain; rb; rb = rb->rbnext) {
        items.push_back(cad::dxfItemFromResbuf(*rb));
    }
    acutRelRb(chain);
    return items;
}

// Closes an object when the scope ends, so the early returns in compareDrawings leave nothing
// open. It may only be made after a successful open, because the destructor uses the pointer
// untested.
struct Closer {
    AcDbObject* obj;
    ~Closer() { obj->close(); }
};

// Handles are what two databases have in common, so ids are compared through this text. A null id
// becomes "0", which lets two missing references count as equal.
std::string handleOf(AcDbObjectId id) {
    return id.isNull() ? "0" : id.handle().text();
}

/// The groups an object files, as its own dxfOutFields writes them.
std::vector<cad::DxfItem> filedGroups(const AcDbObject& obj) {
    // The filer collects the groups in memory, so two objects can be compared by what they would
    // write without a file being made.
    cad::MemoryDxfFiler filer(obj.database());
    obj.dxfOutFields(&filer);
    return filer.items();
}

// The tolerance is 1e-12 up to a size of 1 and grows with a beyond that: for 1000000 it is 1e-6.
// Not-a-number differs from everything, itself included.
bool sameReal(double a, double b) {
    return std::abs(a - b) <= 1e-12 * std::max(1.0, std::abs(a));
}

// Gives the code, text, integer, three reals and handle of an item for a message, whichever of
// them the code uses. The stream prints six significant digits, so two reals reported as different
// can look the same.
std::string describeItem(const cad::DxfItem& item) {
    std::ostringstream s;
    s << item.code << "=" << item.text << "/" << item.integer << "/" << item.real[0] << ","
      << item.real[1] << "," << item.real[2] << "/" << handleOf(item.id);
    return s.str();
}

} // namespace

// Fills an open database with the drawing the tests share. The order follows the references: the
// layer id is needed by a note, the block by its insert, and the line and insert by the group.
// Handles, notes and texts are relied on by the tests, some of which look for them literally.
void buildSampleDrawing(AcDbDatabase& db) {
    AcDbObjectId layerId;
    {
        // The application name has to be registered before any xdata can be attached under it;
        // both setXData calls below use QELT_PRG.
        AcDbRegAppTable* apps = nullptr;
        check(db.getRegAppTable(apps, AcDb::kForWrite), "regapp table");
        auto* app = new AcDbRegAppTableRecord();
        EXPECT_EQ(app->setName("QELT_PRG"), Acad::eOk);
        check(apps->add(app), "add regapp");
        app->close();
        apps->close();
    }
    {
        AcDbLayerTable* layers = nullptr;
        check(db.getLayerTable(layers, AcDb::kForWrite), "layer table");
        auto* layer = new AcDbLayerTableRecord();
        // The Ø in a symbol name makes the code page matter for names as well as for texts. The
        // header test looks this layer up by the same name.
        EXPECT_EQ(layer->setName("Ø-Layer"), Acad::eOk);
        layer->setColorIndex(3);
        check(layers->add(layerId, layer), "add layer");
        layer->close();
        layers->close();
    }
    {
        AcDbTextStyleTable* styles = nullptr;
        check(db.getTextStyleTable(styles, AcDb::kForWrite), "style table");
        auto* style = new AcDbTextStyleTableRecord();
        EXPECT_EQ(style->setName("NOTES"), Acad::eOk);
        check(styles->add(style), "add style");
        style->close();
        styles->close();
    }
    AcDbDictionary* nod = nullptr;
    check(db.getNamedObjectsDictionary(nod, AcDb::kForWrite), "named objects");
    auto* dict = new AcDbDictionary();
    AcDbObjectId dictId;
    // The dictionary stays open after it has been added, so the three notes can go in before it is
    // closed.
    check(nod->setAt("QELT_TEST_DICT", dict, dictId), "add dictionary");
    nod->close();
    // Ø, ° and ± have a byte in ANSI_1252 while 中 has none and must be written as an escape, so
    // this one text takes both ways through the writer.
    AcDbObjectId first = addNote(*dict, "Note1", 4, "Ø°± 中 \"quoted\"", 0.25, layerId);
    // An empty text and a null target are the edge cases here. One third has no finite decimal
    // form, yet compareDrawings compares a note's offset exactly, so it must come back to the last
    // bit.
    addNote(*dict, "*", 2, "", 1.0 / 3.0, AcDbObjectId::kNull);
    // Leading and trailing blanks must survive a format that pads its own numbers with blanks, and
    // -1e-7 brings in a sign and a small exponent.
    addNote(*dict, "*", 5, "  blanks kept  ", -1e-7, first);
    dict->close();

    TestNote* note = nullptr;
    check(acdbOpenObject(note, first, AcDb::kForWrite), "open note");
    // The arguments are untyped, so each must have the type its code calls for: 70000L is a long
    // for 1071, as it does not fit the 16 bits of 1070. The braces under 1002 must balance, and
    // the 0 ends the list.
    resbuf* xdata = acutBuildList(1001, "QELT_PRG", 1000, "Ø first", 1002, "{", 1070, 7, 1040, 2.5,
                                  1071, 70000L, 1002, "}", 0);
    check(note->setXData(xdata), "xdata");
    // The list still belongs to the caller after setXData and is released here.
    acutRelRb(xdata);
    check(note->createExtensionDictionary(), "xdict");
    AcDbObjectId xdictId = note->extensionDictionary();
    // Closed before the extension dictionary is filled, since the new child refers to the note
    // only by id.
    note->close();
    AcDbDictionary* xdict = nullptr;
    check(acdbOpenObject(xdict, xdictId, AcDb::kForWrite), "open xdict");
    AcDbObjectId child = addNote(*xdict, "Child", 1, "child", 12.5, first);
    xdict->close();
    check(acdbOpenObject(note, first, AcDb::kForWrite), "open note again");
    // The child points at the note through its target and the note at the child through this
    // reactor. Whichever is read first, one of the two refers to an object that is not there yet.
    note->addPersistentReactor(child);
    note->close();

    // A block with an attribute definition, and entities in both spaces.
    AcDbBlockTable* blocks = nullptr;
    check(db.getBlockTable(blocks, AcDb::kForWrite), "block table");
    auto* tag = new AcDbBlockTableRecord();
    EXPECT_EQ(tag->setName("TAG"), Acad::eOk);
    AcDbObjectId tagId;
    check(blocks->add(tagId, tag), "add block");
    // A base point away from zero shows whether the block's origin is filed and read.
    tag->setOrigin(AcGePoint3d(1, 2, 0));
    auto* edge = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0));
    check(tag->appendAcDbEntity(edge), "block line");
    edge->close();
    auto* attdef = new AcDbAttributeDefinition();
    // The same tag as that of the attribute added to the insert below.
    attdef->setTag("PART");
    attdef->setHeight(1.5);
    attdef->setPosition(AcGePoint3d(0, 1, 0));
    check(tag->appendAcDbEntity(attdef), "attdef");
    attdef->close();
    tag->close();
    AcDbBlockTableRecord* model = nullptr;
    check(blocks->getAt(ACDB_MODEL_SPACE, model, AcDb::kForWrite), "model space");
    AcDbBlockTableRecord* paper = nullptr;
    check(blocks->getAt(ACDB_PAPER_SPACE, paper, AcDb::kForWrite), "paper space");
    // The two spaces stay open on their own; the table is needed only to find them.
    blocks->close();

    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 5, 0));
    AcDbObjectId lineId;
    check(model->appendAcDbEntity(lineId, line), "line");
    // Set after the append, when the line belongs to the database in which the layer name is
    // looked up.
    EXPECT_EQ(line->setLayer("Ø-Layer"), Acad::eOk);
    line->setColorIndex(1);
    resbuf* lineData = acutBuildList(1001, "QELT_PRG", 1000, "hole Ø8", 1040, 8.5, 1070, 3, 0);
    check(line->setXData(lineData), "line xdata");
    acutRelRb(lineData);
    line->close();
    auto* circle = new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d(0, 0, 1), 2.5);
    check(model->appendAcDbEntity(circle), "circle");
    circle->close();
    auto* text = new AcDbText();
    text->setPosition(AcGePoint3d(1, 1, 0));
    text->setHeight(2.5);
    text->setTextString("Ø 12 ° ± 0.1 中");
    check(model->appendAcDbEntity(text), "text");
    text->close();
    auto* ref = new AcDbBlockReference(AcGePoint3d(20, 20, 0), tagId);
    AcDbObjectId refId;
    // The insert joins model space first, so that its attribute can be added to an owner already
    // in the database.
    check(model->appendAcDbEntity(refId, ref), "insert");
    auto* attribute = new AcDbAttribute();
    attribute->setTag("PART");
    attribute->setTextString("P-100 Ø");
    attribute->setHeight(1.5);
    attribute->setPosition(AcGePoint3d(19, 21, 0));
    check(ref->appendAttribute(attribute), "attribute");
    attribute->close();
    ref->close();
    auto* mtext = new AcDbMText();
    // \\P is the two characters backslash and P, the paragraph break of MTEXT, and must not be
    // turned into a newline on the way.
    mtext->setContents("first\\Psecond");
    check(model->appendAcDbEntity(mtext), "mtext");
    mtext->close();
    auto* pline = new AcDbPolyline();
    pline->addVertexAt(0, AcGePoint2d(0, 0));
    // The bulge belongs to the segment that starts at this vertex. It is the tangent of a quarter
    // of the arc's angle, so 0.5 is an arc of about 106 degrees from (3,0) to (3,3).
    pline->addVertexAt(1, AcGePoint2d(3, 0), 0.5);
    pline->addVertexAt(2, AcGePoint2d(3, 3));
    check(model->appendAcDbEntity(pline), "polyline");
    pline->close();
    model->close();
    // An entity outside model space; its owner must still be paper space after reading.
    auto* title = new AcDbText();
    title->setPosition(AcGePoint3d(10, 10, 0));
    title->setHeight(3.5);
    title->setTextString("PAPER TITLE");
    check(paper->appendAcDbEntity(title), "paper text");
    title->close();
    paper->close();

    AcDbDictionary* groups = nullptr;
    check(db.getGroupDictionary(groups, AcDb::kForWrite), "group dictionary");
    auto* group = new AcDbGroup("notes of the test", true);
    AcDbObjectId groupId;
    check(groups->setAt("QELT_NOTES", group, groupId), "add group");
    // The order of the two members counts: compareDrawings sees a swap as a difference unless it
    // is called with GroupOrder::kAny.
    EXPECT_EQ(group->append(lineId), Acad::eOk);
    EXPECT_EQ(group->append(refId), Acad::eOk);
    group->close();
    groups->close();
}

// Looks up each object of expected by handle in actual and adds a line for every difference found;
// an empty result means none. Objects that only actual has are not reported, so a full comparison
// needs a second call with the arguments swapped.
std::string compareDrawings(const AcDbDatabase& expected, const AcDbDatabase& actual,
                            GroupOrder groupOrder) {
    std::ostringstream diff;
    // The lookup by handle is not const. It is called with false, so a handle that is missing is
    // reported and not created.
    auto& actualDb = const_cast<AcDbDatabase&>(actual);
    cad::DbInternals::forEachObject(expected, [&](AcDbObjectId id) {
        AcDbObject* a = nullptr;
        if (acdbOpenAcDbObject(a, id, AcDb::kForRead) != Acad::eOk) {
            return; // erased
        }
        Closer closeA{a};
        // The tables the database does not model come back from a file as
        // kept groups; a drawing built in memory has none.
        if (const auto* proxy = AcDbProxyObject::cast(a)) {
            // A record of such a table is known by its owner, so the table and the records
            // directly below it are both passed over. Other proxies are compared like any object.
            const auto* owner = AcDbProxyObject::cast(cad::DbInternals::peek(a->ownerId()));
            if (proxy->proxyData().dxfName == "TABLE" ||
                (owner && owner->proxyData().dxfName == "TABLE")) {
                return;
            }
        }
        const std::string h = id.handle().text();
        AcDbObjectId otherId;
        if (actualDb.getAcDbObjectId(otherId, false, id.handle()) != Acad::eOk) {
            diff << h << " (" << a->isA()->name() << ") is missing\n";
            return;
        }
        AcDbObject* b = nullptr;
        if (acdbOpenAcDbObject(b, otherId, AcDb::kForRead) != Acad::eOk) {
            diff << h << " cannot be opened\n";
            return;
        }
        Closer closeB{b};
        // Past this point both objects are of the same class, which is why the casts of b further
        // down are not tested for null.
        if (std::string(a->isA()->name()) != b->isA()->name()) {
            diff << h << " is a " << b->isA()->name() << ", not a " << a->isA()->name() << "\n";
            return;
        }
        // From here a difference no longer ends the comparison, so one object can give several
        // lines.
        if (handleOf(a->ownerId()) != handleOf(b->ownerId())) {
            diff << h << " owner " << handleOf(b->ownerId()) << " != " << handleOf(a->ownerId())
                 << "\n";
        }
        if (handleOf(a->extensionDictionary()) != handleOf(b->extensionDictionary())) {
            diff << h << " extension dictionary differs\n";
        }
        std::string ra;
        std::string rb;
        // The handles are joined in the order the object holds them, so reactors that were merely
        // reordered count as a difference.
        for (AcDbObjectId r : a->persistentReactorIds()) {
            ra += handleOf(r) + " ";
        }
        for (AcDbObjectId r : b->persistentReactorIds()) {
            rb += handleOf(r) + " ";
        }
        if (ra != rb) {
            diff << h << " reactors [" << rb << "] != [" << ra << "]\n";
        }
        std::vector<cad::DxfItem> xa = xdataItems(*a);
        std::vector<cad::DxfItem> xb = xdataItems(*b);
        // Unequal lengths are reported by their count alone; the loop indexes both lists together
        // and needs them equally long.
        if (xa.size() != xb.size()) {
            diff << h << " has " << xb.size() << " xdata items, not " << xa.size() << "\n";
        } else {
            for (std::size_t i = 0; i < xa.size(); ++i) {
                if (xa[i].code != xb[i].code || xa[i].text != xb[i].text ||
                    xa[i].integer != xb[i].integer || xa[i].real[0] != xb[i].real[0]) {
                    diff << h << " xdata item " << i << " (" << xa[i].code << ") differs\n";
                }
            }
        }
        // Containers are compared by their members below; everything else
        // by the groups it files.
        const bool container = AcDbDictionary::cast(a) || AcDbSymbolTable::cast(a);
        // Containers get two empty lists, so the comparison of groups below finds nothing to say
        // about them.
        std::vector<cad::DxfItem> ga = container ? std::vector<cad::DxfItem>() : filedGroups(*a);
        std::vector<cad::DxfItem> gb = container ? std::vector<cad::DxfItem>() : filedGroups(*b);
        if (groupOrder == GroupOrder::kAny && AcDbGroup::cast(a)) {
            // Orders by the text of the handle, so 10 comes before 2F and before 9. That is not
            // numeric order, but both lists are sorted alike and that is enough.
            auto byHandle = [](const cad::DxfItem& x, const cad::DxfItem& y) {
                return x.code == 340 && y.code == 340 && handleOf(x.id) < handleOf(y.id);
            };
            // The groups before the first 340, such as the description, stay in place. The
            // comparator orders only pairs of 340, so nothing else should follow in the sorted
            // part.
            auto firstId = [](std::vector<cad::DxfItem>& items) {
                return std::find_if(items.begin(), items.end(),
                                    [](const cad::DxfItem& i) { return i.code == 340; });
            };
            std::sort(firstId(ga), ga.end(), byHandle);
            std::sort(firstId(gb), gb.end(), byHandle);
        }
        // Starting from the lengths keeps the loop from running past the shorter list. It stops at
        // the first difference, since one group too many or too few would make all that follow
        // differ as well.
        bool same = ga.size() == gb.size();
        for (std::size_t i = 0; same && i < ga.size(); ++i) {
            same = ga[i].code == gb[i].code && ga[i].text == gb[i].text &&
                   ga[i].integer == gb[i].integer && sameReal(ga[i].real[0], gb[i].real[0]) &&
                   sameReal(ga[i].real[1], gb[i].real[1]) &&
                   sameReal(ga[i].real[2], gb[i].real[2]) &&
                   handleOf(ga[i].id) == handleOf(gb[i].id);
            if (!same) {
                diff << h << " (" << a->isA()->name() << ") files " << describeItem(gb[i])
                     << " where " << describeItem(ga[i]) << " was\n";
            }
        }
        if (ga.size() != gb.size()) {
            diff << h << " (" << a->isA()->name() << ") files " << gb.size() << " groups, not "
                 << ga.size() << "\n";
        }
        // The fields are compared directly too: one that dxfOutFields left out would be absent
        // from both lists above and go unnoticed. Here the offset must match exactly, without the
        // tolerance of sameReal.
        if (const auto* na = TestNote::cast(a)) {
            const auto* nb = TestNote::cast(b);
            if (na->kind != nb->kind || na->text != nb->text || na->offset != nb->offset ||
                handleOf(na->target) != handleOf(nb->target)) {
                diff << h << " TestNote fields differ: \"" << nb->text << "\" " << nb->kind << " "
                     << nb->offset << " " << handleOf(nb->target) << "\n";
            }
        }
        // Containers: every member of the expected one is in the actual one,
        // in the same order (another writer may add members of its own).
        auto contains = [](const std::vector<AcDbObjectId>& want,
                           const std::vector<AcDbObjectId>& have) {
            // Both lists are walked once, skipping extra members of have: A, C is found in A, B,
            // C, but C, A is not, as at never goes back. It is not moved past a hit either, so a
            // handle listed twice in want is satisfied by one in have.
            std::size_t at = 0;
            for (AcDbObjectId w : want) {
                while (at < have.size() && handleOf(have[at]) != handleOf(w)) {
                    ++at;
                }
                if (at == have.size()) {
                    return false;
                }
            }
            return true;
        };
        if (const auto* da = AcDbDictionary::cast(a)) {
            const auto* db = AcDbDictionary::cast(b);
            // The iterator belongs to the caller, hence the unique_ptr. Entries are looked up by
            // name and must lead to the same handle; their order plays no part.
            std::unique_ptr<AcDbDictionaryIterator> it(da->newIterator());
            for (; !it->done(); it->next()) {
                AcDbObjectId other;
                if (db->getAt(it->name(), other) != Acad::eOk ||
                    handleOf(other) != handleOf(it->objectId())) {
                    diff << h << " lacks the entry \"" << it->name() << "\"\n";
                }
            }
        }
        if (const auto* ta = AcDbSymbolTable::cast(a)) {
            const auto* tb = AcDbSymbolTable::cast(b);
            if (!contains(ta->recordIds(), tb->recordIds())) {
                diff << h << " lacks records\n";
            }
        }
        if (const auto* sa = AcDbSymbolTableRecord::cast(a)) {
            const auto* sb = AcDbSymbolTableRecord::cast(b);
            // The table comparison above sees only handles, so a record that came back under
            // another name is caught here.
            if (sa->nameRef() != sb->nameRef()) {
                diff << h << " record name \"" << sb->nameRef() << "\" != \"" << sa->nameRef()
                     << "\"\n";
            }
        }
        if (const auto* ba = AcDbBlockTableRecord::cast(a)) {
            const auto* bb = AcDbBlockTableRecord::cast(b);
            // Entities must keep their order within the block, with others allowed between them.
            if (!contains(ba->entityIds(), bb->entityIds())) {
                diff << h << " lacks entities\n";
            }
        }
    });
    return diff.str();
}

// Runs a script with the system's Python and returns what it printed, errors included. The
// directory lives until the return, so the script is there while it runs. args goes to the shell
// as it is, so the caller has to quote it. status is 0 only for a clean exit; otherwise it is the
// wait status, in which exit code 1 appears as 256 on Linux, or -1 if no process could be started.
std::string runPython(const std::string& script, const std::string& args, int& status) {
    testing_support::TempDir dir("dxf-python");
    testing_support::writeFile(dir / "script.py", script);
    std::string command = "/usr/bin/python3 " + (dir / "script.py").string() + " " + args + " 2>&1";
    std::string output;
    status = -1;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return output;
    }
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    // Reads until the script closes its output. Closing the pipe earlier could end a script that
    // is still printing and spoil its status.
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        output.append(buf.data(), n);
    }
    status = pclose(pipe);
    return output;
}

// Tries the import in a real interpreter, so a missing module and a missing Python both give
// false. Each call starts a new process.
bool haveEzdxf() {
    int status = -1;
    runPython("import ezdxf\n", "", status);
    return status == 0;
}

} // namespace dxf_test
