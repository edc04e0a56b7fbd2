// Private layout of the database core: the stub behind every object id, the
// out-of-line data of objects, and the database's own state. Only the core's
// .cpp files include this.
#pragma once

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/BulkMemory.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/FiledItem.h"
#include "platform/cad/db/HandleIndex.h"
#include "platform/cad/db/NoCaseLess.h"
#include "platform/cad/db/UndoRecorder.h"
#include "platform/cad/rx/AcArray.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class AcDbDatabaseReactor;
class AcDbObject;
class AcDbObjectReactor;

namespace cad {

/// What an id points at. 32 bytes; lives in the database's chunks, whose
/// addresses never change, until the database is deleted.
struct ObjectStub {
    AcDbObject* object = nullptr;     ///< owned by the database; null for a forward reference
    AcDbDatabase* database = nullptr; ///< never null for a stub in use
    std::uint64_t handle = 0;         ///< unique within the database, never 0
    std::uint32_t index = 0;          ///< position in the database; asOldId() is index + 1
    std::uint32_t flags = 0;          ///< kStubErased | kStubUnappended
};
constexpr std::uint32_t kStubErased = 1;
constexpr std::uint32_t kStubUnappended = 2;

/// An object's extended data in one buffer, about a sixth of the size of
/// the DxfItems it holds (drawings carry xdata on thousands of objects):
/// per item its group code, then what its kind (acutResbufKind) keeps: a
/// real, three reals, an integer, an id, or a length and the bytes of a
/// string or binary chunk. Items come back as they went in.
class PackedXData {
public:
    bool empty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }
    /// Replaces the contents with the items.
    void assign(const std::vector<DxfItem>& items);
    /// Adds the value of a result buffer as dxfItemFromResbuf takes it.
    void append(const resbuf& rb);
    /// Adds the item as assign packs it.
    void append(const DxfItem& item);
    /// Adds the value of a result buffer as append(rb) does, in one step,
    /// and answers what it counts against an object's xdata limit (a
    /// reader's XDataBuilder adds every item of a file this way).
    std::size_t appendCounted(const resbuf& rb);
    /// Replaces the contents with `count` items already packed as append
    /// packs them (a reader's XDataBuilder).
    void assignPacked(const char* bytes, std::size_t size, std::size_t count) {
        m_bytes.assign(bytes, bytes + size);
        m_count = count;
    }
    /// Empties it, keeping the room of its buffer.
    void clear() {
        m_bytes.clear();
        m_count = 0;
    }
    /// The bytes append(rb) adds, for reserve.
    static std::size_t packedSize(const resbuf& rb);
    void reserve(std::size_t bytes) { m_bytes.reserve(bytes); }
    /// The items, in order.
    std::vector<DxfItem> items() const;
    /// Calls fn(const DxfItem&) for each item in order; the item passed is
    /// valid during the call only.
    template <typename Fn>
    void forEach(Fn&& fn) const {
        DxfItem item;
        std::size_t pos = 0;
        for (std::size_t i = 0; i < m_count; ++i) {
            pos = decode(pos, item);
            fn(static_cast<const DxfItem&>(item));
        }
    }
    /// Files the items through filer as writeDxfItemToDwg files each, read
    /// straight from the packed bytes (no item is made); answers the
    /// filer's status.
    Acad::ErrorStatus fileOut(AcDbDwgFiler& filer) const;
    /// Calls fn(const resbuf&) for each item in order with the view
    /// dxfItemToResbufView would give (strings point into this buffer).
    template <typename Fn>
    void forEachView(Fn&& fn) const {
        resbuf rb;
        std::size_t pos = 0;
        for (std::size_t i = 0; i < m_count; ++i) {
            pos = decodeView(pos, rb);
            fn(static_cast<const resbuf&>(rb));
        }
    }

private:
    /// Decodes the item at pos into item; answers the position after it.
    std::size_t decode(std::size_t pos, DxfItem& item) const;
    std::size_t decodeView(std::size_t pos, resbuf& rb) const;
    template <typename Filer>
    void fileOutTo(Filer& filer) const;
    void packBytes(const char* data, std::size_t size);

