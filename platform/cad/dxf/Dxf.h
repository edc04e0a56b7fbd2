// Whole-drawing DXF: reading a DXF file (R2000 and the releases around it,
// ASCII) into a database and writing a database as an R2000 (AC1015) DXF
// file. Objects file themselves through dxfInFields/dxfOutFields; this layer
// frames them in sections, tables and blocks.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AcDbDatabase;

namespace cad::dxf {

/// What a read or write did.
struct DxfReport {
    bool ok = false;
    /// When !ok: why, naming the line for a malformed file ("line 12:
    /// expected a group code (an integer), found \"x\""); else empty.
    std::string message;
    std::size_t objects = 0; ///< objects and entities read or written
    /// Objects and entities of classes not registered here, kept as proxies
    /// with their groups and written back unchanged.
    std::size_t proxies = 0;
    /// Records of the tables the database does not model (VPORT, LTYPE,
    /// VIEW, UCS, DIMSTYLE), kept with their groups and written back as the
    /// file had them; not counted as proxies.
    std::size_t tableRecordsKept = 0;
    /// What could not be kept at all (objects without a DXF name, entities
    /// outside every block, xdata of unregistered applications), each named
    /// in warnings.
    std::size_t skipped = 0;
    /// Things the caller may want to tell the user ("3 objects of class
    /// ACDBPLACEHOLDER were kept as proxies").
    std::vector<std::string> warnings;
};

/// Reads a DXF file into `db`, which must be empty (built with
/// AcDbDatabase(false)). On failure the report names the line and what was
/// expected there, and `db` holds a partial drawing that the caller throws
/// away: read into a fresh database and swap only on success.
DxfReport readDxf(const std::filesystem::path& path, AcDbDatabase& db);
/// The same from DXF text in memory.
DxfReport readDxfText(std::string_view text, AcDbDatabase& db);
/// A new database with the drawing of the file, or null with the reason in
/// `report`.
std::unique_ptr<AcDbDatabase> loadDxf(const std::filesystem::path& path, DxfReport& report);

/// Whether a DXF save keeps the file it replaces.
enum class DxfBackup {
    None,
    /// As "<name>.dxf.bak" beside it ("plan.bak" is the backup of the
    /// drawing "plan.dwg" itself, which a DXF export must not overwrite).
    Keep,
};

/// Writes the drawing as R2000 DXF through base::AtomicFile: a read-only
/// target is refused, the replaced file's mode is kept, a link is followed
/// (the backup goes beside the file it names). On failure the previous file
/// and its backup are untouched and the report gives the system's reason.
/// Objects open for write elsewhere cannot be written (eWasOpenedForWrite)
/// and fail the write.
DxfReport writeDxf(const AcDbDatabase& db, const std::filesystem::path& path,
                   DxfBackup backup = DxfBackup::None);
/// The same into memory (`out` is replaced).
DxfReport writeDxfText(const AcDbDatabase& db, std::string& out);

} // namespace cad::dxf
