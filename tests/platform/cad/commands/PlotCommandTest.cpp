// PLOT: the two command-line prompts and their answers, DIASTAT, cancel,
// the plot dialog through the text backend, the paper variables, and what
// the editor's reactors hear of each.
#include "CommandHarness.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using commands_test::CommandHarness;
using testing_support::TempDir;

// Width and height of a PNG from its header chunk.
std::pair<std::uint32_t, std::uint32_t> pngSize(const fs::path& path) {
    // The whole file is read into memory, and the later reads use at(), so a file too short to
    // hold a header throws and fails the test instead of yielding garbage.
    std::string bytes = testing_support::readFile(path);
    // Reads four bytes as a big-endian number, the byte order PNG uses: 00 00 09 B0 gives 9 * 256
    // + 176 = 2480. The cast to unsigned char keeps bytes above 0x7F from being sign-extended into
    // the result.
    auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
        return v;
    };
    // A PNG starts with an 8-byte signature, then the length and type of the IHDR chunk at 4 bytes
    // each, so the width lies at offset 16 and the height at 20.
    return {word(16), word(20)};
}

// Run as a script, PLOT asks both questions as text. The path answers the first, and the empty
// line after it takes the default Yes of the second.
TEST(PlotCommand, ScriptAsksFileThenProceedAndPlots) {
    TempDir dir;
    CommandHarness h;
    h.run("LINE 0,0 100,50\n\n");
    std::string out = h.run("PLOT " + (dir / "out.png").string() + "\n\n");
    // The expected text runs from the echoed command to the last prompt in one piece, so an extra
    // message or a changed order between the prompts fails here as well.
    EXPECT_NE(out.find("Command: PLOT\nPlot file name <Drawing.pdf>: " +
                       (dir / "out.png").string() + "\nProceed with plot? No/<Yes>: \n"),
              std::string::npos)
        << out;
    ASSERT_TRUE(fs::exists(dir / "out.png")) << out;
    EXPECT_EQ(h.editor.sysvars().getInt("DIASTAT", -1), 1);
    // A3 landscape at 150 dots per inch.
    auto [w, hgt] = pngSize(dir / "out.png");
    EXPECT_GT(w, hgt);
    // 420 mm / 25.4 * 150 is about 2480.3 pixels; the tolerance of 2 leaves room for rounding to
    // whole pixels.
    EXPECT_NEAR(w, 420 / 25.4 * 150, 2);
    // The LINE drawn in the earlier run is not in the expected list: the recorder is expected to
    // answer for the latest run alone.
    EXPECT_EQ(h.recorder.only({"command"}),
              (std::vector<std::string>{"commandWillStart:PLOT", "commandEnded:PLOT"}));
}

// Saving first gives the drawing a path, and the default plot name is that path with .dwg replaced
// by .pdf. The second half checks that PLOTORIENT and PLOTPAPER decide the size of the sheet.
TEST(PlotCommand, DefaultNameIsTheDrawingsWithPdfAndTheVariablesSetThePaper) {
    TempDir dir;
    CommandHarness h;
    h.run("LINE 0,0 10,10\n\nSAVEAS " + (dir / "sheet.dwg").string() + "\n");
    // The empty line accepts the offered name, so the file checked below proves that the default
    // is really used and not just shown.
    std::string out = h.run("PLOT\n\nYes\n");
    EXPECT_NE(out.find("Plot file name <" + (dir / "sheet.pdf").string() + ">: "),
              std::string::npos)
        << out;
    EXPECT_TRUE(fs::exists(dir / "sheet.pdf"));
    // Both variables have to be set before PLOT runs. An A4 sheet standing upright is 210 mm wide,
    // which gives about 1240 pixels at the same 150 dots per inch.
    h.run("PLOTORIENT 0\nPLOTPAPER A4\nPLOT " + (dir / "tall.png").string() + "\n\n");
    auto [w, hgt] = pngSize(dir / "tall.png");
    EXPECT_LT(w, hgt);
    EXPECT_NEAR(w, 210 / 25.4 * 150, 2);
}

// Answering No is a regular way to finish: the reactors hear commandEnded, not commandCancelled,
// and only DIASTAT tells that nothing was plotted.
TEST(PlotCommand, NoEndsNormallyWithDiastatZeroAndWritesNothing) {
    TempDir dir;
    CommandHarness h;
    h.run("LINE 0,0 1,1\n\n");
    h.run("PLOT " + (dir / "no.pdf").string() + "\nNo\n");
    EXPECT_FALSE(fs::exists(dir / "no.pdf"));
    EXPECT_EQ(h.editor.sysvars().getInt("DIASTAT", -1), 0);
    EXPECT_EQ(h.recorder.only({"command"}),
              (std::vector<std::string>{"commandWillStart:PLOT", "commandEnded:PLOT"}));
}

