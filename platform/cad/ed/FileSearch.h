// The host's file search path, along which ads_findfile, the start-up files
// ("acad.rx", "acad.lsp"), AutoLISP's load and application loading look for
// files, in this order:
//   1. the per-user support folder (win::cadhostHome()),
//   2. the folder of the current drawing (when it has been saved),
//   3. the support folders added by the program or ACAD (a sysvar-style list
//      of folders separated by ";"),
//   4. the folders of the host's built or installed modules.
// The current folder is never searched unless it is one of these: a module
// must not be picked up from wherever the user happens to be.
//
// Code (start-up lists, AutoLISP files, modules) is looked for only in the
// trusted folders: the per-user support folder, the folders of TRUSTEDPATHS
// and the module folders. A drawing arrives from anywhere, and whatever lies
// beside it must not run because the drawing was opened. Data files use the
// whole path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cad::ed {

class FileSearch {
public:
    /// The folder of the drawing (empty for an unnamed drawing).
    void setDrawingFolder(std::filesystem::path folder) { m_drawingFolder = std::move(folder); }
    /// Support folders, searched after the drawing's folder.
    void setSupportFolders(std::vector<std::filesystem::path> folders);
    const std::vector<std::filesystem::path>& supportFolders() const { return m_support; }
    /// Module folders, searched last (the build's lib folder, the install's).
    void addModuleFolder(std::filesystem::path folder);
    const std::vector<std::filesystem::path>& moduleFolders() const { return m_modules; }

    /// The folders in search order.
    std::vector<std::filesystem::path> folders() const;

    /// The folders the user trusts with code (TRUSTEDPATHS), searched for
    /// code after the per-user support folder and before the modules. An
    /// entry ending in "/..." trusts its subfolders too.
    void setTrustedFolders(std::vector<std::filesystem::path> folders);
    const std::vector<std::filesystem::path>& trustedFolders() const { return m_trusted; }
    /// Whether a file lies in a trusted folder (its folder with links and
    /// ".." resolved, so a path cannot talk its way in).
    bool isTrusted(const std::filesystem::path& file) const;

    /// The full path of a file: an absolute name is checked as it stands; a
    /// relative name with a folder part is looked for below each folder; a
    /// bare name is looked for in each folder, the exact name first, then
    /// without regard to letter case (support files are named in any case
    /// by the programs that write them). When the name has no extension,
    /// `defaultExtension` (".lsp", ".arx") is tried after the name itself.
    std::optional<std::filesystem::path> find(std::string_view name,
                                              std::string_view defaultExtension = {}) const;

    /// Where a code file was found: `path` when in a trusted folder;
    /// otherwise `refused` holds the file the whole path would have given
    /// (for the message that names it), or nothing when there is none.
    struct CodeLookup {
        std::optional<std::filesystem::path> path;
        std::optional<std::filesystem::path> refused;
    };
    /// Looks for code as find() does, in the trusted folders only; an
    /// absolute name is taken only when it lies in a trusted folder.
    CodeLookup findCode(std::string_view name, std::string_view defaultExtension = {}) const;

private:
    std::vector<std::filesystem::path> codeFolders() const;
    std::optional<std::filesystem::path> findAlong(const std::vector<std::filesystem::path>& path,
                                                   std::string_view name,
                                                   std::string_view defaultExtension,
                                                   bool absoluteIfTrusted) const;

    std::filesystem::path m_drawingFolder;
    std::vector<std::filesystem::path> m_trusted;
    std::vector<std::filesystem::path> m_support;
    std::vector<std::filesystem::path> m_modules;
};

/// The command line's message for a code file refused because it lies
/// outside the trusted folders: it names the file and says how to trust its
/// folder. Begins with "\n".
std::string refusedCodeMessage(const std::filesystem::path& file);

} // namespace cad::ed
