// Finds the stroke font for a text style's font file name, reads each font
// once, and reports once per name when a text must fall back to the default.
#pragma once

#include "platform/cad/plot/OutlineFont.h"
#include "platform/cad/plot/StrokeFont.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace cad::plot {

/// The font file names of text styles and the Hershey fonts that draw them.
/// A name is compared without its folder, without regard to case and without
/// a ".shx" or ".jhf" extension ("C:\Fonts\ROMANS.SHX" is "romans").
///
///   style font file                  Hershey font (.jhf)
///   (empty), txt, simplex, romans,   rowmans   Roman simplex, the default
///   monotxt (drawn proportional)
///   romand                           rowmand   Roman duplex
///   romanc                           timesr    Roman complex
///   romant                           rowmant   Roman triplex
///   italic, italicc                  timesi    Italic complex
///   italict                          timesib   Italic triplex
///   scripts / scriptc                scripts / scriptc
///   greeks / greekc                  greeks / greekc
///   gothice, gothic                  gothiceng English gothic
///   gothicg / gothici                gothicger / gothicita
///   cyrillic / cyriltlc              cyrillic / cyrilc_1
///   syastro, symeteo, symusic        astrology, meteorology, music
///   the name of a Hershey font       that font ("futural", "timesrb", ...)
///
/// Any other name (a TrueType file, an unknown shape font) is drawn with the
/// default font, and that is reported once per name.
///
/// Characters a font lacks are taken from the Cyrillic and Greek of its
/// weight: for the simplex fonts the simplex Cyrillic made from rowmans
/// (`SimplexCyrillic.h`) and greeks; for the others cyrilc_1 and cyrillic
/// (the Cyrillic of Debian's set, complex) and greekc; then from the outline
/// fonts (`OutlineFont`). Characters none has are drawn as open boxes.
class FontRegistry {
public:
    using Reporter = std::function<void(const std::string& message)>;

    /// Fonts are read from `folder`, outline fonts from `outlineFiles`;
    /// fallbacks are told to `reporter` (to the standard error stream when
    /// it is empty).
    explicit FontRegistry(
        std::filesystem::path folder, Reporter reporter = {},
        std::vector<std::filesystem::path> outlineFiles = OutlineFont::defaultFiles());

    /// The registry that plots and text measurement use unless given
    /// another, reading Debian's Hershey font folder.
    static FontRegistry& shared();
    static std::filesystem::path defaultFolder();

    /// Routes the fallback reports, e.g. to the command line of the host.
    void setReporter(Reporter reporter);

    /// The Hershey font name (file stem) for a style's font file name, from
    /// the table above; empty for a name the table does not know.
    static std::string hersheyNameFor(std::string_view styleFontFile);

    /// The font that draws texts of a style with this font file name; never
    /// null. Falls back to the default font when the name is unknown or its
    /// font cannot be read, and to boxes when not even the default can be
    /// read; each such case is reported once per name.
    std::shared_ptr<const StrokeFont> font(std::string_view styleFontFile);
    std::shared_ptr<const StrokeFont> defaultFont();

private:
    // Reads a Hershey font by stem; null with the reason when it cannot.
    std::shared_ptr<const StrokeFont> load(const std::string& stem, std::string& reason);
    std::shared_ptr<const StrokeFont> defaultLocked(std::string& report);
    // The font of a stem with its fallbacks; null when it cannot be read.
    std::shared_ptr<const StrokeFont> withFallbacks(const std::string& stem, std::string& reason);
    // Made once from rowmans and greeks; null when they cannot be read.
    std::shared_ptr<const StrokeFont> simplexCyrillicLocked();

    std::filesystem::path m_folder;
    std::mutex m_mutex;
    Reporter m_reporter;
    std::map<std::string, std::shared_ptr<const StrokeFont>> m_byStyleName;
    std::map<std::string, std::shared_ptr<const StrokeFont>> m_byStem;
    std::map<std::string, std::shared_ptr<const StrokeFont>> m_withFallbacks;
    std::shared_ptr<const StrokeFont> m_simplexCyrillic;
    // The outline font reports through this, which outlives the registry
    // with the fonts that hold the outline font.
    struct OutlineReporter {
        std::mutex mutex;
        Reporter reporter;
    };
    std::shared_ptr<OutlineReporter> m_outlineReporter;
    std::shared_ptr<const OutlineFont> m_outline;
    std::shared_ptr<const StrokeFont> m_default;
};

} // namespace cad::plot