// Unlike the answer No, a ^C at a prompt must reach the reactors as commandCancelled, whichever of
// the two prompts is waiting.
TEST(PlotCommand, CancelAtEitherPromptCancelsTheCommand) {
    TempDir dir;
    // The first script cancels at the file name, the second at the proceed question after a name
    // was given. The first element is spelled as std::string because both elements of the braced
    // list need the same type for the loop to deduce it.
    for (std::string script :
         {std::string("PLOT\n^C\n"), "PLOT " + (dir / "c.pdf").string() + "\n^C\n"}) {
        CommandHarness h;
        h.run(script);
        EXPECT_FALSE(fs::exists(dir / "c.pdf"));
        EXPECT_EQ(h.recorder.only({"command"}),
                  (std::vector<std::string>{"commandWillStart:PLOT", "commandCancelled:PLOT"}))
            << script;
    }
}

// The file name and Yes stand on one line, so no prompt is left to take the ^C on the next line
// and it meets the running plot instead.
TEST(PlotCommand, ACaretCWaitingWhileThePlotRunsStopsItAndNoFileIsLeft) {
    TempDir dir;
    CommandHarness h;
    h.run("LINE 0,0 100,50\n\n");
    // The "^C" is there while the plot runs (the script's next line, or
    // typed ahead at the terminal); the command after it runs as usual.
    std::string out = h.run("PLOT " + (dir / "stop.png").string() + " Yes\n^C\nLINE 0,0 5,5\n\n");
    EXPECT_NE(out.find("Plot interrupted; \"" + (dir / "stop.png").string() + "\" was not written."),
              std::string::npos)
        << out;
    // The check covers the whole directory and not just stop.png, so a partial file left under
    // another name fails too.
    EXPECT_TRUE(fs::is_empty(dir.path())) << out;
    // LINE starting and ending after the cancelled PLOT shows that the ^C was used up by the plot
    // and did not spill over to the next command.
    EXPECT_EQ(h.recorder.only({"command"}),
              (std::vector<std::string>{"commandWillStart:PLOT", "commandCancelled:PLOT",
                                        "commandWillStart:LINE", "commandEnded:LINE"}));
    // Without one the plot is written.
    h.run("PLOT " + (dir / "go.png").string() + " Yes\nLINE 0,0 5,5\n\n");
    EXPECT_TRUE(fs::exists(dir / "go.png"));
}

TEST(PlotCommand, ATextLongerThanThePlotLimitIsDrawnCutWithANote) {
    TempDir dir;
    CommandHarness h;
    // The 40000 characters are well over the limit of 16384. The second, short text must not be
    // counted, which is why the message below has to say 1.
    h.run("TEXT 0,0 1 0 " + std::string(40000, 'W') + "\nTEXT 0,-5 1 0 short\n");
    std::string out = h.run("PLOT " + (dir / "long.png").string() + " Yes\n");
    // A failure prints just the last 400 characters, as the script alone is a hundred times
    // longer. The size is compared first because the unsigned subtraction would wrap around for
    // shorter output.
    EXPECT_NE(out.find("1 text longer than 16384 bytes was plotted cut at that length."),
              std::string::npos)
        << out.substr(out.size() > 400 ? out.size() - 400 : 0);
    EXPECT_TRUE(fs::exists(dir / "long.png"));
}

// The second path answers the repeated file prompt and the empty line the proceed question.
// Without the repetition the second path would land on the proceed question and x.svg would not be
// written.
TEST(PlotCommand, AnUnknownExtensionIsAskedAgain) {
    TempDir dir;
    CommandHarness h;
    std::string out =
        h.run("PLOT " + (dir / "x.txt").string() + "\n" + (dir / "x.svg").string() + "\n\n");
    EXPECT_NE(out.find("The plot file must end in .pdf, .svg or .png."), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "x.svg"));
}

