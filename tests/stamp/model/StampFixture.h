// A host for the stamp tests: an editor with its command line captured and
// a drawing current, the stamp classes registered and the two reactors of
// the update engine added the way the plug-in's entry adds them, and
// helpers that make stamp texts as the create command does.
#pragma once

#include "stamp/model/DateFormats.h"
#include "stamp/model/DbStampReactor.h"
#include "stamp/model/EditorStampReactor.h"
#include "stamp/model/StampAttachment.h"
#include "stamp/model/StampClasses.h"
#include "stamp/model/StampDictionary.h"
#include "stamp/model/StampFlags.h"
#include "stamp/model/StampText.h"
#include "stamp/model/UpdateEngine.h"
#include "stamp/model/VistagAttach.h"
#include "stamp/model/VistagDict.h"
#include "stamp/model/VistagObj.h"
#include "stamp/model/VistagObjId.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/ed/AcEditorReactor.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/HostCommands.h"
#include "platform/cad/ed/InputSource.h"
#include "platform/cad/rx/AcRxClass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace stamp_test {

/// What a new stamp shows and how; the fields of the create command's
/// option record that the model stores.
struct StampOptions {
    int kind = vistag::kDwgName;
    std::string prefix;
    std::string suffix;
    int includePath = 0;
    int includeExt = 1;
    int userType = 0;
    std::string envVar;
    int dateFormat = 0;
    std::string dateSep;
    int timeFormat = 0;
};

class StampHost : public ::testing::Test {
protected:
    StampHost() {
        editor.setOutput([this](std::string_view text) { output += text; });
        cad::ed::registerHostCommands();
        vistag::registerStampClasses();
        vistag::resetEngineState(0);
        {
            vistag::BusyScope busy;
            acedEditor->addReactor(&editorReactor);
        }
        {
            vistag::BusyScope busy;
            db()->addReactor(&dbReactor);
        }
    }
    ~StampHost() override {
        if (db() != nullptr)
            db()->removeReactor(&dbReactor);
        acedEditor->removeReactor(&editorReactor);
    }

    AcDbDatabase* db() const { return editor.database(); }

    /// Runs a script through the editor's command loop.
    std::string run(const std::string& script,
                    cad::ed::SourceKind kind = cad::ed::SourceKind::Script) {
        output.clear();
        editor.input().appendSource(
            std::make_unique<cad::ed::TextSource>(script, kind, cad::ed::Echo::Answers));
        editor.run();
        return output;
    }

    /// A stamp text at `at` (left and baseline justified unless told), made
    /// as the create command makes one: the dictionary checked (created
    /// when missing), the text appended, its VistagObj and VistagAttach
    /// stored, the stamp registered and its string composed.
    AcDbObjectId makeStamp(const StampOptions& options, AcGePoint3d at = AcGePoint3d(0, 0, 0),
                           AcDb::TextHorzMode horizontal = AcDb::kTextLeft,
                           AcDbObjectId block = AcDbObjectId()) {
        vistag::BusyScope busy;
        vistag::CheckDictionary(vistag::CreateIfMissing::Yes);
        auto* text = new AcDbText(at, "", db()->textstyle(), 1.0, 0.0);
        if (horizontal != AcDb::kTextLeft) {
            text->setHorizontalMode(horizontal);
            text->setAlignmentPoint(at);
        }
        AcDbObjectId textId;
        {
            AcDbObjectPointer<AcDbBlockTableRecord> space(
                block.isNull() ? db()->modelSpaceId() : block, AcDb::kForWrite);
            EXPECT_EQ(space->appendAcDbEntity(textId, text), Acad::eOk);
        }
        EXPECT_EQ(text->createExtensionDictionary(), Acad::eOk);
        auto stamp = std::make_unique<VistagObj>();
        stamp->setStampKind(options.kind);
        stamp->setPrefix(options.prefix);
        stamp->setSuffix(options.suffix);
        stamp->setIncludePath(options.includePath);
        stamp->setIncludeExt(options.includeExt);
        stamp->setUserType(options.userType);
        stamp->setEnvVar(options.envVar);
        stamp->setDateFormat(options.dateFormat);
        stamp->setDateSep(options.dateSep);
        stamp->setTimeFormat(options.timeFormat);
        stamp->setTextId(textId);
        EXPECT_TRUE(vistag::StoreStampObject(stamp.get(), text->extensionDictionary()));
        EXPECT_TRUE(vistag::AddAttachment(text, text->extensionDictionary()));
        vistag::RefreshStamp(text, stamp.get());
        stamp.release()->close();
        text->close();
        EXPECT_TRUE(vistag::RegisterStamp(textId));
        return textId;
    }

    /// Links slave to master with the gap, as the attaching commands do.
    void attach(AcDbObjectId master, AcDbObjectId slave, double gap) {
        AcDbObjectId masterAttach;
        {
            AcDbObjectPointer<AcDbText> m(master, AcDb::kForRead);
            masterAttach = vistag::FindAttachmentId(m.object());
            AcDbObjectPointer<VistagAttach> a(vistag::FindAttachment(m.object()));
            a->setAttachTo(slave);
            a->setOffset(gap);
        }
        AcDbObjectPointer<AcDbText> s(slave, AcDb::kForRead);
        AcDbObjectPointer<VistagAttach> a(vistag::FindAttachment(s.object()));
        a->setMReactorId(masterAttach);
    }

    std::string textOf(AcDbObjectId id) {
        AcDbObjectPointer<AcDbText> text(id, AcDb::kForRead);
        return text ? text->textStringConst() : "<no text>";
    }

    AcGePoint3d positionOf(AcDbObjectId id) {
        AcDbObjectPointer<AcDbText> text(id, AcDb::kForRead);
        return text ? text->position() : AcGePoint3d(-999, -999, -999);
    }

    std::string namedText(const char* name) {
        std::string value = "<unread>";
        vistag::GetVistagDictVal(name, value);
        return value;
    }

    std::time_t namedTime(const char* name) {
        std::time_t value = -1;
        vistag::GetVistagDictVal(name, value);
        return value;
    }

    /// Lets the next database event pass the once-a-second throttle.
    void openThrottle() { vistag::engineState().lastEventTime = 0; }

    cad::ed::Editor editor;
    std::string output;
    EditorStampReactor editorReactor;
    DbStampReactor dbReactor;
};

} // namespace stamp_test
