// An editor for a test: its command line captured in a string, the host's
// own commands registered, and scripts run through the real command loop.
#pragma once

#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/HostCommands.h"
#include "platform/cad/ed/InputSource.h"

#include <memory>
#include <string>

namespace testing_support {

class EditorHarness {
public:
    EditorHarness() {
        editor.setOutput([this](std::string_view text) { output += text; });
        cad::ed::registerHostCommands();
    }

    /// Runs the script as a script file would run (CMDACTIVE has the script
    /// bit) and returns what the command line showed meanwhile.
    std::string run(const std::string& script,
                    cad::ed::SourceKind kind = cad::ed::SourceKind::Script) {
        output.clear();
        editor.input().appendSource(
            std::make_unique<cad::ed::TextSource>(script, kind, cad::ed::Echo::Answers));
        editor.run();
        return output;
    }

    // Declared first so it outlives the editor, whose teardown may still
    // write (applications unloading).
    std::string output;
    cad::ed::Editor editor;
};

} // namespace testing_support