    std::vector<char> m_bytes;
    std::size_t m_count = 0;
};

/// The rarely used parts of an object, allocated on first use.
struct ObjectExtras {
    std::vector<AcDbObjectReactor*> transientReactors;
    std::vector<AcDbObjectId> persistentReactors;
    AcDbObjectId extensionDictionary;
    /// Sections of a 1001 application name followed by its items.
    PackedXData xdata;
    AcDbVoidPtrArray reactorView;
};

/// Typed header variables with a new drawing's values.
struct HeaderValues {
    double dimscale = 1.0;
    double dimtxt = 0.18;
    double dimgap = 0.09;
    double dimasz = 0.18;
    double textsize = 0.2;
    double ltscale = 1.0;
    double celtscale = 1.0;
    /// Interned (cad::internLinetype); null for ByLayer.
    const std::string* celtype = nullptr;
    Adesk::UInt16 dimclrt = 0;
    Adesk::UInt16 cecolor = 256;
    AcDbObjectId textstyle;
    AcDbObjectId clayer;
    Adesk::Int16 lunits = 2;
    Adesk::Int16 luprec = 4;
    Adesk::Int16 aunits = 0;
    Adesk::Int16 auprec = 0;
    bool tilemode = true;
    bool mirrtext = false;
    AcGePoint3d insbase{0.0, 0.0, 0.0};
    AcGePoint3d extmin{1e20, 1e20, 1e20};
    AcGePoint3d extmax{-1e20, -1e20, -1e20};
    AcGePoint2d limmin{0.0, 0.0};
    AcGePoint2d limmax{12.0, 9.0};
    AcGePoint3d viewctr{6.0, 4.5, 0.0};
    double viewsize = 9.0;
    std::string dwgcodepage = "ANSI_1252";
};

struct DatabaseImpl {
    static constexpr unsigned kChunkBits = 12;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;

    /// A new stub with that handle (0: the next handle of the seed).
    ObjectStub* newStub(AcDbDatabase* owner, std::uint64_t handle);
    ObjectStub* stubAt(std::uint32_t index) const {
        return &chunks[index >> kChunkBits][index & (kChunkSize - 1)];
    }
    /// The stub of a handle, or null.
    ObjectStub* findHandle(std::uint64_t handle) const { return byHandle.find(handle); }
    /// Room for `count` objects in all without growing the stubs' chunk
    /// list or the handle index.
    void reserve(std::size_t count);

    /// Makes room for `count` more chunks of stubs, in one block.
    void addChunks(std::size_t count);

    /// Where the stubs live, kChunkSize to a chunk; a stub is made in its
    /// place when newStub hands it out.
    std::vector<ObjectStub*> chunks;
    /// The memory of the chunks: one block per chunk made as stubs were
    /// added, one for all those a reserve made.
    std::vector<BulkMemory> stubMemory;
    std::uint32_t stubCount = 0;
    /// Stubs by handle. A hash, not a sorted vector: readers make stubs in
    /// the order references are met, which is far from handle order.
    HandleIndex byHandle;
    std::uint64_t handseed = 1;
    std::uint64_t maxHandle = 0;

    DbInternals::RootIds roots;
    std::vector<AcDbDatabaseReactor*> reactors;
    HeaderValues header;
    std::string fileName;
    std::string lastFileError;
    std::unique_ptr<UndoRecorder> undo;
    bool undoDisabled = false;
    bool destroying = false;
    long serial = 0;
};

/// Reports a misuse of the object protocol: stops a debug build with the
/// message; does nothing in a release build (the caller returns a status).
void protocolViolation(const char* what);

/// Sends goodbye to the object's reactors.
void sendGoodbye(const AcDbObject& obj);

/// The live database of an ads-name serial number, or null.
AcDbDatabase* databaseOfSerial(long serial);

} // namespace cad
