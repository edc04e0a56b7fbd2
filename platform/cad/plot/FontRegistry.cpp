// The font table and the per-name fallback reports.
#include "platform/cad/plot/FontRegistry.h"

#include "platform/cad/plot/JhfReader.h"
#include "platform/cad/plot/SimplexCyrillic.h"

#include <algorithm>
#include <iostream>

namespace cad::plot {

namespace {

// Turns a style's font file name into a stroke font in steps: the name is normalised, mapped to a
// Hershey stem, its file read, and a copy of the font given its fallbacks. Style names, bare fonts
// and fonts with fallbacks are cached in separate maps, so a repeated request stops at the first
// map that knows it. The private loading methods take no lock themselves and rely on `font()` or
// `defaultFont()` holding `m_mutex`. Those two gather their reports under the lock and send them
// after releasing it. The outline font reports through a separate shared object with its own
// mutex.
constexpr const char* kDefaultStem = "rowmans";

struct Mapping {
    std::string_view styleName;
    std::string_view stem;
};

// Style names here must already be in the form `normalise` returns, as they are compared exactly:
// an entry "ROMANS" or "romans.shx" would not match. The empty entry gives a style without a font
// file the default font.
constexpr Mapping kTable[] = {
    {"", "rowmans"},          {"txt", "rowmans"},         {"simplex", "rowmans"},
    {"romans", "rowmans"},    {"monotxt", "rowmans"},     {"romand", "rowmand"},
    {"romanc", "timesr"},     {"romant", "rowmant"},      {"italic", "timesi"},
    {"italicc", "timesi"},    {"italict", "timesib"},     {"scripts", "scripts"},
    {"scriptc", "scriptc"},   {"greeks", "greeks"},       {"greekc", "greekc"},
    {"gothic", "gothiceng"},  {"gothice", "gothiceng"},   {"gothicg", "gothicger"},
    {"gothici", "gothicita"}, {"cyrillic", "cyrillic"},   {"cyriltlc", "cyrilc_1"},
    {"syastro", "astrology"}, {"symeteo", "meteorology"}, {"symusic", "music"},
};

// The Hershey fonts of Debian's set, which a style may also name directly.
constexpr std::string_view kHersheyStems[] = {
    "astrology", "cursive",   "cyrilc_1",  "cyrillic",  "futural", "futuram",     "gothgbt",
    "gothgrt",   "gothiceng", "gothicger", "gothicita", "gothitt", "greek",       "greekc",
    "greeks",    "japanese",  "markers",   "mathlow",   "mathupp", "meteorology", "music",
    "rowmand",   "rowmans",   "rowmant",   "scriptc",   "scripts", "symbolic",    "timesg",
    "timesi",    "timesib",   "timesr",    "timesrb",
};

// The single-stroke fonts; the rest draw with doubled or serifed strokes,
// and take the complex Greek.
constexpr std::string_view kSimplexStems[] = {
    "rowmans", "futural", "scripts", "greeks", "greek",       "cursive",  "astrology",
    "markers", "mathlow", "mathupp", "music",  "meteorology", "symbolic", "japanese",
};

// Drawings written on other systems carry Windows paths in their font
// names, so both separators end a folder here.
std::string normalise(std::string_view name) {
    // "C:\Fonts\ROMANS.SHX" has its last separator at index 8, so nine characters go and
    // "ROMANS.SHX" is left, which ends up as "romans".
    std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    std::string key(name);
    // Only ASCII letters change, whatever the locale, so the bytes of a multibyte character pass
    // through intact.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    for (std::string_view ext : {".shx", ".jhf"}) {
        // The strict size test keeps a name that is nothing but an extension: ".shx" stays as it
        // is and does not turn into the empty name, which stands for the default font.
        if (key.size() > ext.size() && key.compare(key.size() - ext.size(), ext.size(), ext) == 0) {
            key.resize(key.size() - ext.size());
            break;
        }
    }
    // Runs after the extension is gone, so "romans .shx" also becomes "romans".
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    return key;
}

} // namespace

