// Driving dialogs from tests: a text backend installed for the test's scope,
// a queue of action lines and test steps, and everything it showed, painted
// and answered.
//
//   ui::text::Automation ui;
//   ui.queue("DLG SET 1001 Plot");
//   ui.step([&] { EXPECT_EQ(ui.dialog()->control<ui::Edit>(1001).text(), "Plot"); });
//   ui.queue("DLG CLICK 1");
//   EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
//
// Steps run when the modal loop asks for its next line, in queue order
// with the lines.
#pragma once

#include "platform/ui/Backend.h"
#include "platform/ui/text/TextBackend.h"

#include <deque>
#include <functional>
#include <string>
#include <variant>

namespace ui::text {

class Automation {
public:
    /// Installs a text backend reading from this object's queue; the
    /// previous backend comes back when the object goes.
    Automation();
    ~Automation();
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

    /// Queues a line ("DLG CLICK 1").
    void queue(std::string line);
    /// Queues code to run in the modal loop at this point of the queue.
    void step(std::function<void()> code);
    /// Lines and steps not yet consumed.
    std::size_t pending() const { return m_source.pending(); }

    TextBackend& backend() { return *m_backend; }
    /// The innermost open modal dialog, or null.
    Dialog* dialog() const { return m_backend->topDialog(); }
    /// Everything the backend printed, and the same with the record cleared.
    const std::string& transcript() const { return m_transcript; }
    std::string takeTranscript();
    const std::vector<PaintRecord>& paints() const { return m_backend->paints(); }
    /// The paints of one control (0: the window's own client area) of the
    /// window with the caption, in order.
    std::vector<const PaintRecord*> paintsOf(const std::string& window, int controlId) const;
    const std::vector<MessageBoxRecord>& messageBoxes() const { return m_backend->messageBoxes(); }
    const std::vector<std::string>& events() const { return m_backend->events(); }

private:
    class Source : public LineSource {
    public:
        std::optional<std::string> readLine() override;
        std::size_t pending() const { return m_items.size(); }
        std::deque<std::variant<std::string, std::function<void()>>> m_items;
    };

    Source m_source;
    std::string m_transcript;
    TextBackend* m_backend = nullptr;
    std::unique_ptr<Backend> m_previous;
};

} // namespace ui::text
