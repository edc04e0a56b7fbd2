// Painting through the dialog layer's painter on Qt: the painter's
// operations pixel by pixel on a QImage, an owner-drawn report list with an
// in-place editor driven by the mouse and keys, a custom control, and a
// custom-painted pop-up window like a splash window.
#include "QtTestSupport.h"

#include "platform/ui/CustomControl.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogResult.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Window.h"
#include "platform/ui/qt/QtPainter.h"

#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

using qt_test::focusWidget;
using qt_test::inLoop;
using qt_test::savePicture;

const ui::Color kRed = ui::Color::rgb(255, 0, 0);
const ui::Color kBlue = ui::Color::rgb(0, 0, 255);
const ui::Color kWhite = ui::Color::rgb(255, 255, 255);

// Turns a pixel into the model's colour type and drops the alpha, so that results compare directly
// with ui::Color values.
ui::Color at(const QImage& image, int x, int y) {
    QRgb p = image.pixel(x, y);
    return ui::Color::rgb(static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
                          static_cast<std::uint8_t>(qBlue(p)));
}

QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has undefined contents, so without the fill the checks for untouched white
    // pixels would mean nothing.
    image.fill(Qt::white);
    return image;
}

/// Paints with the dialog layer's painter on a fresh white image.
template <class Paint>
QImage paintOn(int w, int h, Paint paint) {
    QImage image = blank(w, h);
    QPainter q(&image);
    ui::qt::QtPainter painter(q);
    paint(painter);
    return image;
}

class QtPainting : public qt_test::QtBackendTest {};

TEST_F(QtPainting, RectanglesAndLinesCoverExactlyTheirPixels) {
    // Right and bottom edges are excluded throughout, so the ring from 10,10 to 15,14 has its last
    // corner pixel at 14,13. The checks come in pairs: the last pixel covered and the first one
    // beyond it.
    QImage image = paintOn(20, 20, [](ui::Painter& p) {
        p.fillRect({2, 2, 6, 5}, kRed);       // x 2..5, y 2..4
        p.frameRect({10, 10, 15, 14}, kBlue); // a ring, inside left alone
        p.drawLine({0, 18}, {5, 18}, kRed);   // x 0..4, the end excluded
    });
    EXPECT_EQ(at(image, 2, 2), kRed);
    EXPECT_EQ(at(image, 5, 4), kRed);
    EXPECT_EQ(at(image, 6, 4), kWhite);
    EXPECT_EQ(at(image, 5, 5), kWhite);
    EXPECT_EQ(at(image, 10, 10), kBlue);
    EXPECT_EQ(at(image, 14, 13), kBlue);
    EXPECT_EQ(at(image, 12, 12), kWhite);
    EXPECT_EQ(at(image, 15, 13), kWhite);
    EXPECT_EQ(at(image, 4, 18), kRed);
    EXPECT_EQ(at(image, 5, 18), kWhite);
}

TEST_F(QtPainting, AFocusRectangleDrawnTwiceLeavesNoTrace) {
    // Half blue and half white, with the frame crossing both, so drawing it twice has to restore
    // two different backgrounds.
    QImage before = paintOn(30, 20, [](ui::Painter& p) { p.fillRect({0, 0, 30, 10}, kBlue); });
    QImage once = before.copy();
    {
        QPainter q(&once);
        ui::qt::QtPainter p(q);
        p.drawFocusRect({2, 2, 28, 18});
    }
    EXPECT_NE(once, before);
    // Dotted: every other pixel of the frame, the inside untouched.
    EXPECT_NE(at(once, 2, 2), at(before, 2, 2));
    EXPECT_EQ(at(once, 3, 2), at(before, 3, 2));
    EXPECT_EQ(at(once, 10, 10), at(before, 10, 10));
    QImage twice = once.copy();
    {
        QPainter q(&twice);
        ui::qt::QtPainter p(q);
        p.drawFocusRect({2, 2, 28, 18});
    }
    EXPECT_EQ(twice, before);
}

