// The per-user folder and file replacement, over the base and Windows layers.
#include "host/SupportFiles.h"

#include "platform/base/AtomicFile.h"
#include "platform/win/UserFolders.h"

std::filesystem::path UserSupportFolder() {
    return win::cadhostHome();
}

std::error_code ReplaceFileContents(const std::filesystem::path& file, std::string_view content) {
    base::AtomicFile replacement(file);
    if (replacement.error())
        return replacement.error();
    replacement.write(content);
    return replacement.commit();
}
