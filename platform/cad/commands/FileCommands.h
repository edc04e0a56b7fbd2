// The drawing-file commands: NEW, OPEN, SAVE, QSAVE, SAVEAS, DXFOUT and
// DXFIN, and the loading and saving they share with the other commands.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

class AcDbDatabase;

namespace cad::commands {

/// Reads a native drawing or (by the ".dxf" extension) a DXF file into a new
/// database; null with the reason in `why` for a missing, foreign or
/// corrupt file.
std::unique_ptr<AcDbDatabase> loadDrawing(const std::filesystem::path& path, std::string& why);

/// Writes the database to path as a native drawing, or as DXF for a ".dxf"
/// name, replacing an existing file and keeping the previous one as
/// "<name>.bak". On failure the previous file is untouched and `why` says
/// why. The database's file name is left as it was.
bool writeDrawing(AcDbDatabase& db, const std::filesystem::path& path, std::string& why);

/// Before the drawing is replaced: true when it may go (no unsaved changes,
/// a script runs, or the user said Yes to discarding them); otherwise the
/// command is marked cancelled.
bool confirmDiscard();

void registerFileCommands();

} // namespace cad::commands
