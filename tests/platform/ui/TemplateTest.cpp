// Tests of the template format and the resource lookup: what a good
// template gives, how each kind of mistake is reported, and that every
// template shipped under resources/ loads clean.
#include "platform/ui/Dialog.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TemplateParser.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;
using ui::ControlKind;
using ui::ControlStyle;

TEST(TemplateParser, ReadsEveryPartOfADialog) {
    const char* source = R"(# a comment
DIALOG 129
    CAPTION "QELT \"Plot\" Stamp Editor"
    SIZE 216 150
    FONT 8 "MS Sans Serif"
    STYLE MODALFRAME CAPTION SYSMENU
BEGIN
    LTEXT          -1 "Stamp Type"   5 10  65 8   # trailing comment
    DROPDOWNLIST 1005 ""            72  7 140 100 SORTED
    EDITTEXT     1001 ""            72 24 140 15  MULTILINE WANTRETURN LIMIT 32 DISABLED
    ctext          -1 "a\\b\nc"     5, 40, 65, 8
    CUSTOM       1002 "x"           72 60  10 10  CLASS "NoteEdit" HIDDEN
    DEFPUSHBUTTON   1 "Ok"           5 130 54 15
END
)";
    // The source is a raw string, so backslashes reach the parser unchanged and the parser itself
    // has to decode them. The last argument is the module name, which the text of a template does
    // not contain.
    ui::ParsedTemplates parsed = ui::parseTemplates(source, "editor.dlg", "vistag13");
    ASSERT_TRUE(parsed.ok()) << parsed.errors.front().text();
    // The ASSERT has to stop the test here, because the next line takes a reference to element 0.
    ASSERT_EQ(parsed.dialogs.size(), 1u);
    const ui::DialogTemplate& d = parsed.dialogs[0];
    EXPECT_EQ(d.module, "vistag13");
    EXPECT_EQ(d.id, 129);
    EXPECT_EQ(d.caption, "QELT \"Plot\" Stamp Editor");
    EXPECT_EQ(d.width, 216);
    EXPECT_EQ(d.height, 150);
    EXPECT_EQ(d.font.face, "MS Sans Serif");
    EXPECT_EQ(d.font.pointSize, 8.0);
    EXPECT_TRUE(d.styles.has(ui::DialogStyle::SysMenu));
    EXPECT_EQ(d.line, 2);
    ASSERT_EQ(d.controls.size(), 6u);

    EXPECT_EQ(d.controls[0].kind, ControlKind::StaticText);
    // The id -1 is kept as written; it marks a static that no code needs to address.
    EXPECT_EQ(d.controls[0].id, -1);
    EXPECT_EQ(d.controls[0].line, 8);

    const ui::ControlTemplate& combo = d.controls[1];
    EXPECT_EQ(combo.kind, ControlKind::ComboDropDownList);
    // The four numbers of a control line are x, y, width and height, in that order. For a combo
    // the template's full 100 units are kept, including the part its open list would take.
    EXPECT_EQ(combo.place, (ui::DialogRect{72, 7, 140, 100}));
    EXPECT_TRUE(combo.has(ControlStyle::Sorted));

    const ui::ControlTemplate& edit = d.controls[2];
    // LIMIT is the one style word here that takes a value: it consumes the 32 after it, and
    // DISABLED is then read as the next style.
    EXPECT_EQ(edit.limit, 32);
    EXPECT_TRUE(edit.has(ControlStyle::MultiLine));
    EXPECT_TRUE(edit.has(ControlStyle::WantReturn));
    EXPECT_TRUE(edit.has(ControlStyle::Disabled));

    // This line covers three things at once: the keyword is in lower case, the numbers are
    // separated by commas, and the text has escapes. Both literals look the same, but here the
    // compiler decodes the escapes, while in the raw string the parser must turn them into one
    // backslash and one line break.
    EXPECT_EQ(d.controls[3].text, "a\\b\nc");
    EXPECT_TRUE(d.controls[3].has(ControlStyle::AlignCenter));
    EXPECT_EQ(d.controls[4].className, "NoteEdit");
    EXPECT_TRUE(d.controls[4].has(ControlStyle::Hidden));
    EXPECT_EQ(d.controls[5].kind, ControlKind::DefPushButton);
}

// One row of the table of mistakes. The test compares only the first error the parser reports, so
// line and reason must describe that one.
struct BadTemplate {
    const char* name;
    const char*
        body; ///< the control lines of a 100 x 50 dialog, or a whole file when it starts with '!'
    int line; ///< where the mistake must be reported
    const char* reason;
    // The default lets a row leave the count out, which suits a file whose only dialog is the
    // broken one.
    std::size_t goodDialogs = 0; ///< dialogs of the file without a mistake
};

