// The stock editor's window (template 129): the Programs list, the Sizes of
// the chosen program, and the Lengths of the chosen size, edited in place.
// The data load once the window is on screen (a one-shot timer) and are
// offered for writing back once, however the window is closed.
#pragma once

#include "stockedit/StockStore.h"

#include "platform/ui/Dialog.h"

#include <memory>
#include <string>

namespace ui {
class EditableList;
class ListView;
} // namespace ui

namespace stockedit {

inline constexpr const char* kQuestion = "Do you wish to write out data?";
inline constexpr const char* kQuestionCaption = "BRQ3 Stock Lengths Editor";

/// How the window ended, for the program's exit status.
enum class EditorEnd { Running, Written, NotWritten, LoadFailed, WriteFailed };

class StockEditorDialog : public ui::Dialog {
public:
    /// `commandLine` is the text after the program's path.
    explicit StockEditorDialog(std::string commandLine);
    ~StockEditorDialog() override;

    bool onInitDialog() override;
    void onTimer(int id) override;
    /// Close, Escape and the close box all run the closing step.
    void onOK() override { closingStep(); }
    void onCancel() override { closingStep(); }
    void onClose() override { closingStep(); }

    EditorEnd end() const { return m_end; }
    /// Null until the command line was read at loading.
    const StockStore* store() const { return m_store.get(); }
    const std::string& currentProgram() const { return m_program; }
    const std::string& currentSize() const { return m_size; }

    static constexpr int kLoadTimer = 1;

private:
    void load();
    void programClicked();
    void sizeClicked();
    void commitLengths();
    void add();
    void remove();
    void closingStep();
    void fail(const std::string& message, EditorEnd end);

    ui::EditableList& m_lengths;
    ui::ListView& m_programsList;
    ui::ListView& m_sizesList;
    std::string m_commandLine;
    std::unique_ptr<StockStore> m_store;
    std::string m_program;
    std::string m_size;
    bool m_loaded = false;
    bool m_closed = false;
    EditorEnd m_end = EditorEnd::Running;
};

} // namespace stockedit
