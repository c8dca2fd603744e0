/*
 * Implements the script dictionary as two arrays of equal length: a key's hash picks a bucket, the
 * bucket names the first entry and entries link onwards by index. Keys pass CheckKey first;
 * lookups then share FindEntry, while Add and Set share Insert. Insert takes a freed slot before a
 * new one and calls Resize when no slot is left. The arrays are created on first need, so a null
 * m_Buckets means that nothing has been stored yet. Changes raise m_Version, which iterators
 * compare to notice them.
 */
#pragma once
// Dictionary<K, V>: System.Collections.Generic.Dictionary`2, a chained hash table in script
// arrays (so the collector traces keys and values): buckets hold entry index + 1 (0 is
// empty), entries chain through m_Next, removed entries form a free list. Sizes are primes.
// Null keys raise ArgumentNullException, duplicate adds ArgumentException, reads of a missing
// key KeyNotFoundException, enumeration of a changed dictionary InvalidOperationException.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Equality.h"
#include "Platform/Tarnix/Exception.h"

namespace Tarnix
{
Class* GetDictionaryDefinition();
[[noreturn]] void RaiseCollectionModified();
[[noreturn]] void RaiseArgumentNull(const char* parameterName);
[[noreturn]] void RaiseDuplicateKey();
[[noreturn]] void RaiseKeyNotFound();
[[noreturn]] void RaiseArgumentOutOfRange(const char* parameterName);
// The smallest prime of the growth table that is at least `minimum`.
int32_t HashPrimeAtLeast(int32_t minimum);

template<class K, class V>
class Dictionary final : public Object
{
public:
    using TarnixSelf = Dictionary;
    using TarnixBase = Object;

    // One slot of the entries array; m_HashCode < 0 marks a free entry.
    struct Entry
    {
        using TarnixSelf = Entry;
        static inline Class* s_TarnixClass = nullptr; // set while the dictionary class is made
        // Building the dictionary class also sets s_TarnixClass, so the comma expression runs it
        // for that effect and then reads the field. Testing the field first matters during
        // CreateClass, where going back into Dictionary::StaticClass would re-enter a static that
        // is still being initialised.
        static Class* StaticClass() { return s_TarnixClass ? s_TarnixClass : (Dictionary::StaticClass(), s_TarnixClass); }

        int32_t m_HashCode;
        int32_t m_Next;
        K m_Key;
        V m_Value;
    };

    static Class* StaticClass()
    {
        static Class* const s_Class = CreateClass();
        return s_Class;
    }
    Class* GetClass() const override { return StaticClass(); }

    // Null when the collector is out of memory; a negative capacity raises.
    static Dictionary* New(int32_t capacity = 0)
    {
        if (capacity < 0)
            RaiseArgumentOutOfRange("capacity");
        Dictionary* dictionary = static_cast<Dictionary*>(StaticClass()->NewObject());
        if (dictionary && capacity > 0)
            dictionary->Initialize(capacity);
        return dictionary;
    }

    // Freed slots stay within m_Count, so five adds and two removals give 5 - 2 = 3.
    int32_t Count() const { return m_Count - m_FreeCount; }
    void Add(const K& key, const V& value) { Insert(key, value, true); }
    // The indexer's setter: adds or replaces.
    void Set(const K& key, const V& value) { Insert(key, value, false); }
    // The indexer's getter.
    V& Get(const K& key)
    {
        int32_t index = FindEntry(key);
        if (index < 0)
            RaiseKeyNotFound();
        // The reference points into the current entries array: writing through it leaves m_Version
        // alone, and after a Resize it refers to the old array.
        return m_Entries->Data()[index].m_Value;
    }
    bool TryGetValue(const K& key, V& value)
    {
        int32_t index = FindEntry(key);
        value = index >= 0 ? m_Entries->Data()[index].m_Value : V{};
        return index >= 0;
    }
    bool ContainsKey(const K& key) { return FindEntry(key) >= 0; }

