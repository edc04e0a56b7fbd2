// Lookup of dialog templates in the registered resource folders.
#include "platform/ui/Resources.h"

#include <algorithm>
#include <dlfcn.h>
#include <system_error>

namespace ui {

namespace fs = std::filesystem;

namespace {

/// The template files of one module folder, in name order so that loading
/// is the same on every machine.
std::vector<fs::path> templateFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code overloads do not throw: a folder that does not exist sets ec at once and
    // yields an empty list, so a module need not be present in every resource folder.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".dlg" && it->is_regular_file(ec))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string joinErrors(const std::vector<TemplateError>& errors) {
    std::string text;
    for (const TemplateError& e : errors) {
        if (!text.empty())
            text += "; ";
        text += e.text();
    }
    return text;
}

} // namespace

Resources& Resources::global() {
    // The instance is created once, even with several threads calling, and is never deleted, so it
    // stays usable while other static objects are destroyed at exit.
    static Resources* instance = [] {
        auto* r = new Resources();
        r->addDefaultFolder();
        return r;
    }();
    return *instance;
}

void Resources::addFolder(const fs::path& folder) {
    std::lock_guard lock(m_mutex);
    // An empty or already registered folder returns before the cache is cleared, so repeating a
    // call neither changes the search order nor forces a reload.
    if (folder.empty() || std::find(m_folders.begin(), m_folders.end(), folder) != m_folders.end())
        return;
    // The default folder stays last, so folders the program adds come first.
    fs::path fallback = defaultFolder();
    // Inserting just before the default keeps the order of the calls: from [default], adding A and
    // then B gives [A, default] and then [A, B, default], so A is searched before B.
    auto at = std::find(m_folders.begin(), m_folders.end(), fallback);
    if (!fallback.empty() && folder != fallback && at != m_folders.end())
        m_folders.insert(at, folder);
    else
        m_folders.push_back(folder);
    // Cached modules were built from the old folder list. Clearing them destroys their templates,
    // so a pointer obtained earlier from findDialog must not be used after this.
    m_modules.clear();
}

void Resources::addDefaultFolder() {
    fs::path folder = defaultFolder();
    if (folder.empty())
        return;
    std::lock_guard lock(m_mutex);
    if (std::find(m_folders.begin(), m_folders.end(), folder) == m_folders.end())
        m_folders.push_back(folder);
    m_modules.clear();
}

std::vector<fs::path> Resources::folders() const {
    std::lock_guard lock(m_mutex);
    return m_folders;
}

// Takes no lock itself: the caller must hold m_mutex, also while it uses the returned reference.
// The result is cached even when it has errors or no dialogs, so edited files are not read again
// until a folder call clears the cache.
Resources::Module& Resources::loadModule(std::string_view module) {
    auto found = m_modules.find(module);
    if (found != m_modules.end())
        return found->second;
    Module& loaded = m_modules[std::string(module)];
    for (const fs::path& folder : m_folders) {
        std::vector<fs::path> files =
            templateFiles(folder / "dialogs" / fs::path(std::string(module)));
        // Within one folder a dialog id must be unique across the module's
        // files; a later folder only fills in ids the earlier ones lack.
        std::map<int, std::string> here;
        for (const fs::path& file : files) {
            ParsedTemplates parsed = parseTemplateFile(file, module);
            loaded.errors.insert(loaded.errors.end(), parsed.errors.begin(), parsed.errors.end());
            for (DialogTemplate& d : parsed.dialogs) {
                // Files come in name order, so if a.dlg and b.dlg both define dialog 100, the one
                // in a.dlg is kept and the error is placed at b.dlg, naming the position in a.dlg.
                auto [it, fresh] = here.emplace(d.id, d.file + ":" + std::to_string(d.line));
                if (!fresh) {
                    loaded.errors.push_back({d.file, d.line,
                                             "dialog " + std::to_string(d.id) + " of module " +
                                                 std::string(module) + " is already defined at " +
                                                 it->second});
                    continue;
                }
                // Not an error, unlike a repeat within one folder: if the first folder has 100 and
                // the next has 100 and 200, the module ends up with the first folder's 100 and the
                // second's 200.
                bool earlier = std::any_of(loaded.dialogs.begin(), loaded.dialogs.end(),
                                           [&](const auto& p) { return p->id == d.id; });
                if (!earlier)
                    loaded.dialogs.push_back(std::make_unique<DialogTemplate>(std::move(d)));
            }
        }
    }
    return loaded;
}

