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

    /// The full path of a file: an absolute name is checked as it stands; a
    /// relative name with a folder part is looked for below each folder; a
    /// bare name is looked for in each folder, the exact name first, then
    /// without regard to letter case (support files are named in any case
    /// by the programs that write them). When the name has no extension,
    /// `defaultExtension` (".lsp", ".arx") is tried after the name itself.
    std::optional<std::filesystem::path> find(std::string_view name,
                                              std::string_view defaultExtension = {}) const;

private:
    std::filesystem::path m_drawingFolder;
    std::vector<std::filesystem::path> m_support;
    std::vector<std::filesystem::path> m_modules;
};

} // namespace cad::ed