    bool Remove(const K& key)
    {
        CheckKey(key);
        if (!m_Buckets)
            return false;
        int32_t hash = HashOf(key);
        int32_t* bucket = &m_Buckets->Data()[hash % m_Buckets->GetLength()];
        Entry* entries = m_Entries->Data();
        for (int32_t previous = -1, i = *bucket - 1; i >= 0; previous = i, i = entries[i].m_Next)
        {
            if (entries[i].m_HashCode != hash || !ItemEquals(entries[i].m_Key, key))
                continue;
            // m_Next is an entry index while a bucket holds index + 1, hence the + 1 here.
            // Removing the sole entry of a chain stores -1 + 1 = 0, an empty bucket.
            if (previous < 0)
                *bucket = entries[i].m_Next + 1;
            else
                entries[previous].m_Next = entries[i].m_Next;
            // Must follow the unlinking above, which still reads m_Next; from here on the slot's
            // m_Next links the free list instead of the chain.
            entries[i] = Entry{-1, m_FreeList, K{}, V{}}; // drop references for the collector
            m_FreeList = i;
            ++m_FreeCount;
            ++m_Version;
            return true;
        }
        return false;
    }

    void Clear()
    {
        if (m_Count == 0)
            return;
        for (int32_t& bucket : *m_Buckets)
            bucket = 0;
        for (int32_t i = 0; i < m_Count; ++i)
            m_Entries->Data()[i] = Entry{};
        m_Count = 0;
        m_FreeList = -1;
        m_FreeCount = 0;
        ++m_Version;
    }

    // Visits the live entries in insertion order (free slots reused first).
    class Iterator
    {
    public:
        Iterator(Dictionary* dictionary, int32_t index) : m_Dictionary(dictionary), m_Index(index), m_Version(dictionary->m_Version) { Skip(); }
        Entry& operator*() const { return m_Dictionary->m_Entries->Data()[m_Index]; }
        Iterator& operator++()
        {
            ++m_Index;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& end) const
        {
            // The check runs at each loop test, so a change made in the loop body is reported
            // before the next entry is visited. Even Set on an existing key counts as a change.
            if (m_Version != m_Dictionary->m_Version)
                RaiseCollectionModified();
            return m_Index != end.m_Index;
        }

    private:
        // Stops at the first live slot or at m_Count, so a dictionary whose trailing slots are
        // free still reaches the index of end().
        void Skip()
        {
            while (m_Index < m_Dictionary->m_Count && m_Dictionary->m_Entries->Data()[m_Index].m_HashCode < 0)
                ++m_Index;
        }
        Dictionary* m_Dictionary;
        int32_t m_Index;
        int32_t m_Version;
    };
    Iterator begin() { return Iterator(this, 0); }
    Iterator end() { return Iterator(this, m_Count); }

    ArrayOf<int32_t>* m_Buckets;
    ArrayOf<Entry>* m_Entries;
    int32_t m_Count; // entries used, free ones included
    int32_t m_Version;
    int32_t m_FreeList;
    int32_t m_FreeCount;

private:
    static Class* CreateClass()
    {
        Class* klass = ClassBuilder<Dictionary>(GetDictionaryDefinition(), {ClassOf<K>(), ClassOf<V>()});
        // The entry value type first: the "_entries" field's array class needs it.
        ClassBuilder<Entry>(klass, "Entry", TypeAttributes::NestedPrivate | TypeAttributes::SequentialLayout)
            .Field("hashCode", &Entry::m_HashCode)
            .Field("next", &Entry::m_Next)
            .Field("key", &Entry::m_Key)
            .Field("value", &Entry::m_Value);
        return ClassBuilder<Dictionary>::Extend(klass)
            .Field("_buckets", &Dictionary::m_Buckets, FieldAttributes::Private)
            .Field("_entries", &Dictionary::m_Entries, FieldAttributes::Private)
            .Field("_count", &Dictionary::m_Count, FieldAttributes::Private)
            .Field("_version", &Dictionary::m_Version, FieldAttributes::Private)
            .Field("_freeList", &Dictionary::m_FreeList, FieldAttributes::Private)
            .Field("_freeCount", &Dictionary::m_FreeCount, FieldAttributes::Private)
            .Get();
    }

    static void CheckKey(const K& key)
    {
        if constexpr (std::is_pointer_v<K>)
            if (!key)
                RaiseArgumentNull("key");
    }

