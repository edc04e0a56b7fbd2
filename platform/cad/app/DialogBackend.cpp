// Forwarding to the chosen backend, with the editor's dialog bit set while a
// modal window is up.
#include "platform/cad/app/DialogBackend.h"

#include "platform/cad/ed/Editor.h"

namespace cad::app {

namespace {
// Passes user interface calls on to the wrapped backend and marks the editor while a blocking
// dialog is up. The scope object sets the editor's flag when built and clears it when destroyed,
// so the flag is also cleared when the inner call throws. It cannot be copied, because the copy's
// destructor would clear the flag early. runModal, messageBox and openFile use it; the other calls
// go straight through.
class DialogScope {
public:
    explicit DialogScope(ed::Editor& editor) : m_editor(editor) { m_editor.setDialogActive(true); }
    ~DialogScope() { m_editor.setDialogActive(false); }
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

private:
    ed::Editor& m_editor;
};
} // namespace

// Takes ownership of the inner backend, which must not be null; the editor is only referenced and
// must outlive this object.
DialogBackend::DialogBackend(std::unique_ptr<ui::Backend> inner, ed::Editor& editor)
    : m_inner(std::move(inner)), m_editor(editor) {}

ui::FontMetrics DialogBackend::fontMetrics(const ui::Font& font) {
    return m_inner->fontMetrics(font);
}

int DialogBackend::textWidth(const ui::Font& font, std::string_view text) {
    return m_inner->textWidth(font, text);
}

int DialogBackend::systemMetric(ui::SystemMetric metric) {
    return m_inner->systemMetric(metric);
}

ui::Color DialogBackend::systemColor(ui::SystemColor color) {
    return m_inner->systemColor(color);
}

int DialogBackend::runModal(ui::Dialog& dialog, ui::Window* owner) {
    // The scope needs a name: an unnamed temporary would be destroyed at the end of this line,
    // before the dialog runs.
    DialogScope scope(m_editor);
    return m_inner->runModal(dialog, owner);
}

// No scope here, since it would end when this call returns and not when the window closes.
bool DialogBackend::showWindow(ui::Window& window, ui::Window* owner) {
    return m_inner->showWindow(window, owner);
}

void DialogBackend::destroyWindow(ui::Window& window) {
    m_inner->destroyWindow(window);
}

int DialogBackend::messageBox(ui::Window* owner, const ui::MessageBoxRequest& request) {
    DialogScope scope(m_editor);
    return m_inner->messageBox(owner, request);
}

ui::FileDialogResult DialogBackend::openFile(ui::Window* owner,
                                             const ui::FileDialogRequest& request) {
    DialogScope scope(m_editor);
    return m_inner->openFile(owner, request);
}

ui::HelpResult DialogBackend::showHelp(ui::Window* owner, const std::filesystem::path& file,
                                       ui::HelpCommand command) {
    return m_inner->showHelp(owner, file, command);
}

void DialogBackend::setWaitCursor(bool shown) {
    m_inner->setWaitCursor(shown);
}

} // namespace cad::app
