// Named registry of runtime objects. acrxSysRegistry() is the process-wide
// one: "ClassDictionary", "ACAD_REGISTERED_COMMANDS", "AcEditor",
// "DynamicLinker" and "AcTransactionManager" are looked up in it by name.
#pragma once

#include "platform/cad/rx/AcRxObject.h"

#include <map>
#include <memory>
#include <string>

class AcRxDictionaryIterator;

class AcRxDictionary : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcRxDictionary);

public:
    /// Keys compare exactly (case-sensitive). The dictionary does NOT own its
    /// entries: whoever puts an entry removes it before deleting it.
    AcRxDictionary();
    ~AcRxDictionary() override;

    /// The entry under key, or null.
    AcRxObject* at(const char* key) const;
    /// Stores the entry under key and returns the entry it replaced (null if
    /// none). A null key or entry is ignored and answers null.
    AcRxObject* atPut(const char* key, AcRxObject* pObject);
    /// Removes and returns the entry under key (null if none).
    AcRxObject* remove(const char* key);
    bool has(const char* key) const;
    int numEntries() const { return static_cast<int>(m_entries.size()); }
    /// An iterator over the entries in key order; the caller deletes it.
    AcRxDictionaryIterator* newIterator() const;

private:
    friend class AcRxDictionaryIterator;
    std::map<std::string, AcRxObject*> m_entries;
};

/// Walks a dictionary in key order. Entries added or removed while iterating
/// invalidate the iterator (a programming error).
class AcRxDictionaryIterator {
public:
    explicit AcRxDictionaryIterator(const AcRxDictionary& dict);
    bool done() const;
    bool next();
    const char* key() const;
    AcRxObject* object() const;

private:
    const AcRxDictionary& m_dict;
    std::map<std::string, AcRxObject*>::const_iterator m_it;
};

/// The process-wide registry. Never null.
AcRxDictionary* acrxSysRegistry();

/// The class dictionary: class descriptors by class name.
AcRxDictionary* acrxClassDictionaryPtr();
#define acrxClassDictionary (acrxClassDictionaryPtr())

#define ACRX_CLASS_DICTIONARY "ClassDictionary"
