// What owner-drawn controls and custom-painted windows paint, as the text
// backend records it: an owner-drawn report list with an in-place editor
// over a cell, a custom control, a picture, and a splash-like pop-up.
#include "platform/ui/Backend.h"
#include "platform/ui/CustomControl.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Window.h"
#include "platform/ui/text/Automation.h"
#include "platform/ui/text/RecordingPainter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using ui::text::Automation;
using ui::text::PaintOpKind;

// Gives one string per recorded operation, in the order painted, so that a whole paint can be
// compared with ElementsAre, which also checks order and count.
std::vector<std::string> describe(const std::vector<ui::text::PaintOp>& ops) {
    std::vector<std::string> out;
    for (const auto& op : ops)
        out.push_back(op.describe());
    return out;
}

// "%g" keeps six significant digits, so 1.2345678 becomes "1.23457". The longest results, such as
// "-1.23457e+308", stay well inside the 32 characters.
std::string formatNumber(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

/// A list of numbers drawn by the program, edited in place: a click on a
/// row opens an edit box over its value cell; Enter commits, Escape drops.
class NumberList : public ui::ListView {
public:
    // The number lives in the row's own data, which the list owns, and not in the cell text. Full
    // precision is kept there, while drawing and editing format it when needed.
    struct Number : RowData {
        explicit Number(double v) : value(v) {}
        double value;
    };

    // The edit box placed over a cell. It handles the two keys that end an edit by calling back
    // into the list, and leaves the others to the ordinary edit box.
    class CellEditor : public ui::Edit {
    public:
        CellEditor(ui::ControlTemplate t, NumberList& list) : Edit(std::move(t)), m_list(list) {}
        // Asks for the keys the dialog would otherwise use itself. Without this, Enter would press
        // the default button and Escape would cancel the dialog instead of ending the edit.
        bool wantsAllKeys() const override { return true; }
        ui::KeyResult onKey(const ui::KeyEvent& key) override {
            if (key.key == ui::Key::Enter || key.key == ui::Key::Escape) {
                // Closes, and so destroys, this very editor.
                m_list.endEdit(key.key == ui::Key::Enter);
                // No member may be touched after endEdit, since this object no longer exists;
                // returning a constant is fine.
                return ui::KeyResult::Handled;
            }
            return Edit::onKey(key);
        }

    private:
        // The editor is a child of this list and is owned by it, so the reference stays valid for
        // the editor's lifetime.
        NumberList& m_list;
    };

    using ListView::ListView;

    // The row is added with an empty first cell, and the number is attached to the index that
    // addRow returned.
    void addNumber(double v) {
        int row = addRow("");
        setRowData(row, std::make_unique<Number>(v));
    }
    // Dereferences the row data without a check, so `row` must be an existing row made by
    // addNumber.
    double value(int row) const { return rowDataAs<Number>(row)->value; }
    CellEditor* editor() const { return m_editor; }

    // Closes the open editor, first storing its number when `commit` is true. Does nothing when no
    // editor is open, so callers such as onMouse and the Add button need not check first.
    void endEdit(bool commit) {
        if (!m_editor)
            return;
        // strtod reads the number at the start of the text and gives 0 when there is none, so
        // committing "abc" would store 0.
        if (commit)
            rowDataAs<Number>(m_editorRow)->value = std::strtod(m_editor->text().c_str(), nullptr);
        // The member is cleared before the child is removed, so anything that asks for the editor
        // during the removal finds none and not a half-removed one. m_editorRow is left alone
        // because the redraw below still needs it.
        CellEditor* gone = std::exchange(m_editor, nullptr);
        removeChild(*gone);
        redrawRow(m_editorRow);
    }

    // A press commits the open edit, lets the base list handle the click, then opens an editor on
    // the row that was hit. Other mouse actions go straight to the base class.
    void onMouse(const ui::MouseEvent& mouse) override {
        if (mouse.action != ui::MouseAction::Down) {
            ListView::onMouse(mouse);
            return;
        }
        // Must come before a new editor is made: m_editor holds a single pointer, and overwriting
        // it would leave the earlier editor as a child that nothing closes.
        endEdit(true);
        ListView::onMouse(mouse);
        int row = rowAt(mouse.position);
        // A negative row means the press hit no row, for instance below the last one. The old edit
        // has been committed by then and no new one opens.
        if (row < 0)
            return;
        ui::ControlTemplate t;
        t.kind = ui::ControlKind::Edit;
        t.id = 101;
        t.styles = {ui::ControlStyle::Border, ui::ControlStyle::AutoHScroll};
        m_editor = &addChild(std::make_unique<CellEditor>(t, *this));
        m_editorRow = row;
        // The editor covers the last column, which is the value column in this dialog because the
        // first has no width.
        m_editor->setRect(cellRect(row, columnCount() - 1));
        m_editor->setText(formatNumber(value(row)));
        m_editor->setFocus();
        // The caret goes after the last character, so it depends on the text having been set:
        // "1.23457" puts it at 7.
        m_editor->setCaret(static_cast<int>(m_editor->text().size()));
    }

    // Paints a whole row: the background first, since it would cover anything drawn earlier, then
    // the number centred in column 1, and the focus rectangle last so that it stays visible.
    // Column 0 is not drawn.
    void drawItem(ui::Painter& painter, const DrawItem& item) override {
        ui::Color back =
            ui::systemColor(item.selected ? ui::SystemColor::Highlight : ui::SystemColor::Window);
        ui::Color fore = ui::systemColor(item.selected ? ui::SystemColor::HighlightText
                                                       : ui::SystemColor::WindowText);
        painter.fillRect(item.rect, back);
        ui::Rect cell = cellRect(item.row, 1);
        painter.drawText(formatNumber(value(item.row)), cell,
                         {ui::HAlign::Centre, ui::VAlign::Centre, ui::TextWrap::SingleLine,
                          ui::Ampersand::Literal},
                         fore, font());
        if (item.focused)
            painter.drawFocusRect(item.rect);
    }

    // The value column has no cell text of its own, so the text reported for it is formatted from
    // the row data, the same way drawItem does it. This is what the transcript shows for the row.
    std::string shownText(int row, int column) const override {
        return column == 1 ? formatNumber(value(row)) : ListView::shownText(row, column);
    }

private:
    // Does not own the editor; addChild handed it to the list's children. Null means that no edit
    // is open.
    CellEditor* m_editor = nullptr;
    // The row being edited, meaningful while m_editor is set. endEdit writes to this index, so the
    // rows must not shift while an editor is open.
    int m_editorRow = -1;
};

// A control with no behaviour beyond its colour: red at first, blue after a press. The fill is
// painted before the frame, which would otherwise be covered.
class Swatch : public ui::CustomControl {
public:
    using CustomControl::CustomControl;
    void paint(ui::Painter& painter) override {
        painter.fillRect(clientRect(), colour);
        painter.frameRect(clientRect(), ui::Color::rgb(0, 0, 0));
    }
    void onMouse(const ui::MouseEvent& mouse) override {
        if (mouse.action == ui::MouseAction::Down) {
            colour = ui::Color::rgb(0, 0, 255);
            // Changing the colour alone paints nothing; this call is what brings about the second
            // paint the test counts.
            invalidate();
        }
    }
    ui::Color colour = ui::Color::rgb(255, 0, 0);
};

// Joins the list and the swatch to dialog 200 of "samples" by replacing controls 2001 and 2003
// during construction, and has button 2002 add a row holding 0. The columns and first two rows are
// made in onInitDialog.
class OwnerDrawn : public ui::Dialog {
public:
    OwnerDrawn()
        : Dialog("samples", 200), list(subclass<NumberList>(2001)), swatch(subclass<Swatch>(2003)) {
        bind(2002, ui::Event::Clicked, [this] {
            // A number still being typed is stored before the new row goes in.
            list.endEdit(true);
            list.addNumber(0);
        });
    }
    bool onInitDialog() override {
        list.insertColumn(0, "Empty", 0);
        // The value column takes the full client width, 176 pixels, and the first column has none,
        // so the list looks like a single column.
        list.insertColumn(1, "Lengths", list.clientWidth());
        list.addNumber(12);
        list.addNumber(1.2345678);
        return true;
    }
    // Counts how often the dialog's own surface is painted, separately from the paints of its
    // controls.
    void onPaint() override { ++paints; }
    NumberList& list;
    Swatch& swatch;
    int paints = 0;
};

// Checks one complete paint of the list, in order: the heading, the two rows and the empty space
// below them. The rows end at 19 + 2 * 16 = 51, so the last fill is 224 - 51 = 173 high. The
// heading text is inset by 4 on both sides, hence 168.
TEST(OwnerDrawnList, PaintsHeadingsAndRowsThroughTheProgramsDrawItem) {
    Automation ui;
    OwnerDrawn dialog;
    ui.queue("DLG CLICK 1");
    ASSERT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    auto paints = ui.paintsOf("Owner Drawn", 2001);
    ASSERT_EQ(paints.size(), 1u) << "one paint when the dialog opens";
    // 120 x 140 units: 180 x 228 pixels; client 176 x 224; headings 19
    // high, rows 16. The zero-width heading paints nothing.
    EXPECT_THAT(describe(paints[0]->ops),
                ElementsAre("fill 0,0 176x19 #c0c0c0", "edge raised all 0,0 176x19",
                            "text \"Lengths\" 4,0 168x19 left/centre single literal& #000000",
                            "fill 0,19 176x16 #ffffff",
                            "text \"12\" 0,19 176x16 centre/centre single literal& #000000",
                            "fill 0,35 176x16 #ffffff",
                            "text \"1.23457\" 0,35 176x16 centre/centre single literal& #000000",
                            "fill 0,51 176x173 #ffffff"));
    EXPECT_EQ(dialog.paints, 1);
    EXPECT_THAT(
        ui.transcript(),
        HasSubstr(
            "  2001 list view columns [\"Empty\" 0, \"Lengths\" 176] no selection rows 2 focus\n"
            "    0: \"\" | \"12\"\n    1: \"\" | \"1.23457\"\n"));
}

// Runs one long session: edit and commit row 1, edit and abandon row 0, click below the rows, then
// add rows and close. The steps check the state between commands, while the transcript and the
// recorded paints are checked after the dialog has ended.
TEST(OwnerDrawnList, AClickOpensAnEditorOverTheCellThatEnterCommitsAndCloses) {
    Automation ui;
    OwnerDrawn dialog;
    ui.queue("DLG SELECT 2001 1");
    ui.step([&] {
        ASSERT_NE(dialog.list.editor(), nullptr);
        EXPECT_EQ(dialog.list.editor()->rect(), dialog.list.cellRect(1, 1));
        // The editor is positioned within the list's client area, which starts 2 pixels inside the
        // list's own edge because of the frame.
        EXPECT_EQ(dialog.list.editor()->rectInDialog().left, dialog.list.rect().left + 2);
        EXPECT_EQ(dialog.focused()->id(), 101);
        EXPECT_EQ(dialog.list.editor()->caret(), 7);
    });
    ui.queue("DLG SHOW");
    ui.queue("DLG SET 101 2.5");
    ui.queue("DLG KEY 101 ENTER");
    ui.step([&] {
        EXPECT_EQ(dialog.list.editor(), nullptr);
        EXPECT_EQ(dialog.list.value(1), 2.5);
        EXPECT_FALSE(dialog.isEnded()) << "Enter went to the editor, not to the default button";
    });
    ui.queue("DLG CLICK 2001 0 1");
    ui.step([&] {
        EXPECT_EQ(dialog.list.editor()->text(), "12") << "a click on a cell opens its editor too";
    });
    ui.queue("DLG SET 101 abc");
    ui.queue("DLG KEY 101 ESC");
    ui.step([&] {
        // A commit of "abc" would have stored 0, so the 12 shows that the text was dropped.
        EXPECT_EQ(dialog.list.value(0), 12) << "Escape leaves the value";
        EXPECT_FALSE(dialog.isEnded());
    });
    ui.queue("DLG SELECT 2001 -1");
    ui.step([&] {
        EXPECT_EQ(dialog.list.editor(), nullptr) << "a click below the rows opens nothing";
        EXPECT_EQ(dialog.list.selectedRow(), -1);
    });
    // Left without a row on purpose: the command is refused with a message in the transcript, and
    // the script carries on with the next line.
    ui.queue("DLG CLICK 2001");
    ui.queue("DLG CLICK 2002");
    ui.queue("DLG KEY 2002 ENTER");
    ui.queue("DLG KEY 2001 ENTER");
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk)
        << "with no editor open Enter in the list presses the default button";
    // The two starting rows plus one from the click on Add and one from Enter on it.
    EXPECT_EQ(dialog.list.rowCount(), 4) << "Enter on the focused Add button pressed Add";
    // Written by DLG SHOW before 2.5 was set, so both the row and the editor listed beneath it
    // still show the old number.
    EXPECT_THAT(ui.transcript(),
                HasSubstr("    1: \"\" | \"1.23457\"\n    101 edit \"1.23457\" caret 7 focus\n"));
    EXPECT_THAT(
        ui.transcript(),
        HasSubstr(
            "DLG: control 2001 (list view): CLICK on a list view needs a row (and a column)\n"));
    auto paints = ui.paintsOf("Owner Drawn", 2001);
    ASSERT_GE(paints.size(), 3u);
    bool showsCommitted = false;
    // Searches the recorded paints for the new text, since which of them holds the redrawn row
    // depends on how many came before.
    for (const auto* p : paints)
        for (const auto& op : p->ops)
            showsCommitted |= op.kind == PaintOpKind::Text && op.text == "2.5";
    EXPECT_TRUE(showsCommitted) << "the row was redrawn with its new value";
}

