// The native drawing file: our own binary format (".dwg" by name, not
// Autodesk's), written and read through every object's dwgOutFields and
// dwgInFields. AcDbDatabase::saveAs / save / readDwgFile are built on this.
#pragma once

#include "platform/cad/db/ErrorStatus.h"

#include <filesystem>
#include <string>

class AcDbDatabase;

namespace cad::persist {

/// Writes the drawing to path through base::AtomicFile, the previous file
/// kept as <stem>.bak beside the file a link names. A read-only drawing is
/// refused. On failure the previous file and its backup are untouched, no
/// temporary file is left, and error says why.
Acad::ErrorStatus writeNativeFile(const AcDbDatabase& db, const std::filesystem::path& path,
                                  std::string& error);

/// Reads a native drawing into db, which must be empty (made without the
/// default drawing). On failure error names the file, what was wrong and
/// where; db then holds a partial drawing the caller must discard. An
/// Autodesk DWG is recognised and refused with a message naming DXF as the
/// way in.
Acad::ErrorStatus readNativeFile(AcDbDatabase& db, const std::filesystem::path& path,
                                 std::string& error);

} // namespace cad::persist
