// Dictionaries: objects owning other objects under text keys. Keys compare
// without regard to case (ASCII), keep the case they were given, and are
// iterated in that order. Erased entries stay in the dictionary (undo can
// bring them back) but are invisible: getAt, has and iteration skip them.
#pragma once

#include "platform/cad/db/AcDbObject.h"
#include "platform/cad/db/NoCaseLess.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class AcDbDictionaryIterator;

class AcDbDictionary : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbDictionary);

public:
    AcDbDictionary();
    ~AcDbDictionary() override;

    /// Opens the entry. eKeyNotFound when there is none (or it is erased),
    /// otherwise the status of the open.
    [[nodiscard]] Acad::ErrorStatus getAt(const char* entryName, AcDbObject*& entryObj,
                                          AcDb::OpenMode mode) const;
    [[nodiscard]] Acad::ErrorStatus getAt(const char* entryName, AcDbObjectId& entryId) const;
    /// A new copy of the key of that entry (release with acutDelString);
    /// eKeyNotFound when the id is not an entry.
    [[nodiscard]] Acad::ErrorStatus nameAt(AcDbObjectId objId, char*& name) const;
    bool has(const char* entryName) const;
    bool has(AcDbObjectId objId) const;
    /// Entries that are not erased.
    Adesk::UInt32 numEntries() const;

    /// Stores newValue under the key; requires write. The dictionary owns the
    /// entry from then on (hard owner): it is added to the dictionary's
    /// database when it is not in one yet (it stays open for write; the
    /// caller closes it). The key "*" makes a unique anonymous key ("*A1",
    /// "*A2", ...). An existing entry under the key is erased and replaced.
    /// eInvalidKey for a null or empty key, eAlreadyInDb when the object
    /// belongs to another database or is already an entry of a dictionary,
    /// eNullObjectPointer for null.
    [[nodiscard]] Acad::ErrorStatus setAt(const char* srchKey, AcDbObject* newValue,
                                          AcDbObjectId& retObjId);
    /// Takes the entry out of the dictionary without erasing it; its owner
    /// becomes null. Requires write. eKeyNotFound when absent.
    [[nodiscard]] Acad::ErrorStatus remove(const char* key);
    [[nodiscard]] Acad::ErrorStatus remove(const char* key, AcDbObjectId& returnId);
    [[nodiscard]] Acad::ErrorStatus remove(AcDbObjectId objId);
    /// Renames an entry; false when oldName is absent or newName is taken.
    bool setName(const char* oldName, const char* newName);

    /// An iterator over the entries in key order (a snapshot taken now;
    /// entries erased meanwhile are skipped). The caller deletes it.
    AcDbDictionaryIterator* newIterator() const;

    /// Files the entries (Int32 count, then per entry the key and a hard
    /// owner id) and the anonymous-key counter; DXF: 100 AcDbDictionary,
    /// 281 merge style, then 3 key / 350 id per entry.
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    /// The entry's id (null when absent or erased) without the open check,
    /// for the database's own code.
    AcDbObjectId findEntry(const char* key) const;
    /// The key of an entry ("" when the id is not one), without the open
    /// check, for the database's own code.
    std::string findKeyOf(AcDbObjectId id) const;

private:
    friend class AcDbDictionaryIterator;
    using Entries = std::map<std::string, AcDbObjectId, cad::NoCaseLess>;
    using Index = std::unordered_map<std::string, AcDbObjectId, cad::NoCaseHash, cad::NoCaseEqual>;
    void insertEntry(const std::string& key, AcDbObjectId id);
    void eraseEntry(Entries::iterator it);
    void replaceEntries(Entries entries);

    /// Ordered by key for iteration.
    Entries m_entries;
    /// Dictionaries of at most this many entries are searched key by key.
    static constexpr std::size_t kScannedEntries = 8;
    /// Hashed lookup, kept only for large dictionaries (a tree walk of a
    /// hundred thousand keys misses the cache at every level).
    std::unique_ptr<Index> m_index;
    Adesk::UInt32 m_anonymousSeed = 0;
};

class AcDbDictionaryIterator {
public:
    explicit AcDbDictionaryIterator(const AcDbDictionary& dict);
    /// The current entry's key.
    const char* name() const;
    AcDbObjectId objectId() const;
    /// Opens the current entry.
    [[nodiscard]] Acad::ErrorStatus getObject(AcDbObject*& pObject, AcDb::OpenMode mode);
    bool done() const;
    /// Moves to the next entry that is not erased; false at the end.
    bool next();

private:
    void skipErased();
    std::vector<std::pair<std::string, AcDbObjectId>> m_entries;
    std::size_t m_pos = 0;
};