FontRegistry::FontRegistry(std::filesystem::path folder, Reporter reporter,
                           std::vector<std::filesystem::path> outlineFiles)
    : m_folder(std::move(folder)), m_reporter(reporter),
      m_outlineReporter(std::make_shared<OutlineReporter>()) {
    m_outlineReporter->reporter = std::move(reporter);
    m_outline = std::make_shared<const OutlineFont>(
        std::move(outlineFiles), [sink = m_outlineReporter](const std::string& message) {
            // The reporter is copied under the lock and called outside it, so it may itself call
            // `setReporter` without waiting for a mutex its own thread holds.
            Reporter reporter;
            {
                std::lock_guard lock(sink->mutex);
                reporter = sink->reporter;
            }
            reporter ? reporter(message) : void(std::cerr << message << '\n');
        });
}

FontRegistry& FontRegistry::shared() {
    // Built on the first call, which C++ makes safe between threads. It starts without a reporter,
    // so messages go to the standard error stream until `setReporter` is called.
    static FontRegistry registry(defaultFolder());
    return registry;
}

std::filesystem::path FontRegistry::defaultFolder() {
    return "/usr/share/hershey-fonts";
}

// The two mutexes are taken one after the other, not nested, so no lock order arises here. A call
// that has already copied the old reporter still reports to that one.
void FontRegistry::setReporter(Reporter reporter) {
    {
        std::lock_guard lock(m_outlineReporter->mutex);
        m_outlineReporter->reporter = reporter;
    }
    std::lock_guard lock(m_mutex);
    m_reporter = std::move(reporter);
}

// Reads constant tables only and so needs no lock. "ITALIC.SHX" is found in the style table as
// "timesi"; "futural" is not there and is returned as its own stem.
std::string FontRegistry::hersheyNameFor(std::string_view styleFontFile) {
    std::string key = normalise(styleFontFile);
    for (const Mapping& m : kTable) {
        if (m.styleName == key)
            return std::string(m.stem);
    }
    for (std::string_view stem : kHersheyStems) {
        if (stem == key)
            return key;
    }
    // Shape fonts of the gothic family come in more variants than Debian's
    // set has; the English one stands for the rest.
    if (key.rfind("gothic", 0) == 0)
        return "gothiceng";
    return {};
}

// The caller holds `m_mutex`. A failure is not cached, so a later request for the stem tries the
// file again; `reason` is set only on failure.
std::shared_ptr<const StrokeFont> FontRegistry::load(const std::string& stem, std::string& reason) {
    if (auto it = m_byStem.find(stem); it != m_byStem.end())
        return it->second;
    JhfResult result = readJhfFile(m_folder / (stem + ".jhf"));
    if (!result) {
        reason = result.error;
        return nullptr;
    }
    m_byStem.emplace(stem, result.font);
    return result.font;
}

// Goes through `load`, not `withFallbacks`: the latter calls this method while building rowmans,
// and the two would recurse without end.
std::shared_ptr<const StrokeFont> FontRegistry::simplexCyrillicLocked() {
    if (!m_simplexCyrillic) {
        std::string ignored;
        auto roman = load("rowmans", ignored);
        auto greek = load("greeks", ignored);
        if (roman && greek)
            m_simplexCyrillic = makeSimplexCyrillic(*roman, *greek);
    }
    return m_simplexCyrillic;
}

