// Finding dialog templates and other resource files. Resource folders are
// searched in the order they were added, then the folder that the build
// copies beside the modules (`<folder of libui>/resources`). Inside a folder,
// the templates of a module lie in `dialogs/<module>/*.dlg`.
#pragma once

#include "platform/ui/Template.h"
#include "platform/ui/TemplateParser.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Resources {
public:
    /// The process-wide instance that dialogs use.
    static Resources& global();

    /// An instance that searches only the folders added to it.
    Resources() = default;
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    /// Adds a folder to search (after those added before, before the
    /// default). Adding a folder twice has no effect. Forgets cached modules,
    /// so a later lookup sees the new folder.
    void addFolder(const std::filesystem::path& folder);
    /// Also search the folder beside the ui module (global() does this).
    void addDefaultFolder();
    std::vector<std::filesystem::path> folders() const;

    struct DialogLookup {
        const DialogTemplate* dialog = nullptr; ///< valid until the next addFolder
        std::string error; ///< why there is none: not found, or the template's mistakes
    };
    /// The template `id` of `module`, from the first folder that defines it.
    /// A template file with mistakes makes every lookup of that module report
    /// them (a broken installation must not look like a missing dialog).
    DialogLookup findDialog(std::string_view module, int id);

    /// Parses every template file of every module of every folder and
    /// returns every mistake; also reports a dialog id defined twice in one
    /// module. Used by the test that checks all shipped templates.
    std::vector<TemplateError> checkAll();

    /// The first existing `<folder>/<relative>`, or nothing.
    std::optional<std::filesystem::path> findFile(const std::filesystem::path& relative) const;

    /// The folder the build copies resources to: `resources` beside the ui
    /// module. Empty when the module's own path cannot be found.
    static std::filesystem::path defaultFolder();

private:
    struct Module {
        std::vector<std::unique_ptr<DialogTemplate>> dialogs;
        std::vector<TemplateError> errors;
    };
    Module& loadModule(std::string_view module);

    mutable std::mutex m_mutex;
    std::vector<std::filesystem::path> m_folders;
    std::map<std::string, Module, std::less<>> m_modules;
};

} // namespace ui
