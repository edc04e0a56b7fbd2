// Extended data gathered group by group while a file is read, then given to
// the object read: what setXData keeps of the same chain of result buffers,
// without building the chain and walking it three times (drawings carry
// xdata on most entities, so this is a good part of reading them).
#pragma once

#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/rx/adsdef.h"

#include <cstddef>
#include <memory>
#include <string>

class AcDbObject;

namespace cad {

class PackedXData;

class XDataBuilder {
public:
    XDataBuilder();
    ~XDataBuilder();
    XDataBuilder(const XDataBuilder&) = delete;
    XDataBuilder& operator=(const XDataBuilder&) = delete;

    /// Forgets what was added, for the next object.
    void clear();
    /// Adds an application name (1001) or an item of its section (1000 to
    /// 1071), as setXData takes them from a chain; strings and binary data
    /// are copied.
    void add(const resbuf& rb);
    bool empty() const { return m_count == 0; }

    /// Gives `obj` (open for write) what was added, and clears. The
    /// applications must be registered in the object's database (the reader
    /// checks them as it goes). Answers what setXData answers for the same
    /// chain: eXdataSizeExceeded above the limit, eInvalidResBuf for a
    /// chain that does not start with an application. A chain setXData
    /// would merge (an application named twice, one without items) goes
    /// through setXData itself.
    [[nodiscard]] Acad::ErrorStatus giveTo(AcDbObject& obj);

private:
    /// Packs one item at the end of the buffer, as PackedXData::append does.
    void pack(const resbuf& rb);
    /// `bytes` more at the end of the buffer, not zeroed (a std::vector
    /// zeroes what it grows by: a good part of packing an item).
    char* room(std::size_t bytes);
    /// The items as PackedXData keeps them: exactly sized.
    PackedXData packed() const;

    std::unique_ptr<char[]> m_packed; ///< the items, packed as PackedXData keeps them
    std::size_t m_packedSize = 0;
    std::size_t m_packedRoom = 0;
    std::string m_apps; ///< the names of the sections so far, each ended by '\0'
    std::size_t m_count = 0;
    std::size_t m_bytes = 0; ///< what the items count against the limit
    bool m_lastWasApp = false;
    bool m_merge = false; ///< a section without items, or a name again
};

} // namespace cad
