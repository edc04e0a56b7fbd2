// The growable array of the host's interface (AcDbObjectIdArray,
// AcDbVoidPtrArray): a thin wrapper over std::vector with the host's names.
#pragma once

#include <cassert>
#include <vector>

template <typename T>
class AcArray {
public:
    /// The two lengths are capacity hints (initial room and growth step); the
    /// array grows as needed whatever they say.
    explicit AcArray(int initPhysicalLength = 0, int growLength = 8) {
        (void)growLength;
        if (initPhysicalLength > 0)
            m_items.reserve(static_cast<std::size_t>(initPhysicalLength));
    }

    int length() const { return static_cast<int>(m_items.size()); }
    int logicalLength() const { return length(); }
    bool isEmpty() const { return m_items.empty(); }
    /// Index out of range is a programming error (asserted).
    T& at(int i) {
        assert(i >= 0 && i < length() && "AcArray index out of range");
        return m_items[static_cast<std::size_t>(i)];
    }
    const T& at(int i) const {
        assert(i >= 0 && i < length() && "AcArray index out of range");
        return m_items[static_cast<std::size_t>(i)];
    }
    T& operator[](int i) { return at(i); }
    const T& operator[](int i) const { return at(i); }
    T& first() { return at(0); }
    T& last() { return at(length() - 1); }

    /// Appends and returns the index of the new element.
    int append(const T& value) {
        m_items.push_back(value);
        return length() - 1;
    }
    AcArray& setAt(int i, const T& value) {
        at(i) = value;
        return *this;
    }
    AcArray& insertAt(int i, const T& value) {
        assert(i >= 0 && i <= length() && "AcArray insert index out of range");
        m_items.insert(m_items.begin() + i, value);
        return *this;
    }
    AcArray& removeAt(int i) {
        assert(i >= 0 && i < length() && "AcArray index out of range");
        m_items.erase(m_items.begin() + i);
        return *this;
    }
    AcArray& removeLast() { return removeAt(length() - 1); }
    /// Removes the first element equal to value; false when there is none.
    bool remove(const T& value) {
        int i = -1;
        if (!find(value, i))
            return false;
        removeAt(i);
        return true;
    }
    AcArray& removeAll() {
        m_items.clear();
        return *this;
    }
    AcArray& setLogicalLength(int n) {
        m_items.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return *this;
    }
    bool contains(const T& value) const {
        int i = -1;
        return find(value, i);
    }
    /// Index of the first element equal to value in foundAt; false when none.
    bool find(const T& value, int& foundAt) const {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i] == value) {
                foundAt = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }
    int find(const T& value) const {
        int i = -1;
        find(value, i);
        return i;
    }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    const std::vector<T>& asVector() const { return m_items; }

private:
    std::vector<T> m_items;
};

using AcDbVoidPtrArray = AcArray<void*>;