// The press at 5,5 turns the swatch blue and invalidates it. Exactly two paints are expected, one
// on opening and one for the click, each a fill followed by a black frame.
TEST(CustomControl, PaintsItselfAndRepaintsWhenItInvalidates) {
    Automation ui;
    OwnerDrawn dialog;
    ui.queue("DLG CLICK 2003 5 5");
    ui.queue("DLG CLICK 1");
    dialog.doModal(nullptr);
    auto paints = ui.paintsOf("Owner Drawn", 2003);
    ASSERT_EQ(paints.size(), 2u);
    // 60 x 30 units at 130,60 are 90 x 48 pixels; a custom control has no frame.
    EXPECT_THAT(describe(paints[0]->ops),
                ElementsAre("fill 0,0 90x48 #ff0000", "frame 0,0 90x48 #000000"));
    EXPECT_THAT(describe(paints[1]->ops),
                ElementsAre("fill 0,0 90x48 #0000ff", "frame 0,0 90x48 #000000"));
}

// The same pixels are shown with two palettes that swap black and white. The description line
// gives just position, size, depth and palette length, so the checksum is what tells the two
// paints apart.
TEST(Picture, PaintsItsImageWithThePalette) {
    // Two rows of two pixels at one byte each, padded to four bytes a row as device-independent
    // bitmaps require.
    std::vector<std::uint8_t> pixels = {0, 1, 0, 0, 1, 0, 0, 0};
    std::vector<ui::Color> palette = {ui::Color::rgb(255, 255, 255), ui::Color::rgb(0, 0, 0)};
    std::vector<ui::Color> other = {ui::Color::rgb(0, 0, 0), ui::Color::rgb(255, 255, 255)};
    Automation ui;
    ui::Dialog dialog("samples", 100);
    auto& picture = dialog.control<ui::Picture>(1013);
    picture.setImage(ui::DibView{2, 2, 8, pixels, palette});
    ui.step([&] { picture.setImage(ui::DibView{2, 2, 8, pixels, other}); });
    ui.queue("DLG SHOW");
    ui.queue("DLG CLICK 2");
    dialog.doModal(nullptr);
    auto paints = ui.paintsOf("Every Control", 1013);
    ASSERT_EQ(paints.size(), 2u);
    ASSERT_EQ(paints[0]->ops.size(), 1u);
    EXPECT_EQ(paints[0]->ops[0].describe(), "image 0,0 2x2 8bpp palette 2");
    EXPECT_NE(paints[0]->ops[0].checksum(), paints[1]->ops[0].checksum())
        << "other colours, other pixels";
    EXPECT_THAT(ui.transcript(), HasSubstr("  1013 picture 2x2\n"));
}

