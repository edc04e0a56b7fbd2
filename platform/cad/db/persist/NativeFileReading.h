// What the readers of the native file's versions share: the file's bytes,
// the header variables, and how a fault is reported or, in recovery, noted.
// Private to NativeFile*.cpp.
#pragma once

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/rx/adsdef.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AcDbDwgFiler;

namespace cad::persist {

inline constexpr char kNativeMagic[8] = {'Q', 'E', 'L', 'T', 'D', 'W', 'G', 0x1A};
inline constexpr std::uint8_t kRecordErased = 1;
inline constexpr std::uint8_t kRecordEntity = 2;

inline std::uint64_t getLe(const std::uint8_t* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

/// One read of a file: its name, its bytes, and where faults go.
struct NativeRead {
    AcDbDatabase& db;
    std::string name;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    std::string& error;
    /// Null for a strict read (the first fault refuses the file).
    std::vector<std::string>* losses = nullptr;
};

/// A header variable read, set once the objects are in.
struct PendingVariable {
    std::string name;
    resbuf value;
    std::string text;
};

/// Reads the header variables (UInt32 count, then name and value each);
/// a variable this host does not know is stepped over. On failure returns
/// the message (without the file's name), else empty.
std::string readHeaderVariables(AcDbDwgFiler& body, std::vector<PendingVariable>& variables);
/// Sets them on the drawing; one the drawing cannot take keeps its default.
void applyHeaderVariables(AcDbDatabase& db, std::vector<PendingVariable>& variables);

/// Writes the drawing's header variables (not HANDSEED) as
/// readHeaderVariables reads them.
void writeHeaderVariables(const AcDbDatabase& db, AcDbDwgFiler& body);

/// The name a record is filed under: a proxy's original class keeps its
/// name, so the plug-in finds its objects again when it is loaded.
std::string recordClassName(const AcDbObject& obj);

/// Reads a file of format version 1; the magic and version are checked.
Acad::ErrorStatus readVersion1(NativeRead& read);

/// What a file holds is not a change to undo: the drawing starts with an
/// empty undo history.
class UndoPause {
public:
    explicit UndoPause(AcDbDatabase& db) : m_db(db), m_wasRecording(db.undoRecording()) {
        m_db.disableUndoRecording(true);
    }
    ~UndoPause() { m_db.disableUndoRecording(!m_wasRecording); }
    UndoPause(const UndoPause&) = delete;
    UndoPause& operator=(const UndoPause&) = delete;

private:
    AcDbDatabase& m_db;
    Adesk::Boolean m_wasRecording;
};

} // namespace cad::persist
