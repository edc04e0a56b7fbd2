// The native drawing file: our own binary format (".dwg" by name, not
// Autodesk's), written and read through every object's dwgOutFields and
// dwgInFields. AcDbDatabase::saveAs / save / readDwgFile are built on this.
#pragma once

#include "platform/cad/db/ErrorStatus.h"

#include <filesystem>
#include <string>

class AcDbDatabase;

namespace cad::persist {

/// Writes the drawing to path atomically: a temporary file in the same
/// folder, flushed to disk, the previous file kept as <stem>.bak, then a
/// rename over path. On failure the previous file is untouched, no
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

/// The CRC-32 (IEEE 802.3) of the bytes, as the file's trailer holds it.
std::uint32_t crc32(const void* data, std::size_t length);

} // namespace cad::persist
