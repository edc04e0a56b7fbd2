// The native drawing file: our own binary format (".dwg" by name, not
// Autodesk's), written and read through every object's dwgOutFields and
// dwgInFields. AcDbDatabase::saveAs / save / readDwgFile are built on this.
#pragma once

#include "platform/cad/db/ErrorStatus.h"

#include <filesystem>
#include <string>
#include <vector>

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

/// Reads a damaged native drawing keeping every object that can be read
/// (RECOVER): a wrong checksum or body length is noted and read past; an
/// object whose data cannot be read is dropped (kept erased, so nothing
/// refers to it as live); a record that cannot even be stepped over ends the
/// objects there. Each loss is one line of `losses`. Refused (with error) only
/// when the file is not a native drawing at all, or its header variables or
/// root objects cannot be read. The drawing usually needs an audit after.
/// How many threads read, or file, the objects of a drawing: 0 (the
/// default) lets the reader and the writer choose by the machine and the
/// drawing's size; tests set a number to compare the ways of reading and
/// writing on small drawings. Recovery always reads on one thread.
void setNativeFileThreads(unsigned threads);

Acad::ErrorStatus recoverNativeFile(AcDbDatabase& db, const std::filesystem::path& path,
                                    std::string& error, std::vector<std::string>& losses);

} // namespace cad::persist