// For "rowmans" the stroke fallbacks are, in order, the simplex Cyrillic, cyrilc_1, cyrillic and
// greeks; for "timesr" they are cyrilc_1, cyrillic and greekc.
std::shared_ptr<const StrokeFont> FontRegistry::withFallbacks(const std::string& stem,
                                                              std::string& reason) {
    if (auto it = m_withFallbacks.find(stem); it != m_withFallbacks.end())
        return it->second;
    std::shared_ptr<const StrokeFont> base = load(stem, reason);
    if (!base)
        return nullptr;
    const bool simplex = std::find(std::begin(kSimplexStems), std::end(kSimplexStems), stem) !=
                         std::end(kSimplexStems);
    FontFallbacks fallbacks;
    if (simplex) {
        if (auto cyrillic = simplexCyrillicLocked())
            fallbacks.strokeFonts.push_back(std::move(cyrillic));
    }
    // A fallback font that cannot be read leaves its letters to the
    // outline font.
    for (const char* other : {"cyrilc_1", "cyrillic", simplex ? "greeks" : "greekc"}) {
        std::string ignored;
        // Keeps a font from being its own fallback: "greeks" gets no second greeks.
        if (other != stem) {
            if (auto font = load(other, ignored))
                fallbacks.strokeFonts.push_back(std::move(font));
        }
    }
    fallbacks.outline = m_outline;
    // The fallbacks go onto a copy, so the entry in `m_byStem` stays bare for use as a fallback of
    // other fonts. A fallback that could not be read now stays left out, since the result is
    // cached.
    auto font = std::make_shared<const StrokeFont>(*base, std::move(fallbacks));
    m_withFallbacks.emplace(stem, font);
    return font;
}

// `report` is filled at most once per registry: after a failure the boxes font is kept as
// `m_default`, and later calls return it at the top.
std::shared_ptr<const StrokeFont> FontRegistry::defaultLocked(std::string& report) {
    if (m_default)
        return m_default;
    std::string reason;
    m_default = withFallbacks(kDefaultStem, reason);
    if (!m_default) {
        report =
            "The default stroke font cannot be read (" + reason + "); texts are drawn as boxes.";
        m_default = StrokeFont::boxesOnly("boxes");
    }
    return m_default;
}

std::shared_ptr<const StrokeFont> FontRegistry::defaultFont() {
    std::string report;
    std::shared_ptr<const StrokeFont> font;
    Reporter reporter;
    {
        std::lock_guard lock(m_mutex);
        font = defaultLocked(report);
        reporter = m_reporter;
    }
    if (!report.empty())
        reporter ? reporter(report) : void(std::cerr << report << '\n');
    return font;
}

std::shared_ptr<const StrokeFont> FontRegistry::font(std::string_view styleFontFile) {
    std::string key = normalise(styleFontFile);
    std::vector<std::string> reports;
    std::shared_ptr<const StrokeFont> font;
    Reporter reporter;
    {
        std::lock_guard lock(m_mutex);
        reporter = m_reporter;
        // A hit returns without reporting, which limits the reports to one round per normalised
        // name: "TXT" and "txt.shx" share an entry.
        if (auto it = m_byStyleName.find(key); it != m_byStyleName.end())
            return it->second;
        std::string stem = hersheyNameFor(key);
        std::string reason;
        if (!stem.empty())
            font = withFallbacks(stem, reason);
        // If the stem is the default's own, no message about the name is added, as `defaultLocked`
        // reports that failure. If rowmand and rowmans both fail on a first request for "romand",
        // two reports go out, the default's first.
        if (!font) {
            std::string defaultReport;
            font = defaultLocked(defaultReport);
            if (!defaultReport.empty())
                reports.push_back(defaultReport);
            if (stem.empty()) {
                reports.push_back("Font \"" + std::string(styleFontFile) +
                                  "\" is not known; its texts are drawn with the font \"" +
                                  font->name() + "\".");
            } else if (stem != kDefaultStem) {
                reports.push_back("Font \"" + std::string(styleFontFile) + "\" cannot be read (" +
                                  reason + "); its texts are drawn with the font \"" +
                                  font->name() + "\".");
            }
        }
        // Substitutes are stored too. The lock has been held since the lookup, so two threads
        // asking for the same new name cannot both report it.
        m_byStyleName.emplace(key, font);
    }
    // Sent without the lock, so a reporter may call back into the registry.
    for (const std::string& report : reports)
        reporter ? reporter(report) : void(std::cerr << report << '\n');
    return font;
}

} // namespace cad::plot
