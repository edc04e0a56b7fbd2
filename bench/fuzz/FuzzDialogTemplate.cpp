// Fuzz target for the dialog template parser: any text must give dialogs or
// errors with their lines, never a crash, a hang or a leak.
#include "platform/ui/TemplateParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ui::ParsedTemplates parsed = ui::parseTemplates(text, "fuzz.dlg", "fuzz");
    for (const ui::TemplateError& error : parsed.errors)
        if (error.message.empty())
            std::abort(); // every mistake says what it is
    return 0;
}