std::string wrap(const BadTemplate& bad) {
    if (bad.body[0] == '!')
        return bad.body + 1;
    // The first piece is made a std::string because two char pointers cannot be joined with +.
    return std::string("DIALOG 7\n    SIZE 100 50\nBEGIN\n") + bad.body + "END\n";
}

class BadTemplates : public testing::TestWithParam<BadTemplate> {};

// Checks one row in both forms of the error: the separate fields, and the text a person reads,
// such as "bad.dlg:4: " with the reason after it.
TEST_P(BadTemplates, FailWithFileLineAndReason) {
    const BadTemplate& bad = GetParam();
    ui::ParsedTemplates parsed = ui::parseTemplates(wrap(bad), "bad.dlg", "samples");
    // Has to be an ASSERT: with no error in the list, front() below would have nothing to return.
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.dialogs.size(), bad.goodDialogs)
        << "a dialog with a mistake must not be handed out";
    const ui::TemplateError& e = parsed.errors.front();
    EXPECT_EQ(e.file, "bad.dlg");
    EXPECT_EQ(e.line, bad.line);
    // Only a part of the message is compared, so a row may leave out details such as the dialog's
    // size.
    EXPECT_THAT(e.message, HasSubstr(bad.reason));
    EXPECT_THAT(e.text(), HasSubstr("bad.dlg:" + std::to_string(bad.line) + ": "));
}

