// The stamp option dialogue on the command line.
#include "stamp/commands/StampPrompts.h"

#include "stamp/model/DateFormats.h"
#include "stamp/model/StampSettings.h"
#include "stamp/model/StampText.h"
#include "stamp/model/VistagObj.h"

#include "host/PickEntity.h"

#include "host/acdb.h"
#include "host/aced.h"

#include <cstdio>

namespace vistag {

namespace {

// Runs the question-and-answer part of creating or modifying a stamp on the command line.
// EditStampOptions settles the stamp's kind, loads that kind's stored defaults where a kind was
// picked, tells the caller, and then hands over to optionLoop, which asks for one option at a time
// and lets actOn apply each answer. Every step writes straight into the caller's StampOptions, so
// answers given before a cancel remain there and the returned PromptOutcome says whether to use
// them. The wording, keyword lists and refusal message hang on the PromptVariant passed down
// through all steps. SelectStampEntity stands apart and repeats a pick until it yields a stamp
// text or is cancelled.
struct VariantTexts {
    const char* firstPrompt;
    const char* firstKeywords;
    const char* refusal;
};

// "None" is accepted as a keyword though the prompt does not show it. Short forms such as MB are
// separate keywords, because the host hands back the entry that matched, spelled as in this list.
constexpr VariantTexts kCreateTexts = {
    "\nDrawing name/ModBy/ModTime/PlotBy/PlotTime/<eXit>: ",
    "None Drawing ModBy MB ModTime MT PlotBy PB PlotTime PT eXit", "\nIllegal selection."};
constexpr VariantTexts kModifyTexts = {
    "\nDrawing name/ModBy/ModTime/PlotBy/PlotTime/<Continue>: ",
    "None Drawing ModBy MB ModTime MT PlotBy PB PlotTime PT Continue", "\nIllegal selection!"};

const VariantTexts& textsOf(PromptVariant variant) {
    return variant == PromptVariant::Create ? kCreateTexts : kModifyTexts;
}

struct KindKeyword {
    const char* keyword;
    int kind;
};
// The spellings must equal those in the firstKeywords lists, since the lookup compares exact text.
// Each short form therefore needs its own row: "MB" and "ModBy" both give kModBy.
constexpr KindKeyword kKindKeywords[] = {
    {"None", kLabelsOnly},   {"Drawing", kDwgName}, {"ModBy", kModBy},   {"MB", kModBy},
    {"ModTime", kModTime},   {"MT", kModTime},      {"PlotBy", kPlotBy}, {"PB", kPlotBy},
    {"PlotTime", kPlotTime}, {"PT", kPlotTime},
};

// Gives -1 for a keyword that names no kind, such as "eXit" or "Continue". The create dialogue
// takes that as leaving, the modify dialogue as keeping the present kind.
int kindOfKeyword(const std::string& keyword) {
    for (const KindKeyword& k : kKindKeywords)
        if (keyword == k.keyword)
            return k.kind;
    return -1;
}

struct LoopTexts {
    const char* prompt;
    const char* keywords;
};

// Pairs the prompt with its keyword list for one kind. A keyword added here needs a branch of the
// same spelling in actOn, or choosing it merely asks the loop prompt again. Attach, DEtach and
// Offset appear only when modifying, and not for kinds that reach the default case.
LoopTexts loopTexts(int kind, PromptVariant variant) {
    const bool modify = variant == PromptVariant::Modify;
    switch (kind) {
    case kDwgName:
        return modify ? LoopTexts{"\nPrefix/Suffix/dwgExtension/FullPath/Attach/DEtach/Offset/"
                                  "<Continue>: ",
                                  "Prefix Suffix dwgExtension FullPath FP Attach DEtach Offset "
                                  "Continue"}
                      : LoopTexts{"\nPrefix/Suffix/dwgExtension/FullPath/<Continue>: ",
                                  "Prefix Suffix dwgExtension FullPath FP Continue"};
    case kModBy:
    case kPlotBy:
        return modify ? LoopTexts{"\nPrefix/Suffix/UserName/Attach/DEtach/Offset/<Continue>: ",
                                  "Prefix Suffix UserName UN Attach DEtach Offset Continue"}
                      : LoopTexts{"\nPrefix/Suffix/UserName/<Continue>: ",
                                  "Prefix Suffix UserName UN Continue"};
    case kModTime:
    case kPlotTime:
        return modify ? LoopTexts{"\nPrefix/Suffix/TimeFormat/DateFormat/DateSeparator/Attach/"
                                  "DEtach/Offset/<Continue>: ",
                                  "Prefix Suffix TimeFormat TF DateFormat DF DateSeparator DS "
                                  "Attach DEtach Offset Continue"}
                      : LoopTexts{"\nPrefix/Suffix/TimeFormat/DateFormat/DateSeparator/"
                                  "<Continue>: ",
                                  "Prefix Suffix TimeFormat TF DateFormat DF DateSeparator DS "
                                  "Continue"};
    default:
        return {"\nPrefix/Suffix/<Continue>: ", "Prefix Suffix Continue"};
    }
}

// How one sub-prompt's status ends the dialogue: cancel silently, anything
// but the accepted statuses with the refusal message.
enum class EnterMeans { Something, Nothing };

// Touches outcome only when it returns false. RTNONE, a bare Enter, passes only where the caller
// states that Enter means something; with EnterMeans::Nothing it prints the refusal and fails like
// other unexpected statuses.
bool accepted(int status, EnterMeans enter, const VariantTexts& texts, PromptOutcome& outcome) {
    if (status == RTNORM || (status == RTNONE && enter == EnterMeans::Something))
        return true;
    if (status != RTCAN)
        ads_printf("%s", texts.refusal);
    outcome = PromptOutcome::Failed;
    return false;
}

// Format 0 comes last, in angle brackets, because Enter selects it. The result reads "1 (sample)/2
// (sample)/" and so on up to "<0 (sample)>: ", with the samples drawn using the separator
// currently chosen.
std::string datePrompt(const std::string& separator) {
    std::string prompt;
    for (int i = 1; i < kDateFormatCount; ++i)
        prompt +=
            std::to_string(i) + " (" + FormatSample(i, separator, SampleKind::Catalogue) + ")/";
    prompt += "<0 (" + FormatSample(0, separator, SampleKind::Catalogue) + ")>: ";
    return prompt;
}

// One keyword of the option loop. False when the dialogue ends (outcome
// set).
bool actOn(const std::string& keyword, PromptVariant variant, StampOptions& o,
           PromptOutcome& outcome) {
    const VariantTexts& texts = textsOf(variant);
    const bool modify = variant == PromptVariant::Modify;
    if (keyword == "Prefix") {
        // A new labels-only stamp is asked without showing a current prefix; in the other cases
        // the prefix that Enter would keep stands in the brackets.
        std::string prompt = (!modify && o.stampKind == kLabelsOnly)
                                 ? std::string("\nPrefix label: ")
                                 : "\nPrefix label <" + o.prefix + ">: ";
        // Blanks are allowed so that a label can hold several words; a space then no longer ends
        // the input.
        TextAnswer a = AskText(prompt, o.prefix, Blanks::Allowed);
        if (!accepted(a.status, EnterMeans::Something, texts, outcome))
            return false;
        o.prefix = a.value;
    } else if (keyword == "Suffix") {
        std::string prompt =
            modify ? "\nSuffix label <" + o.suffix + ">: " : std::string("\nSuffix label: ");
        TextAnswer a = AskText(prompt, o.suffix, Blanks::Allowed);
        // RTNONE is refused here and ends the dialogue, unlike at the prefix prompt. An empty
        // answer that arrives as RTNORM still passes, and AskText has by then replaced it with the
        // current suffix.
        if (!accepted(a.status, EnterMeans::Nothing, texts, outcome))
            return false;
        o.suffix = a.value;
    } else if (keyword == "dwgExtension" || keyword == "FullPath" || keyword == "FP") {
        const bool ext = keyword == "dwgExtension";
        KeywordAnswer a = AskKeyword("Yes No", ext ? "\nInclude .dwg extension -- No/<Yes>: "
                                                   : "\nShow Full Path -- No/<Yes>: ");
        if (!accepted(a.status, EnterMeans::Something, texts, outcome))
            return false;
        // Enter counts as Yes, the bracketed default, whatever the option held before. A keyword
        // that is neither Yes nor No gives -1 and leaves the option alone.
        int value = a.status == RTNONE || a.keyword == "Yes" ? 1 : a.keyword == "No" ? 0 : -1;
        if (value >= 0)
            (ext ? o.includeExt : o.includePath) = value;
    } else if (keyword == "UserName" || keyword == "UN") {
        KeywordAnswer a = AskKeyword("Environment Logon AcadLogin AL",
                                     "\nEnvironment variable/AcadLogin/<Logon name>: ");
        if (!accepted(a.status, EnterMeans::Something, texts, outcome))
            return false;
        if (a.status == RTNONE || a.keyword == "Logon") {
            o.userType = 0;
        } else if (a.keyword == "AcadLogin" || a.keyword == "AL") {
            o.userType = 1;
        } else if (a.keyword == "Environment") {
            // The type is stored before the variable name is asked, so a cancel at the next prompt
            // leaves userType at 2 beside the old envVar.
            o.userType = 2;
            std::string prompt = modify ? "\nEnvironment variable <" + o.envVar + ">: "
                                        : std::string("\nEnvironment variable: ");
            // Without blanks allowed, a space ends the input, so the name is a single word.
            TextAnswer t = AskText(prompt, o.envVar, Blanks::NotAllowed);
            if (!accepted(t.status, EnterMeans::Nothing, texts, outcome))
                return false;
            o.envVar = t.value;
        }
    } else if (keyword == "TimeFormat" || keyword == "TF") {
        KeywordAnswer a =
            AskKeyword("Current Military Standard", "\nCurrent locale/Military/<Standard>: ");
        if (!accepted(a.status, EnterMeans::Something, texts, outcome))
            return false;
        // Enter stores 1 for Standard even if another format was set before; it does not keep the
        // current value.
        if (a.status == RTNONE || a.keyword == "Standard")
            o.timeFormat = 1;
        else if (a.keyword == "Military")
            o.timeFormat = 2;
        else if (a.keyword == "Current")
            o.timeFormat = 0;
    } else if (keyword == "DateFormat" || keyword == "DF") {
        KeywordAnswer a = AskKeyword("0 1 2 3 4 5 6", datePrompt(o.dateSep));
        if (!accepted(a.status, EnterMeans::Something, texts, outcome))
            return false;
        // Enter stores format 0 instead of keeping the present one. Otherwise the digit becomes
        // its number: "4" gives '4' - '0' = 4. The range test matches the keyword list 0 to 6.
        if (a.status == RTNONE)
            o.dateFormat = 0;
        else if (a.keyword.size() == 1 && a.keyword[0] >= '0' && a.keyword[0] <= '6')
            o.dateFormat = a.keyword[0] - '0';
    } else if (keyword == "DateSeparator" || keyword == "DS") {
        TextAnswer a =
            AskText("\nDate Separator <" + o.dateSep + ">: ", o.dateSep, Blanks::Allowed);
        if (!accepted(a.status, EnterMeans::Something, texts, outcome))
            return false;
        o.dateSep = a.value;
    } else if (modify && keyword == "Attach") {
        // Only the wish is recorded here; no link between stamps is made or removed.
        o.attach = true;
    } else if (modify && keyword == "DEtach") {
        o.attach = false;
    } else if (modify && keyword == "Offset") {
        ads_initget(0, nullptr);
        ads_real d = 0.0;
        // Any status but RTNORM, a cancel included, leaves the offset as it was and returns to the
        // option loop, unlike the other sub-prompts.
        if (ads_getdist(
                nullptr,
                ("\nEnter offset from attachment Plot Stamp Entity <" + o.offset + ">:").c_str(),
                &d) == RTNORM) {
            char text[64];
            // The offset is kept as text with three decimals, so a distance of 2.5 becomes
            // "2.500".
            std::snprintf(text, sizeof text, "%.3f", d);
            o.offset = text;
        }
    }
    return true;
}

PromptOutcome optionLoop(PromptVariant variant, StampOptions& options) {
    const VariantTexts& texts = textsOf(variant);
    for (;;) {
        LoopTexts loop = loopTexts(options.stampKind, variant);
        KeywordAnswer a = AskKeyword(loop.keywords, loop.prompt);
        // Enter finishes the loop successfully, as the prompt's <Continue> promises. It has to be
        // tested before accepted, which would refuse it here.
        if (a.status == RTNONE)
            return PromptOutcome::Done;
        PromptOutcome outcome = PromptOutcome::Failed;
        if (!accepted(a.status, EnterMeans::Nothing, texts, outcome))
            return outcome;
        if (a.keyword == "Continue")
            return PromptOutcome::Done;
        if (!actOn(a.keyword, variant, options, outcome))
            return outcome;
    }
}

} // namespace

KeywordAnswer AskKeyword(const char* keywords, const std::string& prompt) {
    // The keyword list holds only for the next input call, so it has to be set directly before
    // ads_getkword.
    ads_initget(0, keywords);
    char buffer[512] = {0};
    KeywordAnswer answer;
    answer.status = ads_getkword(prompt.c_str(), buffer);
    // The keyword stays empty for every other status, so callers test the status before they
    // compare it.
    if (answer.status == RTNORM)
        answer.keyword = buffer;
    return answer;
}

// Because an empty answer is replaced by current, this prompt cannot blank a value. The value is
// filled in for failed statuses too, so callers check the status before storing it.
TextAnswer AskText(const std::string& prompt, const std::string& current, Blanks blanks) {
    char buffer[kMaxStringAnswer + 1] = {0};
    TextAnswer answer;
    answer.status = ads_getstring(blanks == Blanks::Allowed ? 1 : 0, prompt.c_str(), buffer);
    answer.value = (answer.status == RTNONE || buffer[0] == '\0') ? current : std::string(buffer);
    return answer;
}

AcDbText* SelectStampEntity(const char* prompt, AcDb::OpenMode mode, AcDbObjectId excluded) {
    for (;;) {
        AcDbEntity* picked = nullptr;
        int rc = excluded.isNull() ? PickEntity(prompt, mode, picked)
                                   : PickOtherEntity(prompt, mode, excluded, picked);
        if (rc == RTCAN)
            return nullptr;
        // Anything but a cancel that yields no entity counts as a miss and asks again.
        if (picked == nullptr) {
            ads_printf("\nYou have not chosen a legal entity!");
            continue;
        }
        // The cast gives null for an entity that is not text, which then skips the stamp lookup
        // and ends in the same message as a text without a stamp object.
        AcDbText* text = AcDbText::cast(picked);
        VistagObj* stamp = text != nullptr ? FindStampObject(text) : nullptr;
        if (stamp == nullptr) {
            ads_printf("\nYou have not chosen a Plot Stamp Text entity!");
            // A rejected entity is closed before the next pick, or it would stay open with nobody
            // left holding its pointer.
            picked->close();
            continue;
        }
        // The stamp object only proved that the text is a stamp, so it is closed here while the
        // text stays open.
        stamp->close();
        return text;
    }
}

void loadKindDefaults(int kind, StampOptions& o) {
    const char* section = kindKey(kind);
    // A kind without a settings section leaves all values as they are.
    if (section == nullptr)
        return;
    ReadSetting(section, "Prefix", o.prefix);
    ReadSetting(section, "Suffix", o.suffix);
    switch (kind) {
    case kDwgName:
        ReadSetting(section, "IncludePath", o.includePath);
        ReadSetting(section, "IncludeExt", o.includeExt);
        break;
    case kModBy:
    case kPlotBy:
        ReadSetting(section, "UserType", o.userType);
        ReadSetting(section, "EnvVar", o.envVar);
        break;
    // Both time kinds land here, as would any other kind that has a section.
    default:
        ReadSetting(section, "TimeFormat", o.timeFormat);
        ReadSetting(section, "DateFormat", o.dateFormat);
        ReadSetting(section, "DateSep", o.dateSep);
        break;
    }
}

PromptOutcome EditStampOptions(PromptVariant variant, StampOptions& options,
                               const std::function<void(int kind)>& kindChosen) {
    const VariantTexts& texts = textsOf(variant);
    KeywordAnswer first = AskKeyword(texts.firstKeywords, texts.firstPrompt);
    if (variant == PromptVariant::Create) {
        // Enter quits because <eXit> is the default, and a cancel quits just as silently. Only the
        // remaining statuses print the refusal.
        if (first.status == RTNONE || first.status == RTCAN ||
            (first.status == RTNORM && first.keyword == "eXit"))
            return PromptOutcome::Quit;
        if (first.status != RTNORM) {
            ads_printf("%s", texts.refusal);
            return PromptOutcome::Failed;
        }
        int kind = kindOfKeyword(first.keyword);
        if (kind < 0)
            return PromptOutcome::Quit;
        options.stampKind = kind;
        loadKindDefaults(kind, options);
    } else {
        if (first.status == RTCAN)
            return PromptOutcome::Failed;
        if (first.status != RTNORM && first.status != RTNONE) {
            ads_printf("%s", texts.refusal);
            return PromptOutcome::Failed;
        }
        // Enter and "Continue" both come out as -1, which keeps the kind and its values and goes
        // on to the options.
        int kind = first.status == RTNONE ? -1 : kindOfKeyword(first.keyword);
        // Switching to labels only starts with both labels empty instead of loading defaults;
        // choosing None in the create dialogue does go through loadKindDefaults.
        if (kind == kLabelsOnly) {
            options.stampKind = kLabelsOnly;
            options.prefix.clear();
            options.suffix.clear();
        } else if (kind >= 0) {
            options.stampKind = kind;
            loadKindDefaults(kind, options);
        }
    }
    // Runs after the defaults are loaded and before the first option prompt, also when the kind
    // was kept. The test is needed because calling an empty std::function throws.
    if (kindChosen)
        kindChosen(options.stampKind);
    // When modifying, a kept kind comes from the caller and may lie outside the known range; it
    // then gets no option loop but still counts as done.
    if (options.stampKind < kDwgName || options.stampKind > kLabelsOnly)
        return PromptOutcome::Done;
    return optionLoop(variant, options);
}

} // namespace vistag
