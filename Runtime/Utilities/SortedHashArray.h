#pragma once
// SortedHashArray<T>: a set of records kept by a Hash128 key, sorted lazily. Adding and removing
// are O(1) and mark the array unsorted; every lookup or walk sorts it first (ascending by the
// key's first word, then its second, duplicates dropped keeping the earlier one). A content hash
// over the sorted keys is cached, so comparing two arrays that did not change is one compare.
// T is Hash128 itself or a record whose first member is its Hash128 key. Not thread safe.

#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>

namespace SortedHashArrayDetail
{
    inline const Hash128& KeyOf(const Hash128& hash) { return hash; }
    template<typename T> const Hash128& KeyOf(const T& record) { return record.key; }
    // SpookyHash V2 (128-bit, seeds 0) of count keys, 16 bytes each, read at stride bytes.
    Hash128 HashKeys(const void* first, size_t count, size_t stride);
}

template<typename T = Hash128>
class SortedHashArray
{
public:
    explicit SortedHashArray(MemLabelId label = kMemGI) : m_Items(label) {}

    void Add(const T& item);
    // Index of key in the sorted array, or size() when absent.
    size_t FindIndex(const Hash128& key);
    // Null when absent; valid until the array next changes.
    const T* Find(const Hash128& key);
    bool Contains(const Hash128& key) { return FindIndex(key) != size(); }
    // Moves the last element into the hole: the array is unsorted afterwards. False when absent.
    bool Remove(const Hash128& key);
    void RemoveAt(size_t index);
    void Clear();

    // Cached until the next change.
    const Hash128& GetContentHash();
    // Records only in newer (added) and only in this one (removed), each in key order. False
    // (nothing listed) when both hold the same keys.
    bool Difference(SortedHashArray& newer, dynamic_array<T>& added, dynamic_array<T>& removed);

    void Sort();
    size_t size() const { return m_Items.size(); }
    bool empty() const { return m_Items.empty(); }
    // Sorted access: call Sort (or a lookup) after a change before walking.
    const T& operator[](size_t index) const { return m_Items[index]; }
    const T* begin() const { return m_Items.begin(); }
    const T* end() const { return m_Items.end(); }

private:
    static bool Less(const Hash128& a, const Hash128& b) { return a.first != b.first ? a.first < b.first : a.second < b.second; }

    dynamic_array<T> m_Items;
    bool m_NeedsSort = false;
    bool m_ContentHashDirty = true;
    Hash128 m_ContentHash;
};

template<typename T>
void SortedHashArray<T>::Add(const T& item)
{
    m_Items.push_back(item);
    m_NeedsSort = true;
    m_ContentHashDirty = true;
}

template<typename T>
void SortedHashArray<T>::Sort()
{
    if (!m_NeedsSort)
        return;
    using SortedHashArrayDetail::KeyOf;
    std::stable_sort(m_Items.begin(), m_Items.end(), [](const T& a, const T& b) { return Less(KeyOf(a), KeyOf(b)); });
    T* last = std::unique(m_Items.begin(), m_Items.end(), [](const T& a, const T& b) { return KeyOf(a) == KeyOf(b); });
    m_Items.erase(last, m_Items.end());
    m_NeedsSort = false;
}

template<typename T>
size_t SortedHashArray<T>::FindIndex(const Hash128& key)
{
    Sort();
    using SortedHashArrayDetail::KeyOf;
    const T* it = std::lower_bound(m_Items.begin(), m_Items.end(), key, [](const T& a, const Hash128& k) { return Less(KeyOf(a), k); });
    return it != m_Items.end() && KeyOf(*it) == key ? size_t(it - m_Items.begin()) : size();
}

template<typename T>
const T* SortedHashArray<T>::Find(const Hash128& key)
{
    const size_t index = FindIndex(key);
    return index == size() ? nullptr : &m_Items[index];
}

template<typename T>
bool SortedHashArray<T>::Remove(const Hash128& key)
{
    const size_t index = FindIndex(key);
    if (index == size())
        return false;
    RemoveAt(index);
    return true;
}

template<typename T>
void SortedHashArray<T>::RemoveAt(size_t index)
{
    if (index + 1 != m_Items.size())
        m_Items[index] = m_Items.back();
    m_Items.pop_back();
    m_NeedsSort = true;
    m_ContentHashDirty = true;
}

template<typename T>
void SortedHashArray<T>::Clear()
{
    m_Items.clear();
    m_NeedsSort = false;
    m_ContentHashDirty = true;
}

template<typename T>
const Hash128& SortedHashArray<T>::GetContentHash()
{
    if (m_ContentHashDirty)
    {
        Sort();
        const void* first = m_Items.empty() ? nullptr : &SortedHashArrayDetail::KeyOf(m_Items[0]);
        m_ContentHash = SortedHashArrayDetail::HashKeys(first, m_Items.size(), sizeof(T));
        m_ContentHashDirty = false;
    }
    return m_ContentHash;
}

template<typename T>
bool SortedHashArray<T>::Difference(SortedHashArray& newer, dynamic_array<T>& added, dynamic_array<T>& removed)
{
    if (GetContentHash() == newer.GetContentHash())
        return false;
    using SortedHashArrayDetail::KeyOf;
    size_t i = 0, j = 0;
    while (i < size() || j < newer.size())
    {
        if (j == newer.size() || (i < size() && Less(KeyOf(m_Items[i]), KeyOf(newer.m_Items[j]))))
            removed.push_back(m_Items[i++]);
        else if (i == size() || Less(KeyOf(newer.m_Items[j]), KeyOf(m_Items[i])))
            added.push_back(newer.m_Items[j++]);
        else
            ++i, ++j;
    }
    return true;
}