// The dialog made by wrap() is 100 x 50. OutsideRight ends at 95 + 10 = 105 and OutsideBottom at
// 45 + 10 = 55. ClosedComboOutside starts at 40 and is refused for its closed box, not for its 100
// units of list. A missing END or BEGIN is reported on the last line of the file, a missing SIZE
// on the BEGIN line. DialogTwice keeps the first definition, hence its count of 1.
const BadTemplate kBadTemplates[] = {
    {"UnknownKind", "SLIDER 5 \"\" 1 1 10 10\n", 4, "unknown control kind 'SLIDER'"},
    {"DuplicateId", "EDITTEXT 5 \"\" 1 1 10 10\nCHECKBOX 5 \"x\" 1 20 10 10\n", 5,
     "control id 5 is already used on line 4"},
    {"OutsideRight", "EDITTEXT 5 \"\" 95 1 10 10\n", 4, "lies outside the dialog (100 x 50)"},
    {"OutsideBottom", "PUSHBUTTON 5 \"\" 1 45 10 10\n", 4, "lies outside the dialog"},
    {"NegativePlace", "PUSHBUTTON 5 \"\" -1 1 10 10\n", 4, "lies outside the dialog"},
    {"ClosedComboOutside", "DROPDOWNLIST 5 \"\" 1 40 10 100\n", 4, "lies outside the dialog"},
    {"StyleOfAnotherKind", "PUSHBUTTON 5 \"\" 1 1 10 10 SORTED\n", 4,
     "style SORTED does not apply to PUSHBUTTON"},
    {"UnknownStyle", "EDITTEXT 5 \"\" 1 1 10 10 SHINY\n", 4, "unknown style 'SHINY'"},
    {"WantReturnAlone", "EDITTEXT 5 \"\" 1 1 10 10 WANTRETURN\n", 4, "needs MULTILINE"},
    {"LimitWithoutNumber", "EDITTEXT 5 \"\" 1 1 10 10 LIMIT\n", 4,
     "LIMIT needs a positive whole number"},
    {"TextNotQuoted", "PUSHBUTTON 5 Yes 1 1 10 10\n", 4, "must be a string in double quotes"},
    {"PlaceMissing", "PUSHBUTTON 5 \"Yes\" 1 1 10\n", 4, "the height is missing"},
    {"PlaceNotANumber", "PUSHBUTTON 5 \"Yes\" 1 one 10 10\n", 4,
     "the y of control 5 must be a whole number"},
    {"UnterminatedString", "PUSHBUTTON 5 \"Yes 1 1 10 10\n", 4, "unterminated string"},
    {"NoSize", "!DIALOG 7\nBEGIN\nEND\n", 2, "dialog 7 has no SIZE"},
    {"NoEnd", "!DIALOG 7\nSIZE 10 10\nBEGIN\nPUSHBUTTON 1 \"\" 0 0 5 5\n", 4, "missing END"},
    {"NoBegin", "!DIALOG 7\nSIZE 10 10\n", 2, "missing BEGIN"},
    {"DialogTwice", "!DIALOG 7\nSIZE 10 10\nBEGIN\nEND\nDIALOG 7\nSIZE 10 10\nBEGIN\nEND\n", 5,
     "dialog 7 is already defined on line 1", 1},
    {"ZeroSize", "!DIALOG 7\nSIZE 0 10\nBEGIN\nEND\n", 2, "must be positive"},
    {"StrayLine", "!BUTTON 1\n", 1, "expected DIALOG <id>"},
    {"UnknownHeader", "!DIALOG 7\nCOLOUR red\n", 2, "unknown dialog line 'COLOUR'"},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters and
// digits, as GoogleTest asks of parameter names.
INSTANTIATE_TEST_SUITE_P(Cases, BadTemplates, testing::ValuesIn(kBadTemplates),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of DuplicateId and ClosedComboOutside. Two statics share -1, and the combo
// reaches 30 + 200 = 230 in a dialog 50 high. It passes at y 30 while the table's combo fails at y
// 40, so the height counted for the closed box is more than 10 and at most 20 units.
TEST(TemplateParser, StaticIdsMayRepeatAndAComboMayDropBelowTheDialog) {
    auto parsed = ui::parseTemplates("DIALOG 1\nSIZE 100 50\nBEGIN\n"
                                     "LTEXT -1 \"a\" 0 0 10 8\nLTEXT -1 \"b\" 0 10 10 8\n"
                                     "DROPDOWNLIST 3 \"\" 0 30 50 200\nEND\n",
                                     "ok.dlg", "m");
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.errors.front().text());
}

// KNOB is the only mistake. Exactly one error shows that the parser skips the rest of the broken
// dialog without complaining about its END, and then picks up again at the next DIALOG.
TEST(TemplateParser, ABrokenDialogDoesNotHideItsGoodNeighbours) {
    auto parsed = ui::parseTemplates("DIALOG 1\nSIZE 10 10\nBEGIN\nKNOB 1 \"\" 0 0 1 1\nEND\n"
                                     "DIALOG 2\nSIZE 10 10\nBEGIN\nEND\n",
                                     "two.dlg", "m");
    ASSERT_EQ(parsed.errors.size(), 1u);
    ASSERT_EQ(parsed.dialogs.size(), 1u);
    EXPECT_EQ(parsed.dialogs[0].id, 2);
}

// Both folders define dialog 1 of the same module. Across folders that is no mistake: the folder
// added first wins. Dialog 2 shows that the search goes on to the second folder even though the
// first one also has files for this module.
TEST(Resources, FindsDialogsByModuleAndIdInFolderOrder) {
    testing_support::TempDir first("ui-res");
    testing_support::TempDir second("ui-res");
    // The directory below dialogs/ gives the module its name; the names of the .dlg files play no
    // part in the lookup.
    std::filesystem::create_directories(first / "dialogs/mod");
    std::filesystem::create_directories(second / "dialogs/mod");
    testing_support::writeFile(first / "dialogs/mod/a.dlg",
                               "DIALOG 1\nCAPTION \"first\"\nSIZE 10 10\nBEGIN\nEND\n");
    testing_support::writeFile(second / "dialogs/mod/b.dlg",
                               "DIALOG 1\nCAPTION \"second\"\nSIZE 10 10\nBEGIN\nEND\n"
                               "DIALOG 2\nCAPTION \"only here\"\nSIZE 10 10\nBEGIN\nEND\n");
    ui::Resources resources;
    resources.addFolder(first.path());
    resources.addFolder(second.path());

    auto one = resources.findDialog("mod", 1);
    ASSERT_NE(one.dialog, nullptr) << one.error;
    EXPECT_EQ(one.dialog->caption, "first");
    auto two = resources.findDialog("mod", 2);
    ASSERT_NE(two.dialog, nullptr);
    EXPECT_EQ(two.dialog->caption, "only here");

    // A failed lookup gives a null dialog together with an error that names the id and the module,
    // so callers test the pointer and print the error.
    auto missing = resources.findDialog("mod", 3);
    EXPECT_EQ(missing.dialog, nullptr);
    EXPECT_THAT(missing.error, HasSubstr("no dialog 3 in module mod"));
    EXPECT_EQ(resources.findDialog("other", 1).dialog, nullptr);
}

TEST(Resources, AModuleWithABrokenFileReportsItOnEveryLookup) {
    testing_support::TempDir folder("ui-res");
    std::filesystem::create_directories(folder / "dialogs/mod");
    testing_support::writeFile(folder / "dialogs/mod/good.dlg",
                               "DIALOG 1\nSIZE 10 10\nBEGIN\nEND\n");
    testing_support::writeFile(folder / "dialogs/mod/worse.dlg",
                               "DIALOG 2\nSIZE 10 10\nBEGIN\nDIAL 3 \"\" 0 0 1 1\nEND\n");
    ui::Resources resources;
    resources.addFolder(folder.path());
    auto lookup = resources.findDialog("mod", 1);
    EXPECT_EQ(lookup.dialog, nullptr);
    EXPECT_THAT(lookup.error, HasSubstr("worse.dlg:4: unknown control kind 'DIAL'"));
}

TEST(Resources, ADialogIdDefinedInTwoFilesOfAModuleIsAMistake) {
    testing_support::TempDir folder("ui-res");
    std::filesystem::create_directories(folder / "dialogs/mod");
    testing_support::writeFile(folder / "dialogs/mod/a.dlg", "DIALOG 9\nSIZE 10 10\nBEGIN\nEND\n");
    testing_support::writeFile(folder / "dialogs/mod/b.dlg",
                               "\nDIALOG 9\nSIZE 10 10\nBEGIN\nEND\n");
    ui::Resources resources;
    resources.addFolder(folder.path());
    EXPECT_THAT(resources.findDialog("mod", 9).error,
                HasSubstr("b.dlg:2: dialog 9 of module mod is already defined at"));
    // The lookup above has already met the duplicate; a full check afterwards must still list it
    // just once.
    auto all = resources.checkAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].line, 2);
}