TEST(RecordingPainter, APicturesChecksumIsFnv1aOverItsColoursWhateverItsEncoding) {
    // A 2x2 picture, bottom-up at 8 bits and top-down at 24 bits: the same
    // colours, so the same checksum, worked out from the copy taken when it
    // was drawn even after the caller's pixels changed.
    std::vector<std::uint8_t> indexes = {1, 0, 0, 0, /* bottom */ 0, 1, 0, 0 /* top */};
    // Read bottom-up, the index rows give palette colours 0, 1 on top and 1, 0 below. The 24-bit
    // data below stores blue first, so 30, 20, 10 is the same colour as rgb(10, 20, 30); its
    // six-byte rows are padded to eight, and its negative height marks it as top-down.
    std::vector<ui::Color> palette = {ui::Color::rgb(10, 20, 30), ui::Color::rgb(200, 100, 0)};
    std::vector<std::uint8_t> bgr = {30, 20,  10,  0,  100, 200, 0, 0, /* top */
                                     0,  100, 200, 30, 20,  10,  0, 0 /* bottom */};
    ui::text::RecordingPainter painter;
    painter.drawImage({0, 0}, ui::DibView{2, 2, 8, indexes, palette});
    painter.drawImage({5, 5}, ui::DibView{2, -2, 24, bgr, {}});
    // Overwrites the source after both drawings. A checksum worked out from the caller's memory
    // would now see colour 1 everywhere and fail below.
    indexes.assign(indexes.size(), 1);
    std::uint32_t expected = 2166136261u;
    // The colours in reading order, top row first and left to right, each as red, green and blue.
    for (ui::Color c : {palette[0], palette[1], palette[1], palette[0]})
        for (std::uint8_t byte : {c.red, c.green, c.blue}) {
            // The exclusive-or comes before the multiplication, which is what makes this FNV-1a
            // and not FNV-1; the unsigned product wraps at 32 bits as the hash expects.
            expected ^= byte;
            expected *= 16777619u;
        }
    ASSERT_EQ(painter.ops().size(), 2u);
    EXPECT_EQ(painter.ops()[0].checksum(), expected);
    EXPECT_EQ(painter.ops()[1].checksum(), expected);
    EXPECT_EQ(painter.ops()[0].checksum(), expected) << "asked again";
    ui::text::PaintOp line;
    line.kind = ui::text::PaintOpKind::Line;
    EXPECT_EQ(line.checksum(), 0u) << "only pictures have one";
}

