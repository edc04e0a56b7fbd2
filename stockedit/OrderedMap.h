// A map from text keys to values that keeps its keys in insertion order:
// programs in the order they first appear among the sizes, sizes in their
// display order.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace stockedit {

template <class Value>
class OrderedMap {
public:
    using Entry = std::pair<std::string, Value>;

    /// Setting a key that is present replaces its value and keeps its place.
    Value& set(std::string_view key, Value value) {
        auto found = m_index.find(std::string(key));
        if (found != m_index.end()) {
            m_entries[found->second].second = std::move(value);
            return m_entries[found->second].second;
        }
        m_index.emplace(std::string(key), m_entries.size());
        m_entries.emplace_back(std::string(key), std::move(value));
        return m_entries.back().second;
    }
    /// The value of a present key, else the key added with a value made
    /// from nothing.
    Value& getOrAdd(std::string_view key) {
        if (Value* v = find(key))
            return *v;
        return set(key, Value{});
    }
    /// Null when the key is absent; a lookup changes nothing.
    Value* find(std::string_view key) {
        auto found = m_index.find(std::string(key));
        return found == m_index.end() ? nullptr : &m_entries[found->second].second;
    }
    const Value* find(std::string_view key) const {
        auto found = m_index.find(std::string(key));
        return found == m_index.end() ? nullptr : &m_entries[found->second].second;
    }
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() {
        m_entries.clear();
        m_index.clear();
    }

    /// In insertion order.
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
};

} // namespace stockedit