// A name is given relative to the added folder, and the result is that folder joined with the
// name. A file that is not there gives an empty optional, not an error text.
TEST(Resources, FindsOtherResourceFiles) {
    testing_support::TempDir folder("ui-res");
    std::filesystem::create_directories(folder / "help");
    testing_support::writeFile(folder / "help/Vistag.hlp", "<html></html>");
    ui::Resources resources;
    resources.addFolder(folder.path());
    auto found = resources.findFile("help/Vistag.hlp");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, folder / "help/Vistag.hlp");
    EXPECT_FALSE(resources.findFile("help/None.hlp").has_value());
}

// Every template of the repository must load clean and build a dialog whose
// controls fit inside it.
TEST(ShippedTemplates, AllLoadCleanAndBuild) {
    ui::Resources resources;
    resources.addFolder(testing_support::sourceDir() / "resources");
    std::vector<ui::TemplateError> errors = resources.checkAll();
    // Each error is added as a failure without leaving the test, so one run lists the mistakes of
    // all templates.
    for (const ui::TemplateError& e : errors)
        ADD_FAILURE() << e.text();

    std::filesystem::path dialogs = testing_support::sourceDir() / "resources/dialogs";
    // Counts the dialogs really built. Without it the loops below would also pass if they found no
    // template at all.
    int built = 0;
    for (const auto& module : std::filesystem::directory_iterator(dialogs)) {
        if (!module.is_directory())
            continue;
        for (const auto& file : std::filesystem::directory_iterator(module.path())) {
            if (file.path().extension() != ".dlg")
                continue;
            // The folder's name is passed as the module, the same rule the lookup by module
            // follows.
            ui::ParsedTemplates parsed =
                ui::parseTemplateFile(file.path(), module.path().filename().string());
            for (const ui::DialogTemplate& d : parsed.dialogs) {
                // The dialog gets a copy, so d stays whole for the failure message below.
                ui::Dialog dialog{ui::DialogTemplate(d)};
                ASSERT_TRUE(dialog.isValid());
                ui::Rect client{0, 0, dialog.clientSize().width, dialog.clientSize().height};
                for (ui::Control* c : dialog.controls()) {
                    // A control may touch the border: its right edge may equal the client width.
                    // Only going past it fails.
                    ui::Rect r = c->rect();
                    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right &&
                                r.bottom <= client.bottom)
                        << file.path() << ": control " << c->id() << " of dialog " << d.id;
                }
                ++built;
            }
        }
    }
    EXPECT_GE(built, 4) << "the samples alone hold four dialogs";
}

TEST(ShippedTemplates, TheBuildCopiesThemBesideTheModules) {
    std::filesystem::path folder = ui::Resources::defaultFolder();
    // Stops here because an empty folder would turn the path below into one relative to the
    // working directory.
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "dialogs/samples/controls.dlg")) << folder;
    // This test adds no folder itself, so the global resources must already know where the samples
    // are.
    auto lookup = ui::Resources::global().findDialog("samples", 100);
    ASSERT_NE(lookup.dialog, nullptr) << lookup.error;
    EXPECT_EQ(lookup.dialog->caption, "Every Control");
}

} // namespace