// The same command given from a terminal source opens the dialog, which the DLG lines then fill in
// and close: CLICK 1 accepts, CLICK 2 cancels.
TEST(PlotCommand, TheDialogOfAUserPlotsOnOkAndNotOnCancel) {
    TempDir dir;
    CommandHarness h;
    h.run("LINE 0,0 1,1\n\n");
    std::string path = (dir / "dialog.pdf").string();
    // Control 301 takes the path and 302 the format. Selecting SVG after a .pdf name was typed
    // changes the extension, so dialog.pdf is written as dialog.svg.
    std::string out = h.run("PLOT\nDLG SET 301 " + path + "\nDLG SELECT 302 \"SVG\"\nDLG CLICK 1\n",
                            cad::ed::SourceKind::Terminal);
    EXPECT_EQ(out.find("Plot file name"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(dir / "dialog.svg")) << out;
    EXPECT_EQ(h.editor.sysvars().getInt("DIASTAT", -1), 1);

    out = h.run("PLOT\nDLG SET 301 " + (dir / "never.pdf").string() + "\nDLG CLICK 2\n",
                cad::ed::SourceKind::Terminal);
    EXPECT_FALSE(fs::exists(dir / "never.pdf"));
    EXPECT_EQ(h.editor.sysvars().getInt("DIASTAT", -1), 0);
    // A cancelled dialog still counts as a normal end of the command, as No does at the prompt;
    // DIASTAT 0 is what sets it apart from a plot.
    EXPECT_EQ(h.recorder.only({"command"}),
              (std::vector<std::string>{"commandWillStart:PLOT", "commandEnded:PLOT"}));
}

TEST(PlotCommand, TheDialogWritesTheFileTheUserNamed) {
    TempDir dir;
    CommandHarness h;
    h.run("LINE 0,0 1,1\n\n");
    std::string typed = (dir / "typed.png").string();
    std::string out =
        h.run("PLOT\nDLG SET 301 " + typed + "\nDLG CLICK 1\n", cad::ed::SourceKind::Terminal);
    EXPECT_TRUE(fs::exists(dir / "typed.png")) << "the extension typed chooses the format\n" << out;
    EXPECT_FALSE(fs::exists(dir / "typed.pdf"));

    // ".final" is not a plot format, so it is kept as part of the name and the extension is
    // appended: plan.final becomes plan.final.pdf, not plan.pdf.
    std::string bare = (dir / "plan.final").string();
    out = h.run("PLOT\nDLG SET 301 " + bare + "\nDLG CLICK 1\n", cad::ed::SourceKind::Terminal);
    EXPECT_TRUE(fs::exists(dir / "plan.final.pdf")) << "the format's extension is added\n" << out;

    // These are no number at all, two spellings a number parser may accept though they are not
    // finite, a value beyond the range of a double, and a zero.
    for (const char* scale : {"1:abc", "1:inf", "1:nan", "1:1e999", "1:0"}) {
        // The refused CLICK 1 is followed by DLG OK and then CLICK 2, which cancels the dialog, so
        // that the next value begins with a new PLOT.
        out = h.run("PLOT\nDLG SET 301 " + (dir / "x.pdf").string() + "\nDLG SET 305 " + scale +
                        "\nDLG CLICK 1\nDLG OK\nDLG CLICK 2\n",
                    cad::ed::SourceKind::Terminal);
        EXPECT_NE(out.find("The scale must be Fit or 1:n"), std::string::npos) << scale << out;
        EXPECT_FALSE(fs::exists(dir / "x.pdf")) << scale;
    }
}

// The style names a font that does not exist and the text after it is plotted with it. The line
// break at the start of the searched text makes sure the note begins on a line of its own.
TEST(PlotCommand, AReplacedFontIsReportedOnTheCommandLine) {
    TempDir dir;
    CommandHarness h;
    std::string out = h.run("STYLE odd\nNoSuchFont.ttf\n0 1 0\nTEXT 0,0 2 0 Hello\nPLOT " +
                            (dir / "font.png").string() + " Yes\n");
    EXPECT_NE(out.find("\nFont \"NoSuchFont.ttf\" is not known"), std::string::npos) << out;
}

// With CMDDIA at 0 a terminal source gets the same prompts as a script, and the abbreviation Y is
// enough for Yes.
TEST(PlotCommand, CmddiaZeroAsksOnTheCommandLineEvenForAUser) {
    TempDir dir;
    CommandHarness h;
    h.run("CMDDIA 0\n");
    std::string out =
        h.run("PLOT " + (dir / "typed.pdf").string() + "\nY\n", cad::ed::SourceKind::Terminal);
    EXPECT_NE(out.find("Proceed with plot? No/<Yes>: "), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(dir / "typed.pdf"));
}

} // namespace

namespace {

// A blank ends the file name just as a line break does, so Yes reaches the proceed question. A
// name that itself holds blanks would be split there, which the strcat expression avoids by giving
// the name as one value.
TEST(PlotCommand, FileAndAnswerOnOneScriptLine) {
    TempDir dir;
    CommandHarness h;
    h.run("LINE 0,0 1,1\n\n");
    h.run("PLOT " + (dir / "one.svg").string() + " Yes\n");
    EXPECT_TRUE(fs::exists(dir / "one.svg")) << h.output;
    // A name with blanks comes as an AutoLISP string.
    h.run("PLOT (strcat \"" + (dir / "two words.pdf").string() + "\") Yes\n");
    EXPECT_TRUE(fs::exists(dir / "two words.pdf")) << h.output;
}

} // namespace
