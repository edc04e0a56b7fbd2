// The sample drawing, the drawing comparison and the ezdxf runner of the
// DXF tests.
#include "tests/platform/cad/dxf/DxfTestSupport.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbGroup.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbRegAppTable.h"
#include "platform/cad/db/AcDbSymbolTable.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/FiledItem.h"
#include "platform/cad/rx/AcRxClass.h"
#include "tests/platform/cad/dxf/TestNote.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

namespace dxf_test {

namespace {

void check(Acad::ErrorStatus es, const char* what) {
    ASSERT_EQ(es, Acad::eOk) << what;
}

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

std::vector<cad::DxfItem> xdataItems(const AcDbObject& obj) {
    std::vector<cad::DxfItem> items;
    resbuf* chain = obj.xData();
    for (resbuf* rb = chain; rb; rb = rb->rbnext) {
        items.push_back(cad::dxfItemFromResbuf(*rb));
    }
    acutRelRb(chain);
    return items;
}

struct Closer {
    AcDbObject* obj;
    ~Closer() { obj->close(); }
};

std::string handleOf(AcDbObjectId id) {
    return id.isNull() ? "0" : id.handle().text();
}

} // namespace

void buildSampleDrawing(AcDbDatabase& db) {
    AcDbObjectId layerId;
    {
        AcDbRegAppTable* apps = nullptr;
        check(db.getRegAppTable(apps, AcDb::kForWrite), "regapp table");
        auto* app = new AcDbRegAppTableRecord();
        app->setName("QELT_PRG");
        check(apps->add(app), "add regapp");
        app->close();
        apps->close();
    }
    {
        AcDbLayerTable* layers = nullptr;
        check(db.getLayerTable(layers, AcDb::kForWrite), "layer table");
        auto* layer = new AcDbLayerTableRecord();
        layer->setName("Ø-Layer");
        layer->setColorIndex(3);
        check(layers->add(layerId, layer), "add layer");
        layer->close();
        layers->close();
    }
    {
        AcDbTextStyleTable* styles = nullptr;
        check(db.getTextStyleTable(styles, AcDb::kForWrite), "style table");
        auto* style = new AcDbTextStyleTableRecord();
        style->setName("NOTES");
        check(styles->add(style), "add style");
        style->close();
        styles->close();
    }
    AcDbDictionary* nod = nullptr;
    check(db.getNamedObjectsDictionary(nod, AcDb::kForWrite), "named objects");
    auto* dict = new AcDbDictionary();
    AcDbObjectId dictId;
    check(nod->setAt("QELT_TEST_DICT", dict, dictId), "add dictionary");
    nod->close();
    AcDbObjectId first = addNote(*dict, "Note1", 4, "Ø°± 中 \"quoted\"", 0.25, layerId);
    addNote(*dict, "*", 2, "", 1.0 / 3.0, AcDbObjectId::kNull);
    addNote(*dict, "*", 5, "  blanks kept  ", -1e-7, first);
    dict->close();

    TestNote* note = nullptr;
    check(acdbOpenObject(note, first, AcDb::kForWrite), "open note");
    resbuf* xdata = acutBuildList(1001, "QELT_PRG", 1000, "Ø first", 1002, "{", 1070, 7, 1040, 2.5,
                                  1071, 70000L, 1002, "}", 0);
    check(note->setXData(xdata), "xdata");
    acutRelRb(xdata);
    check(note->createExtensionDictionary(), "xdict");
    AcDbObjectId xdictId = note->extensionDictionary();
    note->close();
    AcDbDictionary* xdict = nullptr;
    check(acdbOpenObject(xdict, xdictId, AcDb::kForWrite), "open xdict");
    AcDbObjectId child = addNote(*xdict, "Child", 1, "child", 12.5, first);
    xdict->close();
    check(acdbOpenObject(note, first, AcDb::kForWrite), "open note again");
    note->addPersistentReactor(child);
    note->close();

    AcDbDictionary* groups = nullptr;
    check(db.getGroupDictionary(groups, AcDb::kForWrite), "group dictionary");
    auto* group = new AcDbGroup("notes of the test", true);
    AcDbObjectId groupId;
    check(groups->setAt("QELT_NOTES", group, groupId), "add group");
    group->close();
    groups->close();
}

std::string compareDrawings(const AcDbDatabase& expected, const AcDbDatabase& actual) {
    std::ostringstream diff;
    auto& actualDb = const_cast<AcDbDatabase&>(actual);
    cad::DbInternals::forEachObject(expected, [&](AcDbObjectId id) {
        AcDbObject* a = nullptr;
        if (acdbOpenAcDbObject(a, id, AcDb::kForRead) != Acad::eOk) {
            return; // erased
        }
        Closer closeA{a};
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
        if (std::string(a->isA()->name()) != b->isA()->name()) {
            diff << h << " is a " << b->isA()->name() << ", not a " << a->isA()->name() << "\n";
            return;
        }
        if (handleOf(a->ownerId()) != handleOf(b->ownerId())) {
            diff << h << " owner " << handleOf(b->ownerId()) << " != " << handleOf(a->ownerId())
                 << "\n";
        }
        if (handleOf(a->extensionDictionary()) != handleOf(b->extensionDictionary())) {
            diff << h << " extension dictionary differs\n";
        }
        std::string ra;
        std::string rb;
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
            if (sa->nameRef() != sb->nameRef()) {
                diff << h << " record name \"" << sb->nameRef() << "\" != \"" << sa->nameRef()
                     << "\"\n";
            }
        }
        if (const auto* ba = AcDbBlockTableRecord::cast(a)) {
            const auto* bb = AcDbBlockTableRecord::cast(b);
            if (!contains(ba->entityIds(), bb->entityIds())) {
                diff << h << " lacks entities\n";
            }
        }
    });
    return diff.str();
}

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
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        output.append(buf.data(), n);
    }
    status = pclose(pipe);
    return output;
}

bool haveEzdxf() {
    int status = -1;
    runPython("import ezdxf\n", "", status);
    return status == 0;
}

} // namespace dxf_test
