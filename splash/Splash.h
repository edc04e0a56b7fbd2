// The exports of the splash library, which plug-ins load as "qeltdll.dll" and
// look up by these undecorated names, and the library's state for tests.
//
// One loaded copy serves every plug-in of the process: the list of program
// names, the count of programs still starting and the splash window are
// shared. The library copies the names it is given.
#pragma once

#include <string>
#include <vector>

namespace ui {
class Window;
}

extern "C" {
/// Announces a program: shows the splash window over `owner` (the host's
/// main window) when it is the first one pending, counts it as pending,
/// lists its name (again, if it is listed already) and repaints at once.
void AddProgram(const char* name, ui::Window* owner);
/// A program's start-up is over: one pending program fewer; the window
/// closes when none is left. Names that are not listed are ignored; the
/// name stays listed.
void InitDone(const char* name);
/// Removes the first listing of the name; nothing is repainted. Names that
/// are not listed are ignored.
void DeleteProgram(const char* name);
}

/// The types plug-ins cast the looked-up exports to.
using AddProgramFunction = void (*)(const char* name, ui::Window* owner);
using InitDoneFunction = void (*)(const char* name);
using DeleteProgramFunction = void (*)(const char* name);

namespace qeltdll {

/// The listed names, in the order announced.
const std::vector<std::string>& programNames();
/// AddProgram calls not yet matched by InitDone.
int pendingCount();
/// The splash window while it exists, else null.
const ui::Window* splashWindow();

} // namespace qeltdll
