// What the built-in commands share: the current editor and drawing, adding
// entities to the current space, asking for a file name the way the host
// does (dialog or command line), and applying a transform to a selection.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/ed/SelectionSet.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class AcDbDatabase;
class AcDbEntity;
class AcDbObject;
class AcGeMatrix3d;
class AcGePoint3d;

namespace cad::ed {
class Editor;
}

namespace cad::commands {

/// The group the built-in commands are registered in.
inline constexpr const char* kCommandGroup = "ACAD";

ed::Editor& editor();
AcDbDatabase& drawing();

/// Whether the current input is a script (CMDACTIVE has the script bit).
bool inScript();
/// Whether a command should show its dialog: the variable (CMDDIA or
/// FILEDIA) is 1 and no script runs.
bool dialogsWanted(std::string_view variable);

/// Gives the entity the drawing's defaults (CLAYER, CECOLOR), appends it to
/// the current space, which owns it then, and closes it. The id, or null when
/// the space could not be opened (the entity is deleted then and the command
/// marked failed).
AcDbObjectId appendToCurrentSpace(std::unique_ptr<AcDbEntity> entity);

/// How a file name request behaves.
enum class FileUse {
    /// The file is read: it must exist.
    Read,
    /// The file is written: an existing file is replaced.
    Write,
};

/// Asks for a file: the file dialog when FILEDIA is 1 and no script runs,
/// otherwise "\nFile name <default>: " on the command line (Enter takes the
/// default; "~" asks for the dialog; a blank ends the name). The extension is added to a name that
/// has none. Returns false when cancelled (the command is marked so) or no
/// name was given.
bool askFileName(std::string_view title, const std::filesystem::path& defaultName,
                 std::string_view extension, FileUse use, std::filesystem::path& result);

/// "name" with the extension of `extension` (".dwg") when it has none.
std::filesystem::path withDefaultExtension(std::filesystem::path name, std::string_view extension);

/// The drawing's name for a default file name: its path, or "Drawing" in
/// the current folder while unnamed, with `extension`.
std::filesystem::path defaultFileName(std::string_view extension);

/// Applies change to every entity of the set that opens for write. All of
/// them are opened first and closed together after the last change, as a CAD
/// host edits a selection: while the first one's close notifications run,
/// the others are still open for write (a reactor that opens one of them
/// meets status 80). Entities that cannot be opened are counted in a
/// message. Returns how many were changed.
std::size_t editSelection(const ed::SelectionSet& set,
                          const std::function<Acad::ErrorStatus(AcDbEntity&)>& change);

/// editSelection with the entity's transformBy.
std::size_t transformSelection(const ed::SelectionSet& set, const AcGeMatrix3d& xform);

/// Prints "\n<n> could not be changed (open elsewhere or locked)." when n > 0.
void reportSkipped(std::size_t skipped);

/// Erases (or with Erase::Undo brings back) an object open for write. When
/// its class refuses, says "\nAn object could not be erased (<status>)."
/// and answers false; the object is unchanged.
enum class Erase { Do, Undo };
bool eraseOrSay(AcDbObject& object, Erase what = Erase::Do);

/// A distance as the drawing shows it (LUNITS, LUPREC).
std::string distanceText(double value);
/// An angle in degrees or the drawing's angle units (AUNITS, AUPREC).
std::string angleText(double radians);
/// "X = ..  Y = ..  Z = .." in the drawing's units.
std::string pointText(const AcGePoint3d& point);
/// A UCS point of a prompt in world coordinates.
AcGePoint3d toWorld(const AcGePoint3d& ucs);

/// Lower-case extension with the dot (".dxf"), "" when none.
std::string lowerExtension(const std::filesystem::path& path);

} // namespace cad::commands