    void Initialize(int32_t capacity)
    {
        int32_t size = HashPrimeAtLeast(capacity);
        ArrayOf<int32_t>* buckets = ArrayOf<int32_t>::New(size);
        ArrayOf<Entry>* entries = ArrayOf<Entry>::New(size);
        // Both arrays are checked before either field is assigned, so a failed allocation leaves
        // the dictionary as it was.
        if (!buckets || !entries)
            RaiseNew(OutOfMemoryException::StaticClass(), "Out of memory.");
        m_Buckets = buckets;
        m_Entries = entries;
        m_FreeList = -1;
    }

    // Clearing the sign bit keeps negative values free for marking unused slots and makes the
    // modulo a valid bucket index: an item hash of -1 becomes 2147483647.
    static int32_t HashOf(const K& key) { return ItemHash(key) & 0x7FFFFFFF; }

    int32_t FindEntry(const K& key)
    {
        CheckKey(key);
        return m_Buckets ? FindEntry(key, HashOf(key)) : -1;
    }

    // With buckets allocated and the key checked; `hash` is HashOf(key).
    int32_t FindEntry(const K& key, int32_t hash)
    {
        Entry* entries = m_Entries->Data();
        // An empty bucket gives 0 - 1 = -1 and ends the loop at once. Comparing the stored hashes
        // first skips ItemEquals for entries that share the bucket but not the hash.
        for (int32_t i = m_Buckets->Data()[hash % m_Buckets->GetLength()] - 1; i >= 0; i = entries[i].m_Next)
            if (entries[i].m_HashCode == hash && ItemEquals(entries[i].m_Key, key))
                return i;
        return -1;
    }

    void Insert(const K& key, const V& value, bool add)
    {
        CheckKey(key);
        if (!m_Buckets)
            Initialize(0);
        int32_t hash = HashOf(key);
        int32_t existing = FindEntry(key, hash);
        if (existing >= 0)
        {
            if (add)
                RaiseDuplicateKey();
            m_Entries->Data()[existing].m_Value = value;
            ++m_Version;
            return;
        }
        int32_t index;
        if (m_FreeCount > 0)
        {
            // The free list is last in, first out: the slot freed most recently is refilled first,
            // so a new entry can appear in the middle of an enumeration.
            index = m_FreeList;
            m_FreeList = m_Entries->Data()[index].m_Next;
            --m_FreeCount;
        }
        else
        {
            if (m_Count == m_Entries->GetLength())
                Resize();
            index = m_Count++;
        }
        // Looked up after the possible Resize, which replaces the bucket array and changes the
        // modulo. The new entry becomes the head of its chain: if the bucket holds 1 and index is
        // 3, the entry's m_Next is 0 and the bucket becomes 4.
        int32_t* bucket = &m_Buckets->Data()[hash % m_Buckets->GetLength()];
        m_Entries->Data()[index] = Entry{hash, *bucket - 1, key, value};
        *bucket = index + 1;
        ++m_Version;
    }

    void Resize()
    {
        int32_t size = HashPrimeAtLeast(m_Count * 2);
        ArrayOf<int32_t>* buckets = ArrayOf<int32_t>::New(size);
        ArrayOf<Entry>* entries = ArrayOf<Entry>::New(size);
        if (!buckets || !entries)
            RaiseNew(OutOfMemoryException::StaticClass(), "Out of memory.");
        // Entries keep their indices, so enumeration order survives growth, but chains depend on
        // the array length and are rebuilt. With length 3, hashes 4 and 7 share bucket 1; with
        // length 7 they move to buckets 4 and 0.
        for (int32_t i = 0; i < m_Count; ++i)
        {
            Entry& entry = entries->Data()[i];
            entry = m_Entries->Data()[i];
            if (entry.m_HashCode < 0)
                continue;
            int32_t* bucket = &buckets->Data()[entry.m_HashCode % size];
            entry.m_Next = *bucket - 1;
            *bucket = i + 1;
        }
        m_Buckets = buckets;
        m_Entries = entries;
    }
};
} // namespace Tarnix
