// Which dialog backend a program runs with: real windows through Qt when a
// display exists and the program was not told "--ui text", else the text
// backend. The Qt backend is loaded at run time from beside libui.so, so a
// program links no Qt and still runs (with the text backend) on a build or
// a machine without it.
//
//   ui::BackendChoice choice = ui::chooseBackend(argc, argv, [&] {
//       return std::make_unique<ui::text::TextBackend>(input, output);
//   });
//   if (!choice.note.empty()) std::cerr << choice.note << "\n";
//   ui::ScopedBackend backend(std::move(choice.backend));
#pragma once

#include "platform/ui/Backend.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

enum class BackendKind { Text, Qt };

/// What "--ui text", "--ui qt", "--ui=text" or "--ui=qt" on the command line
/// asks for (the last one given counts); nothing when none is given or the
/// value is neither.
std::optional<BackendKind> requestedBackend(int argc, const char* const* argv);

/// Whether real windows can be shown: DISPLAY, WAYLAND_DISPLAY or
/// QT_QPA_PLATFORM is set and not empty.
bool displayAvailable();

/// Text when the command line says so or no display is available, else Qt.
/// A platform that shows nobody anything (QT_QPA_PLATFORM "offscreen" or
/// "minimal", without DISPLAY or WAYLAND_DISPLAY) gives Qt only with
/// "--ui qt": tests run every program with it, and their dialogs must take
/// DLG lines, not wait for clicks.
BackendKind preferredBackend(int argc, const char* const* argv);

struct BackendChoice {
    std::unique_ptr<Backend> backend;
    BackendKind kind = BackendKind::Text;
    /// Why the text backend runs although Qt was wanted ("" otherwise):
    /// no display, no Qt backend in this build, or Qt could not start.
    std::string note;
};

/// Makes the backend preferredBackend names. For Qt it loads the Qt backend
/// library and checks first, in a child process, that Qt reaches its
/// display (Qt ends a process that cannot); when that fails the text
/// backend from `makeTextBackend` is used and `note` says why.
BackendChoice chooseBackend(int argc, const char* const* argv,
                            const std::function<std::unique_ptr<Backend>()>& makeTextBackend);

/// Whether the Qt backend library was loaded by chooseBackend.
bool qtBackendLoaded();

/// Runs pending window events (paints, timers, input of modeless windows)
/// for at most `maxTime`; nothing when the Qt backend is not loaded.
void processEvents(std::chrono::milliseconds maxTime = std::chrono::milliseconds{0});

/// Runs window events and answers whether Escape was pressed in one of the
/// program's windows since the last call; false when the Qt backend is not
/// loaded.
bool escapePressed();

/// Waits until `fd` can be read (or is at its end or broken), running
/// window events meanwhile, so a program that reads commands keeps its
/// windows alive. False when polling fails.
bool waitForInput(int fd);

} // namespace ui