/// A pop-up that paints a picture and a list of names, right-aligned, the
/// last one in blue while it is pending.
class NamesWindow : public ui::Window {
public:
    NamesWindow()
        : Window("QELT Splash", {ui::WindowStyle::Popup, ui::WindowStyle::ToolWindow}, {531, 165}) {
    }
    // Draws a one-pixel picture, then the names from top to bottom. drawText returns the height it
    // used, and `y` adds these up, so a name that wraps pushes the following ones down.
    void paint(ui::Painter& painter) override {
        std::vector<std::uint8_t> pixels(4, 0);
        std::vector<ui::Color> grey = {ui::Color::rgb(0, 0, 0)};
        painter.drawImage({0, 0}, ui::DibView{1, 1, 8, pixels, grey});
        ui::Font font{"System", 10};
        int y = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Written as `i + 1 == size` so that it needs no subtraction from the size. Only the
            // last name can be marked, and only while `pending` is true.
            bool marked = pending && i + 1 == names.size();
            // The rectangle's bottom stays at the window's height while its top moves down: the
            // second name starts at 16 and has 165 - 16 = 149 pixels left.
            y += painter.drawText(names[i], {0, y, clientSize().width, clientSize().height},
                                  {ui::HAlign::Right, ui::VAlign::Top, ui::TextWrap::WordBreak,
                                   ui::Ampersand::Literal},
                                  marked ? ui::Color::rgb(0, 0, 255) : ui::Color::rgb(0, 0, 0),
                                  font);
        }
    }
    // Read afresh at each paint. Changing the names does not repaint the window; a call to
    // invalidate is needed as well.
    std::vector<std::string> names;
    bool pending = true;
};

