// The backend the host installs: the chosen backend (text or Qt), wrapped so
// that the editor knows while a dialog, message box or file dialog is up
// (CMDACTIVE bit 8).
#pragma once

#include "platform/ui/Backend.h"

#include <memory>

namespace cad::ed {
class Editor;
}

namespace cad::app {

class DialogBackend : public ui::Backend {
public:
    DialogBackend(std::unique_ptr<ui::Backend> inner, ed::Editor& editor);

    ui::Backend& inner() { return *m_inner; }

    std::string_view name() const override { return m_inner->name(); }
    ui::FontMetrics fontMetrics(const ui::Font& font) override;
    int textWidth(const ui::Font& font, std::string_view text) override;
    int systemMetric(ui::SystemMetric metric) override;
    ui::Color systemColor(ui::SystemColor color) override;
    int runModal(ui::Dialog& dialog, ui::Window* owner) override;
    bool showWindow(ui::Window& window, ui::Window* owner) override;
    void destroyWindow(ui::Window& window) override;
    int messageBox(ui::Window* owner, const ui::MessageBoxRequest& request) override;
    ui::FileDialogResult openFile(ui::Window* owner, const ui::FileDialogRequest& request) override;
    ui::HelpResult showHelp(ui::Window* owner, const std::filesystem::path& file,
                            ui::HelpCommand command) override;
    void setWaitCursor(bool shown) override;

private:
    std::unique_ptr<ui::Backend> m_inner;
    ed::Editor& m_editor;
};

} // namespace cad::app
