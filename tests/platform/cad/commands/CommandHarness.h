// An editor for the command tests: the host's and the built-in commands
// registered, the command line captured, dialogs through the text backend
// reading their DLG lines from the same input, and a reactor that records
// the editor and database notifications in the order they arrive.
#pragma once

#include "platform/cad/commands/BuiltinCommands.h"
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbIdMapping.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbReactors.h"
#include "platform/cad/ed/AcEditorReactor.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/HostCommands.h"
#include "platform/cad/ed/InputSource.h"
#include "platform/cad/rx/AcRxClass.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Resources.h"
#include "platform/ui/text/LineSource.h"
#include "platform/ui/text/TextBackend.h"

#include "tests/support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace commands_test {

/// Records "name" or "name:detail" per notification.
class Recorder : public AcEditorReactor, public AcDbDatabaseReactor {
public:
    std::vector<std::string> events;
    /// When set, the previous selection set's size is noted at commandEnded.
    std::function<std::string()> atCommandEnded;
    /// When set, appended to every object notification (CMDNAMES, say).
    std::function<std::string()> objectSuffix;

    void commandWillStart(const char* name) override { add("commandWillStart:", name); }
    void commandEnded(const char* name) override {
        add("commandEnded:", name);
        if (atCommandEnded)
            events.push_back(atCommandEnded());
    }
    void commandCancelled(const char* name) override { add("commandCancelled:", name); }
    void commandFailed(const char* name) override { add("commandFailed:", name); }
    void beginSave(AcDbDatabase*, const char*) override { add("beginSave"); }
    void saveComplete(AcDbDatabase*, const char*) override { add("saveComplete"); }
    void abortSave(AcDbDatabase*) override { add("abortSave"); }
    void beginDwgOpen(char*) override { add("beginDwgOpen"); }
    void endDwgOpen(const char*) override { add("endDwgOpen"); }
    void beginClose() override { add("beginClose"); }
    void beginDxfOut(AcDbDatabase*) override { add("beginDxfOut"); }
    void dxfOutComplete(AcDbDatabase*) override { add("dxfOutComplete"); }
    void beginDxfIn(AcDbDatabase*) override { add("beginDxfIn"); }
    void dxfInComplete(AcDbDatabase*) override { add("dxfInComplete"); }
    void abortDxfIn(AcDbDatabase*) override { add("abortDxfIn"); }
    void beginInsert(AcDbDatabase*, const char* name, AcDbDatabase*) override {
        add("beginInsert:", name);
    }
    void beginInsert(AcDbDatabase*, const AcGeMatrix3d&, AcDbDatabase*) override {
        add("beginInsert:xform");
    }
    void endInsert(AcDbDatabase*) override { add("endInsert"); }
    void beginWblock(AcDbDatabase*, AcDbDatabase*) override { add("beginWblock"); }
    void endWblock(AcDbDatabase*) override { add("endWblock"); }
    void beginDeepClone(AcDbDatabase*, AcDbIdMapping& map) override {
        add("beginDeepClone:", std::to_string(map.deepCloneContext()));
    }
    void beginDeepCloneXlation(AcDbIdMapping& map, Acad::ErrorStatus*) override {
        add("beginDeepCloneXlation:", std::to_string(map.deepCloneContext()));
    }
    void endDeepClone(AcDbIdMapping& map) override {
        add("endDeepClone:", std::to_string(map.deepCloneContext()));
    }
    void abortDeepClone(AcDbIdMapping&) override { add("abortDeepClone"); }

    void objectAppended(const AcDbDatabase*, const AcDbObject* obj) override {
        addObject("objectAppended:", obj);
    }
    void objectModified(const AcDbDatabase*, const AcDbObject* obj) override {
        addObject("objectModified:", obj);
    }
    void objectErased(const AcDbDatabase*, const AcDbObject* obj, Adesk::Boolean erased) override {
        addObject(erased ? "objectErased:" : "objectUnerased:", obj);
    }
    void objectUnAppended(const AcDbDatabase*, const AcDbObject* obj) override {
        addObject("objectUnAppended:", obj);
    }
    void objectReAppended(const AcDbDatabase*, const AcDbObject* obj) override {
        addObject("objectReAppended:", obj);
    }

    /// The events whose text starts with one of the prefixes, in order.
    std::vector<std::string> only(std::initializer_list<std::string_view> prefixes) const {
        std::vector<std::string> kept;
        for (const std::string& e : events)
            for (std::string_view p : prefixes)
                if (e.rfind(p, 0) == 0) {
                    kept.push_back(e);
                    break;
                }
        return kept;
    }

private:
    void addObject(std::string_view what, const AcDbObject* obj) {
        add(what, std::string(obj->isA()->name()) + (objectSuffix ? objectSuffix() : ""));
    }
    void add(std::string_view what, std::string_view detail = {}) {
        events.push_back(std::string(what) + std::string(detail));
    }
};

class CommandHarness {
public:
    CommandHarness()
        : m_lines([this] { return editor.input().nextLine(); }),
          m_backend(std::make_unique<ui::text::TextBackend>(
              m_lines, [this](std::string_view text) { output += text; })) {
        editor.setOutput([this](std::string_view text) { output += text; });
        ui::Resources::global().addFolder(testing_support::sourceDir() / "resources");
        cad::ed::registerHostCommands();
        cad::commands::registerBuiltinCommands();
        editor.reactors().addReactor(&recorder);
        watch();
    }
    ~CommandHarness() {
        editor.reactors().removeReactor(&recorder);
        if (m_watched == editor.database())
            editor.database()->removeReactor(&recorder);
    }

    /// Runs the script as a script file runs (CMDACTIVE has the script bit)
    /// and returns what the command line showed meanwhile.
    std::string run(const std::string& script,
                    cad::ed::SourceKind kind = cad::ed::SourceKind::Script) {
        output.clear();
        recorder.events.clear();
        editor.input().appendSource(
            std::make_unique<cad::ed::TextSource>(script, kind, cad::ed::Echo::Answers));
        editor.run();
        watch();
        return output;
    }

    AcDbDatabase& db() { return *editor.database(); }

    /// The entities of model space that are not erased, in drawing order.
    std::vector<AcDbObjectId> modelSpace() {
        AcDbObjectPointer<AcDbBlockTableRecord> space(db().modelSpaceId(), AcDb::kForRead);
        std::vector<AcDbObjectId> ids;
        for (AcDbObjectId id : space->entityIds())
            if (!id.isErased())
                ids.push_back(id);
        return ids;
    }

    cad::ed::Editor editor;
    std::string output;
    Recorder recorder;

private:
    // The recorder follows the current drawing (OPEN and NEW replace it).
    void watch() {
        if (m_watched == editor.database())
            return;
        editor.database()->addReactor(&recorder);
        m_watched = editor.database();
    }

    ui::text::FunctionLineSource m_lines;
    ui::ScopedBackend m_backend;
    AcDbDatabase* m_watched = nullptr;
};

} // namespace commands_test