TEST_F(QtPainting, TextStaysInsideItsRectangleAndWrapsAtWords) {
    ui::Font font;
    // 40 pixels wide and 35 high, too small for the whole sentence, so the text has to wrap and
    // its last lines are clipped.
    ui::Rect box{5, 5, 45, 40};
    int height = 0;
    QImage image = paintOn(100, 60, [&](ui::Painter& p) {
        height = p.drawText(
            "Stock lengths and cuts of the rod", box,
            {ui::HAlign::Left, ui::VAlign::Top, ui::TextWrap::WordBreak, ui::Ampersand::Literal},
            ui::Color::rgb(0, 0, 0), font);
    });
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) != kWhite)
                ++(box.contains({x, y}) ? inside : outside);
    // Some ink has to be inside, or the check that nothing lies outside would pass with no text
    // drawn at all.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    // Several lines of the font's height; the clipped last ones count too.
    ui::FontMetrics m = ui::fontMetrics(font);
    EXPECT_GT(height, 2 * m.height);
    // The height returned is a whole number of lines, not cut off at the box, so a caller can use
    // it to learn how much room the text needs.
    EXPECT_EQ(height % m.height, 0);
}

TEST_F(QtPainting, PicturesOfEveryDepthShowTheirPixelsTopRowFirst) {
    struct Case {
        int bits;
        std::vector<std::uint8_t> pixels; // bottom-up rows padded to 4 bytes
    };
    static const ui::Color palette[] = {kRed, kBlue};
    // Two rows of two pixels: top row red blue, bottom row blue red.
    const Case cases[] = {
        {1, {0b10000000, 0, 0, 0, 0b01000000, 0, 0, 0}},
        {4, {0x10, 0, 0, 0, 0x01, 0, 0, 0}},
        {8, {1, 0, 0, 0, 0, 1, 0, 0}},
        {24, {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ui::DibView dib{2, 2, c.bits, c.pixels, palette};
        ASSERT_TRUE(dib.isValid()) << c.bits;
        // Drawn away from the corner, so the picture covers x 3 to 4 and y 1 to 2, and the white
        // pixel at x 2 shows that it has not slipped to the left.
        QImage image = paintOn(6, 6, [&](ui::Painter& p) { p.drawImage({3, 1}, dib); });
        EXPECT_EQ(at(image, 3, 1), kRed) << c.bits << " bits";
        EXPECT_EQ(at(image, 4, 1), kBlue) << c.bits << " bits";
        EXPECT_EQ(at(image, 3, 2), kBlue) << c.bits << " bits";
        EXPECT_EQ(at(image, 4, 2), kRed) << c.bits << " bits";
        EXPECT_EQ(at(image, 2, 1), kWhite) << c.bits << " bits";
    }
}

TEST_F(QtPainting, EdgesAndFramesUseTheThemeColours) {
    QImage image = paintOn(60, 20, [](ui::Painter& p) {
        p.drawEdge({0, 0, 20, 20}, ui::EdgeStyle::Sunken, ui::kAllEdges);
        p.drawFrameControl({20, 0, 40, 20}, ui::FrameControl::PushButton, {});
        p.drawFrameControl({40, 0, 60, 20}, ui::FrameControl::CheckBox, ui::FrameState::Checked);
    });
    // A sunken edge has two rings: the outer one is shadow at the top left and highlight at the
    // bottom right, and the inner one, at 1,1, starts black.
    EXPECT_EQ(at(image, 0, 0), ui::systemColor(ui::SystemColor::ButtonShadow));
    EXPECT_EQ(at(image, 19, 19), ui::systemColor(ui::SystemColor::ButtonHighlight));
    EXPECT_EQ(at(image, 1, 1), ui::Color::rgb(0, 0, 0));
    EXPECT_EQ(at(image, 10, 10), kWhite); // the inside is not filled
    EXPECT_EQ(at(image, 30, 10), ui::systemColor(ui::SystemColor::ButtonFace));
    EXPECT_EQ(at(image, 39, 19), ui::Color::rgb(0, 0, 0)); // raised: dark outer bottom-right
    // A checked box has its mark in the middle.
    EXPECT_EQ(at(image, 50, 10).red, ui::systemColor(ui::SystemColor::ButtonText).red);
}

std::string formatNumber(double v) {
    char buffer[32];
    // %g drops trailing zeros and keeps six significant digits, so 2400.0 becomes "2400". The list
    // uses this for both the painted cell and the editor's starting text, so opening the editor
    // shows the same digits.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

/// Numbers drawn by the program and edited in place: a click on a row opens
/// an edit over its value cell; Enter commits, Escape drops.
class NumberList : public ui::ListView {
public:
    struct Number : RowData {
        explicit Number(double v) : value(v) {}
        double value;
    };

    class CellEditor : public ui::Edit {
    public:
        // The list owns the editor as a child, so the reference back to the list stays valid for
        // as long as the editor exists.
        CellEditor(ui::ControlTemplate t, NumberList& list) : Edit(std::move(t)), m_list(list) {}
        // Without this the dialog could take Enter and Escape for its default and cancel buttons
        // before onKey sees them.
        bool wantsAllKeys() const override { return true; }
        ui::KeyResult onKey(const ui::KeyEvent& key) override {
            if (key.key == ui::Key::Enter || key.key == ui::Key::Escape) {
                // Closes, and so destroys, this very editor.
                m_list.endEdit(key.key == ui::Key::Enter);
                return ui::KeyResult::Handled;
            }
            return Edit::onKey(key);
        }

    private:
        NumberList& m_list;
    };

    using ListView::ListView;

    void addNumber(double v) {
        int row = addRow("");
        // Every row needs its Number, because value() and drawItem read it without checking. Rows
        // should therefore be added through here and not through addRow alone.
        setRowData(row, std::make_unique<Number>(v));
    }
    double value(int row) const { return rowDataAs<Number>(row)->value; }
    CellEditor* editor() const { return m_editor; }

    // Does nothing when no editor is open, so callers need not check first.
    void endEdit(bool commit) {
        if (!m_editor)
            return;
        // The text is read before the editor is removed. Text that does not begin with a number is
        // stored as 0, since that is what strtod returns.
        if (commit)
            rowDataAs<Number>(m_editorRow)->value = std::strtod(m_editor->text().c_str(), nullptr);
        // The member is cleared before the child is removed, so anything that asks for the editor
        // during the removal finds none, and a nested endEdit returns at once.
        CellEditor* gone = std::exchange(m_editor, nullptr);
        removeChild(*gone);
        redrawRow(m_editorRow);
    }

    void onMouse(const ui::MouseEvent& mouse) override {
        if (mouse.action != ui::MouseAction::Down) {
            ListView::onMouse(mouse);
            return;
        }
        // An edit still open is committed first, as m_editor and m_editorRow are about to be
        // overwritten. The base class then sees the click, so the row is selected before the
        // editor opens over it.
        endEdit(true);
        ListView::onMouse(mouse);
        int row = rowAt(mouse.position);
        // The click was not on a row, so no new editor opens, but the old one has been committed
        // all the same.
        if (row < 0)
            return;
        ui::ControlTemplate t;
        t.kind = ui::ControlKind::Edit;
        t.id = 101;
        t.styles = {ui::ControlStyle::Border, ui::ControlStyle::AutoHScroll};
        // The list takes ownership; m_editor only points at the child and is valid until endEdit
        // removes it.
        m_editor = &addChild(std::make_unique<CellEditor>(t, *this));
        m_editorRow = row;
        // The editor covers the last column whichever column was clicked.
        m_editor->setRect(cellRect(row, columnCount() - 1));
        m_editor->setText(formatNumber(value(row)));
        m_editor->setFocus();
        // With the caret after the last digit, Backspace removes digits from the end.
        m_editor->setCaret(static_cast<int>(m_editor->text().size()));
    }

    void drawItem(ui::Painter& painter, const DrawItem& item) override {
        ui::Color back =
            ui::systemColor(item.selected ? ui::SystemColor::Highlight : ui::SystemColor::Window);
        ui::Color fore = ui::systemColor(item.selected ? ui::SystemColor::HighlightText
                                                       : ui::SystemColor::WindowText);
        // The background goes first because it covers the whole row. The focus rectangle comes
        // last, since it works by changing the pixels already there.
        painter.fillRect(item.rect, back);
        painter.drawText(cellText(item.row, 0), cellRect(item.row, 0),
                         {ui::HAlign::Left, ui::VAlign::Centre, ui::TextWrap::SingleLine,
                          ui::Ampersand::Literal},
                         fore, font());
        // Column 1 is painted from the row's number and not from its cell text, so a committed
        // edit shows as soon as the row is redrawn.
        painter.drawText(formatNumber(value(item.row)), cellRect(item.row, 1),
                         {ui::HAlign::Right, ui::VAlign::Centre, ui::TextWrap::SingleLine,
                          ui::Ampersand::Literal},
                         fore, font());
        if (item.focused)
            painter.drawFocusRect(item.rect);
        ++drawnRows;
    }

    int drawnRows = 0;

private:
    CellEditor* m_editor = nullptr;
    // Has meaning only while m_editor is set; it keeps its old value after the editor closes.
    int m_editorRow = -1;
};

class Swatch : public ui::CustomControl {
public:
    using CustomControl::CustomControl;
    void paint(ui::Painter& painter) override {
        painter.fillRect(clientRect(), colour);
        painter.frameRect(clientRect(), ui::Color::rgb(0, 0, 0));
    }
    void onMouse(const ui::MouseEvent& mouse) override {
        if (mouse.action == ui::MouseAction::Down) {
            colour = kBlue;
            lastClick = mouse.position;
            // The new colour reaches the screen only through another paint, which this asks for.
            invalidate();
        }
    }
    ui::Color colour = kRed;
    ui::Point lastClick{-1, -1};
};

class OwnerDrawn : public ui::Dialog {
public:
    OwnerDrawn() : Dialog("samples", 200) {
        // The replacements are made in the constructor, before any widget exists. The dialog owns
        // both controls, and the pointers are for the tests.
        list = &subclass<NumberList>(2001);
        swatch = &subclass<Swatch>(2003);
    }
    bool onInitDialog() override {
        list->insertColumn(0, "Length", 90);
        list->insertColumn(1, "Count", 60, ui::HAlign::Right);
        for (double v : {1200.0, 2400.0, 600.0}) {
            list->addNumber(v);
            // Column 0 holds ordinary text such as "1200 mm", while column 1 gets none, because
            // drawItem formats the number itself.
            list->setCellText(list->rowCount() - 1, 0, formatNumber(v) + " mm");
        }
        return true;
    }
    NumberList* list;
    Swatch* swatch;
};

TEST_F(QtPainting, AnOwnerDrawnListPaintsItsRowsAndEditsACellInPlace) {
    OwnerDrawn dialog;
    inLoop([&] {
        QWidget* top = widgetOf(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        NumberList& list = *dialog.list;
        QWidget* listWidget = widgetOf(list);
        ASSERT_NE(listWidget, nullptr);
        EXPECT_GT(list.drawnRows, 0);
        int border = list.borderWidth();

        // A click on the second row selects it and opens the editor over its
        // value cell.
        ui::Rect row = list.rowRect(1);
        // Ten pixels from the left is in column 0, yet the editor is expected over column 1.
        QPoint click(border + 10, border + row.top + row.height() / 2);
        QTest::mouseClick(listWidget, Qt::LeftButton, {}, click);
        EXPECT_EQ(list.selectedRow(), 1);
        ASSERT_NE(list.editor(), nullptr);
        auto* editor = qobject_cast<QLineEdit*>(widgetOf(*list.editor()));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->parentWidget(), listWidget);
        ui::Rect cell = list.cellRect(1, 1);
        EXPECT_EQ(editor->geometry(),
                  QRect(border + cell.left, border + cell.top, cell.width(), cell.height()));
        EXPECT_EQ(editor->text(), "2400");
        EXPECT_EQ(focusWidget(), editor);

        // The selected row shows in the highlight colour (left of the
        // editor, away from the text).
        QImage picture = savePicture(top, "ui_qt_dialog_200_editing");
        // Two pixels in from the row's corner is past the focus rectangle, which would otherwise
        // change the colour being read.
        QPoint inRow = listWidget->mapTo(top, QPoint(border + 2, border + row.top + 2));
        EXPECT_EQ(at(picture, inRow.x(), inRow.y()), ui::systemColor(ui::SystemColor::Highlight));

        // Keys reach the editor's own class: Enter commits and removes it.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, "50");
        EXPECT_EQ(list.editor()->text(), "2450");
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(list.editor(), nullptr);
        EXPECT_DOUBLE_EQ(list.value(1), 2450);
        EXPECT_FALSE(dialog.isEnded()) << "Enter went to the editor, not the default button";
        qt_test::settle();

        // The custom control takes the click in its client coordinates and
        // paints itself again.
        QWidget* swatch = widgetOf(*dialog.swatch);
        QTest::mouseClick(swatch, Qt::LeftButton, {}, QPoint(7, 5));
        EXPECT_EQ(dialog.swatch->lastClick, (ui::Point{7, 5}));
        qt_test::settle();
        picture = savePicture(top, "ui_qt_dialog_200");
        // Well inside the black frame that paint draws round the swatch, so the pixel read is the
        // fill colour.
        QPoint inSwatch = swatch->mapTo(top, QPoint(10, 10));
        EXPECT_EQ(at(picture, inSwatch.x(), inSwatch.y()), kBlue);
        // The list's paint shows the committed value; the editor is gone.
        EXPECT_EQ(listWidget->findChildren<QLineEdit*>().size(), 0);
        dialog.endDialog(ui::kIdOk);
    });
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
}

/// A picture window with a name painted on it, as a splash window shows.
class Splash : public ui::Window {
public:
    Splash() : Window("Splash", ui::WindowStyle::Popup, {240, 120}) {}
    void paint(ui::Painter& p) override {
        ++paints;
        p.fillRect({0, 0, 240, 120}, ui::Color::rgb(0, 64, 128));
        p.drawText("Stock Editor", {0, 80, 240, 110},
                   {ui::HAlign::Centre, ui::VAlign::Centre, ui::TextWrap::SingleLine,
                    ui::Ampersand::Literal},
                   kWhite, ui::Font{"MS Sans Serif", 12.0, ui::FontWeight::Bold});
    }
    int paints = 0;
};

TEST_F(QtPainting, ACustomPaintedWindowIsPaintedWhenShownAndGoesWhenDestroyed) {
    Splash splash;
    ASSERT_TRUE(splash.show(nullptr));
    QWidget* w = widgetOf(splash);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w->size(), QSize(240, 120));
    EXPECT_GE(splash.paints, 1);
    QImage picture = savePicture(w, "ui_qt_splash");
    EXPECT_EQ(at(picture, 5, 5), ui::Color::rgb(0, 64, 128));
    int white = 0;
    for (int x = 0; x < 240; ++x)
        for (int y = 80; y < 110; ++y)
            white += at(picture, x, y) == kWhite;
    // Only pure white pixels in the band of the text are counted, as smoothed letter edges blend
    // with the blue. A count above 30 shows that the name was painted.
    EXPECT_GT(white, 30);
    // invalidate and update paint again at once.
    int before = splash.paints;
    splash.invalidate();
    // update paints before it returns, so the count can be compared without running the event
    // loop.
    splash.update();
    EXPECT_GT(splash.paints, before);
    splash.destroy();
    EXPECT_EQ(widgetOf(splash), nullptr);
    EXPECT_FALSE(splash.isOpen());
}

TEST_F(QtPainting, APopupsFrameAndClientEdgeAreDrawnRoundItsClientArea) {
    ui::Window framed("Framed",
                      ui::WindowStyles{ui::WindowStyle::Popup} | ui::WindowStyle::DialogFrame |
                          ui::WindowStyle::ClientEdge,
                      {50, 30});
    ASSERT_TRUE(framed.show(nullptr));
    QWidget* w = widgetOf(framed);
    // The frame surrounds the client area, so its width counts twice in each direction. With 5
    // pixels a side, a client area of 50 by 30 gives a widget of 60 by 40.
    int frame = ui::systemMetric(ui::SystemMetric::DialogFrameWidth) +
                ui::systemMetric(ui::SystemMetric::EdgeWidth);
    EXPECT_EQ(w->size(), QSize(50 + 2 * frame, 30 + 2 * frame));
    QImage picture = savePicture(w, "ui_qt_framed_popup");
    // The client edge is sunken: dark just outside the client's top-left.
    EXPECT_EQ(at(picture, frame - 1, frame - 1), ui::Color::rgb(0, 0, 0));
    EXPECT_EQ(at(picture, frame - 2, frame - 2), ui::systemColor(ui::SystemColor::ButtonShadow));
    framed.destroy();
}

/// A splash window that closes itself from its own timer.
class TimedSplash : public Splash {
public:
    // The window goes away inside its own timer callback, so whatever called onTimer must not rely
    // on the widget afterwards.
    void onTimer(int) override { destroy(); }
};

TEST_F(QtPainting, AWindowMayCloseItselfFromItsTimer) {
    TimedSplash splash;
    ASSERT_TRUE(splash.show(nullptr));
    splash.setTimer(1, std::chrono::milliseconds(10), ui::TimerMode::OneShot);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.isOpen(); }, 5000));
    EXPECT_EQ(widgetOf(splash), nullptr);
    // Runs the loop once more after the window is gone, so an event still queued for it would show
    // up within this test.
    qt_test::settle();
}

} // namespace
