// The command-line dialogue of PSCREATE and PSMODIFY about a stamp's kind,
// labels and options, the small prompt operations it is built from, and the
// selection of a stamp text. Everything here edits working values only; the
// commands decide what becomes of them.
#pragma once

#include "host/acdb.h"

#include <functional>
#include <string>

class AcDbText;

namespace vistag {

/// The working values: the fields of a VistagObj, and for the modify
/// dialogue (and the editor dialog) the link to a master.
struct StampOptions {
    int stampKind = 0;
    std::string prefix;
    std::string suffix;
    int timeFormat = 0;
    int includePath = 0;
    int includeExt = 1;
    int userType = 0;
    std::string envVar;
    int dateFormat = 0;
    std::string dateSep;
    /// The stamp shall follow a master stamp.
    bool attach = false;
    /// The gap to the master as typed or shown with three decimals.
    std::string offset;
};

/// Which command runs the dialogue; it decides prompts, keywords and the
/// refusal message.
enum class PromptVariant { Create, Modify };
enum class PromptOutcome { Done, Quit, Failed };

struct KeywordAnswer {
    int status = 0;
    std::string keyword;
};

/// A keyword request with the list and no input flags.
KeywordAnswer AskKeyword(const char* keywords, const std::string& prompt);

struct TextAnswer {
    int status = 0;
    std::string value;
};
enum class Blanks { Allowed, NotAllowed };
/// A string request; Enter or an empty answer keeps `current`.
TextAnswer AskText(const std::string& prompt, const std::string& current, Blanks blanks);

/// Asks until a stamp text is picked (opened in `mode`, the caller closes
/// it) or the pick is cancelled (null). A miss prints "\nYou have not chosen
/// a legal entity!", another entity "\nYou have not chosen a Plot Stamp Text
/// entity!", and the pick is asked again. With `excluded` not null, picking
/// that entity is refused.
AcDbText* SelectStampEntity(const char* prompt, AcDb::OpenMode mode,
                            AcDbObjectId excluded = AcDbObjectId());

/// Loads the settings store's defaults of a kind (0 to 4) over the values.
void loadKindDefaults(int kind, StampOptions& options);

/// The dialogue: the kind prompt, then the option loop of the kind until
/// "Continue". `kindChosen` (may be empty) runs once the kind prompt has
/// been answered with the kind it settled. Done, Quit (create only: the
/// user left) or Failed (cancelled, or refused with the message printed).
PromptOutcome EditStampOptions(PromptVariant variant, StampOptions& options,
                               const std::function<void(int kind)>& kindChosen = {});

} // namespace vistag
