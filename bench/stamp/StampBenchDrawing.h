// The drawing the stamp benchmarks work on: an editor with the built-in
// commands, the stamp classes and the engine's two reactors, a complete
// stamp dictionary, stamps of a kind, and plain lines.
#pragma once

#include "bench/Checked.h"

#include "stamp/model/DbStampReactor.h"
#include "stamp/model/EditorStampReactor.h"
#include "stamp/model/StampAttachment.h"
#include "stamp/model/StampClasses.h"
#include "stamp/model/StampDictionary.h"
#include "stamp/model/StampFlags.h"
#include "stamp/model/StampText.h"
#include "stamp/model/UpdateEngine.h"
#include "stamp/model/VistagObj.h"

#include "platform/cad/commands/BuiltinCommands.h"
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/ed/AcEditorReactor.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/HostCommands.h"
#include "platform/cad/ed/InputSource.h"

#include <memory>
#include <string>
#include <vector>

namespace stamp_bench {

// Sets up one editor and its drawing, fills model space on request and plays command scripts into
// it. The constructor prepares the host commands, the stamp classes and the dictionary, so the
// fill methods and run() can be used straight away. The engine's state lives outside this object
// and is reset here, so a benchmark does not start from what the one before it left.
// attachReactors() may be called between runs to compare the same drawing with and without the
// engine.
class BenchDrawing {
public:
    BenchDrawing() {
        editor.setOutput([](std::string_view) {});
        cad::ed::registerHostCommands();
        cad::commands::registerBuiltinCommands();
        vistag::registerStampClasses();
        vistag::resetEngineState(0);
        vistag::CheckDictionary(vistag::CreateIfMissing::Yes);
    }
    // The reactors are members, registered by address. Detaching them here takes them off while
    // they and the editor still exist.
    ~BenchDrawing() { attachReactors(false); }

    void attachReactors(bool on) {
        // A repeated call does nothing, so a reactor is not registered twice and the destructor
        // can call this whatever the state.
        if (on == m_attached)
            return;
        vistag::BusyScope busy;
        if (on) {
            acedEditor->addReactor(&m_editorReactor);
            editor.database()->addReactor(&m_dbReactor);
        } else {
            acedEditor->removeReactor(&m_editorReactor);
            editor.database()->removeReactor(&m_dbReactor);
        }
        m_attached = on;
    }

    /// `count` stamps of the kind in a row at y = -10 and below.
    std::vector<AcDbObjectId> addStamps(int count, int kind) {
        vistag::BusyScope busy;
        std::vector<AcDbObjectId> ids;
        AcDbDatabase* db = editor.database();
        for (int i = 0; i < count; ++i) {
            // Stamp 0 stands at y = -10 and stamp 99 at y = -208, below the windows from -1,-1
            // that the MOVE and COPY scripts select with, so those commands pick up lines only.
            auto* text =
                new AcDbText(AcGePoint3d(0, -10.0 - 2.0 * i, 0), "", db->textstyle(), 1.0, 0.0);
            AcDbObjectId id;
            {
                // The inner block closes the block table record as soon as the text is appended.
                // The text itself stays open for the steps below.
                AcDbObjectPointer<AcDbBlockTableRecord> space(db->modelSpaceId(), AcDb::kForWrite);
                bench::checked(space->appendAcDbEntity(id, text), "append a stamp text");
            }
            bench::checked(text->createExtensionDictionary(), "create the extension dictionary");
            auto stamp = std::make_unique<VistagObj>();
            stamp->setStampKind(kind);
            stamp->setPrefix("PLOT TIME: ");
            stamp->setDateFormat(4);
            stamp->setDateSep("/");
            stamp->setTimeFormat(0);
            stamp->setTextId(id);
            vistag::StoreStampObject(stamp.get(), text->extensionDictionary());
            vistag::AddAttachment(text, text->extensionDictionary());
            // The dictionary holds the stamp by now, so the pointer gives up ownership and the
            // object is closed, not deleted.
            stamp.release()->close();
            text->close();
            vistag::RegisterStamp(id);
            ids.push_back(id);
        }
        return ids;
    }

    /// `count` short lines in rows above the origin.
    void addLines(int count) {
        AcDbDatabase* db = editor.database();
        AcDbObjectPointer<AcDbBlockTableRecord> space(db->modelSpaceId(), AcDb::kForWrite);
        for (int i = 0; i < count; ++i) {
            const double x = (i % 1000) * 2.0, y = (i / 1000) * 2.0;
            auto* line = new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 1, y + 1, 0));
            bench::checked(space->appendAcDbEntity(line), "append a line");
            line->close();
        }
    }

    void run(const std::string& script) {
        editor.input().appendSource(std::make_unique<cad::ed::TextSource>(
            script, cad::ed::SourceKind::Script, cad::ed::Echo::None));
        editor.run();
    }

    cad::ed::Editor editor;

private:
    EditorStampReactor m_editorReactor;
    DbStampReactor m_dbReactor;
    bool m_attached = false;
};

} // namespace stamp_bench
