// Dictionaries: hard-owning, case-insensitive, ordered by key.
#include "platform/cad/db/AcDbDictionary.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/DatabaseImpl.h"

#include <cstring>

// Keeps a map of names to object ids, ordered without regard to case, that owns what it lists.
// Lookups by name go through findEntry, which picks a hash index, a short scan or a tree search by
// size. Changes go through insertEntry, eraseEntry and replaceEntries, which keep the map and the
// optional index in step. An entry whose object is erased stays stored but is hidden from lookups,
// counts and iteration. Filing reads into a separate map and swaps it in once the reading loop has
// succeeded, and iterators walk a copy taken when they are made.
ACRX_DXF_DEFINE_MEMBERS(AcDbDictionary, AcDbObject, 0, DICTIONARY, "ObjectDBX Classes")

namespace {

// Folds only A to Z, independent of locale; other bytes, including those of accented letters, pass
// through unchanged.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Compares folded bytes as unsigned values, so bytes above 127 sort after ASCII. Folding to lower
// case also sets where punctuation falls: "A_" comes before "AB" because '_' (95) is less than 'b'
// (98). When one key is a prefix of the other, the shorter one comes first.
bool cad::NoCaseLess::operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(lowerAscii(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

// Must fold exactly as NoCaseEqual does: keys that compare equal have to hash alike, or an index
// lookup would miss entries that the map holds.
std::size_t cad::NoCaseHash::operator()(std::string_view s) const {
    // FNV-1a over the folded bytes.
    std::size_t h = 1469598103934665603ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(lowerAscii(c));
        h *= 1099511628211ull;
    }
    return h;
}

bool cad::NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

namespace {
/// Entries from which a dictionary keeps a hashed index.
constexpr std::size_t kIndexThreshold = 32;
} // namespace

// Emplace leaves an existing key untouched, so callers must erase an equal key first. The index is
// built when the 33rd entry arrives; it is filled from the map, which already holds the new entry.
// Later erasures do not drop it, even when the count falls back below the threshold.
void AcDbDictionary::insertEntry(const std::string& key, AcDbObjectId id) {
    m_entries.emplace(key, id);
    if (m_index) {
        m_index->emplace(key, id);
    } else if (m_entries.size() > kIndexThreshold) {
        m_index = std::make_unique<Index>(m_entries.begin(), m_entries.end());
    }
}

// The index goes first because its key is read through the iterator, which the map's erase
// invalidates.
void AcDbDictionary::eraseEntry(Entries::iterator it) {
    if (m_index)
        m_index->erase(it->first);
    m_entries.erase(it);
}

// Drops the old index before deciding on a new one, since it describes entries that are gone.
void AcDbDictionary::replaceEntries(Entries entries) {
    m_entries = std::move(entries);
    m_index.reset();
    if (m_entries.size() > kIndexThreshold)
        m_index = std::make_unique<Index>(m_entries.begin(), m_entries.end());
}

AcDbDictionary::AcDbDictionary() = default;
AcDbDictionary::~AcDbDictionary() = default;

// Returns the null id for a null key, an absent key or an entry whose object is erased, so callers
// need only one test. The index, when present, takes precedence over the scan and the tree search.
AcDbObjectId AcDbDictionary::findEntry(const char* key) const {
    if (key == nullptr)
        return AcDbObjectId();
    AcDbObjectId id;
    if (m_index) {
        auto it = m_index->find(std::string_view(key));
        if (it != m_index->end())
            id = it->second;
    } else if (m_entries.size() <= kScannedEntries) {
        // The few keys of an extension dictionary: a look at each key's
        // length and, for the ones that fit, one equality test beat the
        // ordered comparisons of a tree search (a stamp rewrite looks up a
        // key of every stamp's dictionary).
        // Keys are nearly always asked for as they were stored, so a pass
        // comparing bytes comes first; only when it finds nothing are the
        // keys compared without regard to case. Keys are unique without
        // regard to case, so both passes can only find the same entry.
        const std::string_view wanted(key);
        bool found = false;
        for (const auto& [name, entry] : m_entries) {
            if (name.size() == wanted.size() &&
                std::memcmp(name.data(), wanted.data(), wanted.size()) == 0) {
                id = entry;
                found = true;
                break;
            }
        }
        for (auto it = m_entries.begin(); !found && it != m_entries.end(); ++it) {
            if (it->first.size() == wanted.size() && cad::sameNoCase(it->first, wanted)) {
                id = it->second;
                found = true;
            }
        }
    } else {
        auto it = m_entries.find(std::string_view(key));
        if (it != m_entries.end())
            id = it->second;
    }
    return id.isErased() ? AcDbObjectId() : id;
}

// A linear scan by id that also finds entries of erased objects. The empty string can mean "not
// listed" because setAt, setName and both readers keep empty keys out.
std::string AcDbDictionary::findKeyOf(AcDbObjectId id) const {
    for (const auto& [key, entryId] : m_entries) {
        if (entryId == id)
            return key;
    }
    return std::string();
}

// Resolves the name first, so an entry with an erased object answers eKeyNotFound here and no open
// is attempted.
Acad::ErrorStatus AcDbDictionary::getAt(const char* entryName, AcDbObject*& entryObj,
                                        AcDb::OpenMode mode) const {
    entryObj = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getAt(entryName, id);
    if (es != Acad::eOk)
        return es;
    return acdbOpenAcDbObject(entryObj, id, mode);
}

Acad::ErrorStatus AcDbDictionary::getAt(const char* entryName, AcDbObjectId& entryId) const {
    entryId = AcDbObjectId();
    Acad::ErrorStatus es = assertReadEnabled();
    if (es != Acad::eOk)
        return es;
    entryId = findEntry(entryName);
    return entryId.isNull() ? Acad::eKeyNotFound : Acad::eOk;
}

// The name is a fresh copy from acutNewString that the caller must free; it stays null on every
// failure.
Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId objId, char*& name) const {
    name = nullptr;
    Acad::ErrorStatus es = assertReadEnabled();
    if (es != Acad::eOk)
        return es;
    if (objId.isNull() || objId.isErased())
        return Acad::eKeyNotFound;
    for (const auto& [key, id] : m_entries) {
        if (id == objId) {
            name = acutNewString(key.c_str());
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

bool AcDbDictionary::has(const char* entryName) const {
    assertReadEnabled();
    return !findEntry(entryName).isNull();
}

bool AcDbDictionary::has(AcDbObjectId objId) const {
    assertReadEnabled();
    if (objId.isNull() || objId.isErased())
        return false;
    for (const auto& entry : m_entries) {
        if (entry.second == objId)
            return true;
    }
    return false;
}

// Can be smaller than m_entries.size(), because entries of erased objects are skipped in the
// count.
Adesk::UInt32 AcDbDictionary::numEntries() const {
    assertReadEnabled();
    Adesk::UInt32 n = 0;
    for (const auto& entry : m_entries)
        n += entry.second.isErased() ? 0 : 1;
    return n;
}

Acad::ErrorStatus AcDbDictionary::setAt(const char* srchKey, AcDbObject* newValue,
                                        AcDbObjectId& retObjId) {
    retObjId = AcDbObjectId();
    if (!isWriteEnabled()) {
        cad::protocolViolation("setAt on a dictionary not open for write");
        return Acad::eNotOpenForWrite;
    }
    if (newValue == nullptr)
        return Acad::eNullObjectPointer;
    if (srchKey == nullptr || srchKey[0] == '\0')
        return Acad::eInvalidKey;
    AcDbDatabase* db = database();
    if (db == nullptr)
        return Acad::eNotInDatabase;
    // An object already in a database is accepted only if it is in this one, has no owner or this
    // dictionary as owner, and is not listed here under some key. This keeps each object under a
    // single key.
    const AcDbObjectId existingId = newValue->objectId();
    if (!existingId.isNull()) {
        if (newValue->database() != db)
            return Acad::eWrongDatabase;
        if (!newValue->ownerId().isNull() && newValue->ownerId() != objectId())
            return Acad::eAlreadyInDb;
        if (!findKeyOf(existingId).empty())
            return Acad::eAlreadyInDb;
    }
    std::string key = srchKey;
    // The key "*" asks for a generated name. With the seed at 4 the first try is "*A5"; if that is
    // taken, the loop goes on to "*A6". The seed keeps its advance, so later calls continue from
    // there.
    if (key == "*") {
        do {
            key = "*A" + std::to_string(++m_anonymousSeed);
        } while (m_entries.count(key) != 0);
    }
    // Comes after the argument checks, so a call they refuse has changed nothing.
    assertWriteEnabled();
    AcDbObjectId id = existingId;
    // Only a new object is added to the database; one that already has an id keeps it.
    if (id.isNull()) {
        Acad::ErrorStatus es = db->addAcDbObject(id, newValue);
        if (es != Acad::eOk)
            return es;
    }
    cad::DbInternals::setOwnerQuietly(*newValue, objectId());
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        // The entry replaced is erased, as its owner no longer holds it;
        // an entry open elsewhere, or one whose class refuses the erase, is
        // only let go.
        AcDbObject* old = nullptr;
        if (it->second != id &&
            acdbOpenAcDbObject(old, it->second, AcDb::kForWrite, true) == Acad::eOk) {
            cad::DbInternals::setOwnerQuietly(*old, AcDbObjectId());
            (void)old->erase();
            old->close();
        }
        // The old entry must go before insertEntry, whose emplace would otherwise keep the old id.
        // The key is then stored in its new spelling.
        eraseEntry(it);
    }
    insertEntry(key, id);
    retObjId = id;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const char* key) {
    AcDbObjectId id;
    return remove(key, id);
}

// Unlinks the object without erasing it: its owner is cleared and its id handed back, so it stays
// in the database for the caller to place or erase. The search uses the map directly, so an entry
// whose object is erased can be removed although getAt does not find it.
Acad::ErrorStatus AcDbDictionary::remove(const char* key, AcDbObjectId& returnId) {
    returnId = AcDbObjectId();
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (key == nullptr)
        return Acad::eKeyNotFound;
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return Acad::eKeyNotFound;
    returnId = it->second;
    if (AcDbObject* obj = cad::DbInternals::peek(returnId))
        cad::DbInternals::setOwnerQuietly(*obj, AcDbObjectId());
    eraseEntry(it);
    return Acad::eOk;
}

// Turns the id into its key and leaves the write check to the overload by name.
Acad::ErrorStatus AcDbDictionary::remove(AcDbObjectId objId) {
    const std::string key = findKeyOf(objId);
    if (key.empty() || objId.isNull())
        return Acad::eKeyNotFound;
    AcDbObjectId id;
    return remove(key.c_str(), id);
}

// A clash with the entry itself is allowed, so "abc" can be renamed to "ABC". A key held by an
// erased object still counts as taken.
bool AcDbDictionary::setName(const char* oldName, const char* newName) {
    if (oldName == nullptr || newName == nullptr || newName[0] == '\0' ||
        assertWriteEnabled() != Acad::eOk)
        return false;
    auto it = m_entries.find(oldName);
    if (it == m_entries.end())
        return false;
    auto clash = m_entries.find(newName);
    if (clash != m_entries.end() && clash != it)
        return false;
    // Copied before eraseEntry invalidates the iterator.
    const AcDbObjectId id = it->second;
    eraseEntry(it);
    insertEntry(newName, id);
    return true;
}

// The caller owns the iterator and must delete it.
AcDbDictionaryIterator* AcDbDictionary::newIterator() const {
    assertReadEnabled();
    return new AcDbDictionaryIterator(*this);
}

// The order of seed, count and key-id pairs must match dwgInFields.
Acad::ErrorStatus AcDbDictionary::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeUInt32(m_anonymousSeed);
    // Counts erased entries too, since the loop below writes a pair for each of them.
    filer->writeInt32(static_cast<Adesk::Int32>(m_entries.size()));
    for (const auto& [key, id] : m_entries) {
        filer->writeString(key);
        filer->writeHardOwnershipId(id);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbDictionary::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
    if (es != Acad::eOk)
        return es;
    Adesk::UInt32 seed = 0;
    Adesk::Int32 count = 0;
    if (filer->readUInt32(&seed) != Acad::eOk || filer->readInt32(&count) != Acad::eOk)
        return filer->filerStatus();
    if (count < 0) {
        filer->setFilerStatus(Acad::eFilerError);
        return Acad::eFilerError;
    }
    // Collected apart from m_entries, so a read that fails midway leaves the dictionary's entries
    // and seed as they were. If a key repeats, the last id wins.
    std::map<std::string, AcDbObjectId, cad::NoCaseLess> entries;
    for (Adesk::Int32 i = 0; i < count; ++i) {
        std::string key;
        AcDbHardOwnershipId id;
        if (filer->readString(key) != Acad::eOk || filer->readHardOwnershipId(&id) != Acad::eOk)
            return filer->filerStatus();
        // Entries whose object was not filed (erased when saved) come back
        // null and are dropped.
        if (!id.isNull() && !key.empty())
            entries[key] = id;
    }
    m_anonymousSeed = seed;
    replaceEntries(std::move(entries));
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbDictionary::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbDictionary");
    filer->writeItem(static_cast<AcDb::DxfCode>(281), static_cast<Adesk::Int16>(1));
    // Each name precedes its id, which is the pairing dxfInFields relies on.
    for (const auto& [key, id] : m_entries) {
        if (id.isErased())
            continue;
        filer->writeItem(AcDb::kDxfDescription, key.c_str());
        filer->writeItem(AcDb::kDxfSoftOwnershipId, id);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbDictionary::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbDictionary"))
        return Acad::eBadDxfSequence;
    std::map<std::string, AcDbObjectId, cad::NoCaseLess> entries;
    std::string key;
    int code = 0;
    while ((es = filer->readGroupCode(code)) == Acad::eOk) {
        if (code == AcDb::kDxfDescription) {
            key.clear();
            (void)filer->readString(key);
        } else if (code == AcDb::kDxfSoftOwnershipId || code == AcDb::kDxfHardOwnershipId) {
            AcDbObjectId id;
            (void)filer->readObjectId(id);
            if (!key.empty() && !id.isNull())
                entries[key] = id;
            // Clearing the key makes each name serve one id; an id with no name before it is
            // ignored.
            key.clear();
        }
    }
    if (es != Acad::eEndOfObject)
        return es;
    replaceEntries(std::move(entries));
    // The DXF form carries no seed, so it is raised to the highest number among the generated
    // names: with "*A3" and "*A12" it becomes at least 12, and the next one tried is "*A13".
    for (const auto& [k, id] : m_entries) {
        if (k.size() > 2 && k[0] == '*' && (k[1] == 'A' || k[1] == 'a'))
            m_anonymousSeed = std::max<Adesk::UInt32>(
                m_anonymousSeed,
                static_cast<Adesk::UInt32>(std::strtoul(k.c_str() + 2, nullptr, 10)));
    }
    return filer->filerStatus();
}

// Copies keys and ids, so later changes to the dictionary do not disturb the walk, nor do they
// show up in it.
AcDbDictionaryIterator::AcDbDictionaryIterator(const AcDbDictionary& dict) {
    m_entries.reserve(dict.m_entries.size());
    for (const auto& entry : dict.m_entries)
        m_entries.emplace_back(entry.first, entry.second);
    skipErased();
}

// Tests for erasure when the position moves, so objects erased after the iterator was made are
// still passed over if not yet reached.
void AcDbDictionaryIterator::skipErased() {
    while (m_pos < m_entries.size() && m_entries[m_pos].second.isErased())
        ++m_pos;
}

// The pointer refers to the iterator's own copy of the key and must not be used after the iterator
// is deleted.
const char* AcDbDictionaryIterator::name() const {
    return done() ? nullptr : m_entries[m_pos].first.c_str();
}

AcDbObjectId AcDbDictionaryIterator::objectId() const {
    return done() ? AcDbObjectId() : m_entries[m_pos].second;
}

Acad::ErrorStatus AcDbDictionaryIterator::getObject(AcDbObject*& pObject, AcDb::OpenMode mode) {
    pObject = nullptr;
    if (done())
        return Acad::eInvalidIndex;
    return acdbOpenAcDbObject(pObject, m_entries[m_pos].second, mode);
}

bool AcDbDictionaryIterator::done() const {
    return m_pos >= m_entries.size();
}

// Returns true while there is a current entry. With A, an erased B and C, a call at A lands on C
// and returns true; the following call returns false.
bool AcDbDictionaryIterator::next() {
    if (done())
        return false;
    ++m_pos;
    skipErased();
    return !done();
}