Resources::DialogLookup Resources::findDialog(std::string_view module, int id) {
    std::lock_guard lock(m_mutex);
    Module& m = loadModule(module);
    // One mistake anywhere in the module fails every lookup in it, even of an id that was parsed
    // correctly, and the text lists all the mistakes.
    if (!m.errors.empty())
        return {nullptr, "the templates of module " + std::string(module) +
                             " have mistakes: " + joinErrors(m.errors)};
    for (const auto& d : m.dialogs)
        if (d->id == id)
            return {d.get(), {}};
    std::string searched;
    for (const fs::path& folder : m_folders)
        searched +=
            (searched.empty() ? "" : ", ") + (folder / "dialogs" / std::string(module)).string();
    return {nullptr, "no dialog " + std::to_string(id) + " in module " + std::string(module) +
                         " (searched " + (searched.empty() ? std::string("no folders") : searched) +
                         ")"};
}

std::vector<TemplateError> Resources::checkAll() {
    // Works on a copy of the folder list and parses the files afresh, so the lock is not held
    // during the reading and the cache is neither used nor filled.
    std::vector<fs::path> folderList = folders();
    std::vector<TemplateError> errors;
    for (const fs::path& folder : folderList) {
        std::error_code ec;
        std::vector<fs::path> modules;
        for (fs::directory_iterator it(folder / "dialogs", ec), end; !ec && it != end;
             it.increment(ec))
            if (it->is_directory(ec))
                modules.push_back(it->path());
        // Directory iteration has no defined order; sorting makes the errors come out in the same
        // order on each run.
        std::sort(modules.begin(), modules.end());
        for (const fs::path& moduleFolder : modules) {
            std::string module = moduleFolder.filename().string();
            // Starts empty for each module folder, so, as in loadModule, an id repeated in another
            // resource folder is not reported.
            std::map<int, std::string> ids;
            for (const fs::path& file : templateFiles(moduleFolder)) {
                ParsedTemplates parsed = parseTemplateFile(file, module);
                errors.insert(errors.end(), parsed.errors.begin(), parsed.errors.end());
                for (const DialogTemplate& d : parsed.dialogs) {
                    auto [it, fresh] = ids.emplace(d.id, d.file + ":" + std::to_string(d.line));
                    if (!fresh)
                        errors.push_back({d.file, d.line,
                                          "dialog " + std::to_string(d.id) + " of module " +
                                              module + " is already defined at " + it->second});
                }
            }
        }
    }
    return errors;
}

std::optional<fs::path> Resources::findFile(const fs::path& relative) const {
    std::lock_guard lock(m_mutex);
    for (const fs::path& folder : m_folders) {
        std::error_code ec;
        fs::path candidate = folder / relative;
        // The first match wins, so a file in a folder the program added hides one of the same
        // relative path in the default folder. A path that cannot be examined counts as absent.
        if (fs::exists(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

fs::path Resources::defaultFolder() {
    Dl_info info{};
    // Looks up the binary that contains this very function, a shared library or the executable, so
    // the result does not depend on the working directory.
    if (dladdr(reinterpret_cast<void*>(&Resources::defaultFolder), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    // Resolves symbolic links first, so the folder is sought beside the real file:
    // /opt/app/lib/libui.so gives /opt/app/lib/resources. Whether that folder exists is not
    // checked here.
    fs::path module = fs::canonical(info.dli_fname, ec);
    if (ec)
        return {};
    return module.parent_path() / "resources";
}

} // namespace ui
