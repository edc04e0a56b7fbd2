// The named registry and the process-wide system registry with its class
// dictionary.
#include "platform/cad/rx/AcRxDictionary.h"

#include "platform/cad/rx/AcRxClass.h"

// Maps names to object pointers it does not own and walks them in key order. The class dictionary
// and the system registry are two such maps, each made on first use. newAcRxClass() and
// deleteAcRxClass() keep the first one filled, and the second lists it under its name.
ACRX_CONS_DEFINE_MEMBERS(AcRxDictionary, AcRxObject)

AcRxDictionary::AcRxDictionary() = default;
AcRxDictionary::~AcRxDictionary() = default;

AcRxObject* AcRxDictionary::at(const char* key) const {
    if (key == nullptr)
        return nullptr;
    auto it = m_entries.find(key);
    return it != m_entries.end() ? it->second : nullptr;
}

AcRxObject* AcRxDictionary::atPut(const char* key, AcRxObject* pObject) {
    if (key == nullptr || pObject == nullptr)
        return nullptr;
    // try_emplace() leaves an existing entry alone, so the old pointer can still be read and
    // returned after this single lookup.
    auto [it, inserted] = m_entries.try_emplace(key, pObject);
    if (inserted)
        return nullptr;
    AcRxObject* previous = it->second;
    it->second = pObject;
    return previous;
}

AcRxObject* AcRxDictionary::remove(const char* key) {
    if (key == nullptr)
        return nullptr;
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    AcRxObject* previous = it->second;
    m_entries.erase(it);
    return previous;
}

bool AcRxDictionary::has(const char* key) const {
    // atPut() refuses null objects, so null from at() means the key is absent.
    return at(key) != nullptr;
}

AcRxDictionaryIterator* AcRxDictionary::newIterator() const {
    return new AcRxDictionaryIterator(*this);
}

// Starts on the first entry, so read before calling next(). The dictionary is held by reference
// and must outlive the iterator.
AcRxDictionaryIterator::AcRxDictionaryIterator(const AcRxDictionary& dict)
    : m_dict(dict), m_it(dict.m_entries.begin()) {}

bool AcRxDictionaryIterator::done() const {
    return m_it == m_dict.m_entries.end();
}

bool AcRxDictionaryIterator::next() {
    if (done())
        return false;
    ++m_it;
    // False once the last entry is passed: with two entries, next() answers true, then false.
    return !done();
}

const char* AcRxDictionaryIterator::key() const {
    return done() ? nullptr : m_it->first.c_str();
}

AcRxObject* AcRxDictionaryIterator::object() const {
    return done() ? nullptr : m_it->second;
}

AcRxDictionary* acrxClassDictionaryPtr() {
    static AcRxDictionary s_classes;
    return &s_classes;
}

AcRxDictionary* acrxSysRegistry() {
    static AcRxDictionary* s_registry = [] {
        static AcRxDictionary s_dict;
        // Runs once, before the first caller receives the registry.
        s_dict.atPut(ACRX_CLASS_DICTIONARY, acrxClassDictionaryPtr());
        return &s_dict;
    }();
    return s_registry;
}