// Counts paints to pin down when they happen: one on show, none for update while nothing is
// invalid, one for invalidate followed by update, and one more at idle for an invalidate left
// waiting.
TEST(CustomPaintedWindow, IsShownPaintedRepaintedAndClosed) {
    Automation ui;
    NamesWindow splash;
    splash.names = {"Plot Stamp 1.07"};
    ASSERT_TRUE(splash.show(nullptr));
    EXPECT_TRUE(splash.isOpen());
    splash.names.push_back("BRQ Leader & Notes");
    splash.update();
    EXPECT_EQ(ui.paintsOf("QELT Splash", 0).size(), 1u) << "nothing was invalid";
    splash.invalidate();
    splash.update();
    splash.invalidate();
    EXPECT_EQ(ui.paintsOf("QELT Splash", 0).size(), 2u)
        << "an invalidated window waits for the next idle";
    // Runs the idle work that paints the waiting invalidation. It has to come before destroy, or
    // the third paint would have no open window to go to.
    ui.backend().idle();
    splash.destroy();
    EXPECT_FALSE(splash.isOpen());

    auto paints = ui.paintsOf("QELT Splash", 0);
    ASSERT_EQ(paints.size(), 3u);
    // The second paint is the first to hold both names. The added one is last and pending, so it
    // is blue, and its "&" is drawn as a plain character.
    EXPECT_THAT(
        describe(paints[1]->ops),
        ElementsAre("image 0,0 1x1 8bpp palette 1",
                    "text \"Plot Stamp 1.07\" 0,0 531x165 right/top wrap literal& #000000",
                    "text \"BRQ Leader & Notes\" 0,16 531x149 right/top wrap literal& #0000ff"));
    EXPECT_EQ(ui.transcript(),
              "[window \"QELT Splash\" opened, 531 x 165]\n[window \"QELT Splash\" closed]\n");
}

} // namespace
