// The stock editor's window.
#include "stockedit/StockEditorDialog.h"

#include "stockedit/CommandLine.h"

#include "platform/ui/Backend.h"
#include "platform/ui/EditableList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

#include <chrono>

namespace stockedit {

namespace {

// Lets the user pick a program and a size, edit the lengths of that pair and write them back. A
// one-shot timer starts load(), which fills the store and the Programs list; m_program and m_size
// then name the pair whose lengths are shown. Edits stay in the list control until commitLengths()
// copies them to the store, so the two list-click handlers commit before they change those names.
// OK, cancel and close all lead to closingStep(), which commits a last time, asks, and then writes
// or discards.
constexpr int kPrograms = 1000;
constexpr int kSizes = 1001;
constexpr int kLengths = 1002;
constexpr int kAdd = 1003;
constexpr int kDelete = 1004;
constexpr int kEditorId = 101;

/// A row of the Programs list knows its program: two programs may show the
/// same description, and one without a description shows its code.
struct ProgramRow : ui::ListView::RowData {
    explicit ProgramRow(std::string code) : code(std::move(code)) {}
    std::string code;
};

// The column takes the list's width less one scroll bar thumb: 200 with a thumb of 17 gives 183.
void setUpSingleColumn(ui::ListView& list, const char* heading) {
    list.insertColumn(0, heading,
                      list.clientRect().width() -
                          ui::systemMetric(ui::SystemMetric::HScrollThumbWidth),
                      ui::HAlign::Left);
}

} // namespace

StockEditorDialog::StockEditorDialog(std::string commandLine)
    : Dialog("rodtab", 129), m_lengths(subclass<ui::EditableList>(kLengths)),
      m_programsList(control<ui::ListView>(kPrograms)), m_sizesList(control<ui::ListView>(kSizes)),
      m_commandLine(std::move(commandLine)) {
    bind(kPrograms, ui::Event::ListClick, [this] { programClicked(); });
    bind(kSizes, ui::Event::ListClick, [this] { sizeClicked(); });
    bind(kAdd, ui::Event::Clicked, [this] { add(); });
    bind(kDelete, ui::Event::Clicked, [this] { remove(); });
}

StockEditorDialog::~StockEditorDialog() = default;

bool StockEditorDialog::onInitDialog() {
    setUpSingleColumn(m_programsList, "Programs");
    setUpSingleColumn(m_sizesList, "Sizes");
    m_lengths.SetupColumns("Empty", "Lengths", 0, kEditorId);
    // Loading waits until the window is on screen.
    setTimer(kLoadTimer, std::chrono::milliseconds(5), ui::TimerMode::OneShot);
    return true;
}

void StockEditorDialog::onTimer(int id) {
    if (id == kLoadTimer)
        load();
}

// Records the end before closing the window, so that end() already tells the reason. It does not
// call closingStep(), so no question about writing is asked.
void StockEditorDialog::fail(const std::string& message, EditorEnd end) {
    ui::messageBox(this, message, {}, ui::MessageButtons::Ok);
    m_end = end;
    endDialog(ui::kIdCancel);
}

void StockEditorDialog::load() {
    ui::WaitCursor wait;
    CommandLine paths = parseCommandLine(m_commandLine);
    if (!paths.error.empty()) {
        fail(paths.error, EditorEnd::LoadFailed);
        return;
    }
    m_store = std::make_unique<StockStore>(paths.master, paths.user);
    if (Outcome loaded = m_store->load(); !loaded.ok) {
        fail(loaded.message, EditorEnd::LoadFailed);
        return;
    }
    // m_store exists even when its load failed, so this flag, not the pointer, tells closingStep()
    // that there is data to write.
    m_loaded = true;
    for (const auto& [code, sizes] : m_store->programs()) {
        const std::string* description = m_store->descriptions().find(code);
        int row = m_programsList.addRow(description ? *description : code);
        m_programsList.setRowData(row, std::make_unique<ProgramRow>(code));
    }
}

// Replaces the whole list of the current pair with the rows on screen. It must run while
// m_program, m_size and the rows still belong together; with no size chosen it does nothing.
void StockEditorDialog::commitLengths() {
    if (m_size.empty() || !m_store)
        return;
    SizeMap* sizes = m_store->programs().find(m_program);
    if (!sizes)
        return;
    Lengths values;
    values.reserve(static_cast<std::size_t>(m_lengths.rowCount()));
    for (int r = 0; r < m_lengths.rowCount(); ++r)
        values.push_back(m_lengths.GetValue(r));
    sizes->set(m_size, std::move(values));
}

void StockEditorDialog::programClicked() {
    // An edit still open in a cell is ended first, because the commit reads the rows.
    m_lengths.EndEdit();
    commitLengths();
    m_sizesList.deleteAllRows();
    m_lengths.deleteAllRows();
    if (auto* row = m_programsList.rowDataAs<ProgramRow>(m_programsList.selectedRow()))
        m_program = row->code;
    // An empty size stops the next commit. If the old "10" stayed, the emptied Lengths list would
    // be stored as size "10" of the new program.
    m_size.clear();
    if (!m_store)
        return;
    if (const SizeMap* sizes = m_store->programs().find(m_program))
        for (const auto& [size, lengths] : *sizes)
            m_sizesList.addRow(size);
}

void StockEditorDialog::sizeClicked() {
    m_lengths.EndEdit();
    commitLengths();
    m_lengths.deleteAllRows();
    if (!m_store || !m_store->programs().contains(m_program))
        return;
    int selected = m_sizesList.selectedRow();
    // With no row selected the size becomes empty, which commitLengths() takes as nothing to
    // store.
    m_size = selected >= 0 ? m_sizesList.cellText(selected, 0) : std::string();
    if (const Lengths* lengths = m_store->programs().find(m_program)->find(m_size)) {
        for (double length : *lengths)
            m_lengths.AddNumber("", length);
        m_lengths.SortByValue();
    }
}

// The new row starts at 0 and sorting moves it to its place. It reaches the store only with the
// next commit, and with no size chosen the next list click drops it.
void StockEditorDialog::add() {
    m_lengths.EndEdit();
    m_lengths.AddNumber("", 0);
    m_lengths.SortByValue();
}

void StockEditorDialog::remove() {
    m_lengths.EndEdit();
    int selected = m_lengths.selectedRow();
    if (selected >= 0)
        m_lengths.deleteRow(selected);
    m_lengths.SortByValue();
}

void StockEditorDialog::closingStep() {
    if (m_closed)
        return;
    // Set before the question, so that a further close request returns at once and the data are
    // offered and written no more than once.
    m_closed = true;
    m_lengths.EndEdit();
    m_lengths.SortByValue();
    commitLengths();
    // After a failed load there is nothing sound to write: writing back a
    // partial or empty load would delete the user's lengths.
    if (!m_loaded || !m_store) {
        // An end already recorded by fail() is kept; Running here means the window was closed
        // before loading had succeeded.
        if (m_end == EditorEnd::Running)
            m_end = EditorEnd::LoadFailed;
        endDialog(ui::kIdCancel);
        return;
    }
    if (ui::messageBox(this, kQuestion, kQuestionCaption, ui::MessageButtons::YesNo) !=
        ui::kIdYes) {
        m_store->discard();
        m_end = EditorEnd::NotWritten;
        endDialog(ui::kIdCancel);
        return;
    }
    Outcome written;
    {
        // The inner block ends the wait cursor before a failure message can appear.
        ui::WaitCursor wait;
        written = m_store->writeOut();
    }
    if (!written.ok) {
        fail(written.message, EditorEnd::WriteFailed);
        return;
    }
    m_end = EditorEnd::Written;
    endDialog(ui::kIdOk);
}

} // namespace stockedit
