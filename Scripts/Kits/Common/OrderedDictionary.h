#pragma once
// OrderedDictionary<TKey, TValue>: "OrderedDictionary`2" to scripts. Entries keep their insertion
// order in two parallel lists (`keys`, `values`); there is no hash index, so every lookup is a
// linear search of `keys` with the key's own equality. It serves the kits' small tables.
// Enumeration walks `keys` and looks each value up by its key; a change during the walk fails
// through the key list's version check. Main thread only.
//
// Reference dictionaries share one body, OrderedDictionary<Canon<0>*, Canon<1>*>
// (SharedGenerics.h), registered by RegisterCommonKitScripts.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/SharedGenerics.h"
#include "Platform/Tarnix/String.h"

#include <new>
#include <string>
#include <type_traits>

namespace KitsCommon
{
// The raises of the dictionaries, out of line.
[[noreturn]] void RaiseKeyExists();
[[noreturn]] void RaiseIndexOutOfRange();
[[noreturn]] void RaiseNotADictionary();
[[noreturn]] void RaiseReset();
// The members of the class library's interfaces the dictionary does not offer; `member` names
// the three whose failure says which member it is, null for the plain failure.
[[noreturn]] void RaiseNotImplemented(const char* member = nullptr);
// The text form's pieces: "[k, v]" per pair, ", " between, "{...}" around.
std::string PairText(const std::string& key, const std::string& value);
Tarnix::String* WrapPairsText(const std::string& pairs);

// The generic definitions "OrderedDictionary`2" and its nested "Enumerator", "KeyCollection"
// and "ValueCollection".
Tarnix::Class* GetOrderedDictionaryDefinition();
Tarnix::Class* GetOrderedEnumeratorDefinition();
Tarnix::Class* GetKeyCollectionDefinition();
Tarnix::Class* GetValueCollectionDefinition();

// A key or value as the text form shows it: a reference by its ToString ("" for null), a
// number in its invariant form.
template<class T>
std::string TextOf(const T& item)
{
    if constexpr (std::is_pointer_v<T>)
    {
        Tarnix::Object* object = Tarnix::ToObject(item);
        return object ? Tarnix::Utf8Of(object->ToString()) : std::string();
    }
    else if constexpr (std::is_same_v<T, bool>)
        return item ? "True" : "False";
    else
        return std::to_string(item);
}

// The default equality: references by their own Equals (null equals only null), values by ==.
template<class T>
bool KeyEquals(const T& a, const T& b)
{
    if constexpr (std::is_pointer_v<T>)
    {
        Tarnix::Object* left = Tarnix::ToObject(a);
        Tarnix::Object* right = Tarnix::ToObject(b);
        return left == right || (left && right && left->Equals(right));
    }
    else
        return a == b;
}

template<class T>
void StoreItem(T* slot, const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        Tarnix::Collector::StoreReference(slot, Tarnix::ToObject(value));
    else
        *slot = value;
}

template<class K, class V>
struct OrderedPair
{
    K m_Key;
    V m_Value;
};

template<class K, class V>
class OrderedDictionary;

// The pair walk GetEnumerator gives: the key list's position and the version it started at.
template<class K, class V>
class OrderedEnumerator : public Tarnix::Object
{
public:
    using TarnixSelf = OrderedEnumerator;
    using TarnixBase = Tarnix::Object;
    static Tarnix::Class* StaticClass();
    static inline Tarnix::Class* s_Class = nullptr;
    Tarnix::Class* GetClass() const override { return m_Class; }

    bool MoveNext()
    {
        if (m_Done)
            return false;
        Tarnix::List<K>* keys = m_Dictionary->keys;
        if (keys->m_Version != m_Version)
            Tarnix::RaiseCollectionModified();
        if (m_Index >= keys->Count())
        {
            Dispose();
            return false;
        }
        K key = (*keys)[m_Index++];
        StoreItem(&m_CurrentKey, key);
        StoreItem(&m_CurrentValue, m_Dictionary->GetItem(key));
        return true;
    }
    OrderedPair<K, V> GetCurrent() const { return {m_CurrentKey, m_CurrentValue}; }
    void Reset() { RaiseReset(); }
    // Ends the walk of the key list; a later MoveNext answers false.
    void Dispose() { m_Done = true; }

    OrderedDictionary<K, V>* m_Dictionary;
    int32_t m_Index;
    int32_t m_Version;
    bool m_Done;
    K m_CurrentKey;
    V m_CurrentValue;
    Tarnix::Class* m_Class;
};

// The keys or values view: bound to its dictionary, reading it afresh at every call.
template<class K, class V, bool Keys>
class OrderedView : public Tarnix::Object
{
public:
    using TarnixSelf = OrderedView;
    using TarnixBase = Tarnix::Object;
    using Item = std::conditional_t<Keys, K, V>;
    static Tarnix::Class* StaticClass();
    static inline Tarnix::Class* s_Class = nullptr;
    Tarnix::Class* GetClass() const override { return m_Class; }

    int32_t GetCount() { return m_Dictionary->GetCount(); }
    bool Contains(Item item)
    {
        if constexpr (Keys)
            return m_Dictionary->ContainsKey(item);
        else
            return m_Dictionary->ContainsValue(item);
    }
    // The C++ walk over the viewed list, under that list's version check.
    auto begin() { return List()->begin(); }
    auto end() { return List()->end(); }

    OrderedDictionary<K, V>* m_Dictionary;
    Tarnix::Class* m_Class;

private:
    Tarnix::List<Item>* List()
    {
        if constexpr (Keys)
            return m_Dictionary->keys;
        else
            return m_Dictionary->values;
    }
};

template<class K, class V>
class OrderedDictionary : public Tarnix::Object
{
public:
    using TarnixSelf = OrderedDictionary;
    using TarnixBase = Tarnix::Object;
    using Enumerator = OrderedEnumerator<K, V>;
    using KeyCollection = OrderedView<K, V, true>;
    using ValueCollection = OrderedView<K, V, false>;
    using Pair = OrderedPair<K, V>;
    // Made at first use, on the main thread (DictionaryRegistration.h).
    static Tarnix::Class* StaticClass();
    static inline Tarnix::Class* s_Class = nullptr;
    Tarnix::Class* GetClass() const override { return m_Class; }

    // Two new empty lists (reference dictionaries: of `klass`, an instance over the shared body).
    static OrderedDictionary* New(Tarnix::Class* klass = StaticClass())
    {
        return New(NewList<K>(), NewList<V>(), klass);
    }
    // Over the given lists, which become its storage (shared with the caller).
    static OrderedDictionary* New(Tarnix::List<K>* keyList, Tarnix::List<V>* valueList, Tarnix::Class* klass = StaticClass())
    {
        auto* dictionary = static_cast<OrderedDictionary*>(klass->NewObject());
        if (!dictionary)
            throw std::bad_alloc();
        Tarnix::Collector::StoreReference(&dictionary->keys, keyList);
        Tarnix::Collector::StoreReference(&dictionary->values, valueList);
        return dictionary;
    }
    // New lists, then each pair of `source` in its enumeration order.
    template<class Source>
    static OrderedDictionary* NewFrom(Source* source, Tarnix::Class* klass = StaticClass())
    {
        OrderedDictionary* dictionary = New(klass);
        for (const auto& entry : *source)
            dictionary->Add(entry.m_Key, entry.m_Value);
        return dictionary;
    }

    // Present: the value replaced in place; absent: appended.
    void SetItem(K key, V value)
    {
        int32_t index = IndexOf(key);
        if (index >= 0)
            SetValueAt(index, value);
        else
        {
            keys->Add(key);
            values->Add(value);
        }
    }
    void Add(K key, V value) { Insert(keys->Count(), key, value); }
    void Insert(int32_t index, K key, V value)
    {
        if (IndexOf(key) >= 0)
            RaiseKeyExists();
        keys->Insert(index, key);
        values->Insert(index, value);
    }
    V GetItem(K key)
    {
        int32_t index = IndexOf(key);
        if (index < 0)
            Tarnix::RaiseKeyNotFound();
        return (*values)[index];
    }
    bool TryGetValue(K key, V& value)
    {
        int32_t index = IndexOf(key);
        value = index >= 0 ? (*values)[index] : V{};
        return index >= 0;
    }
    bool ContainsKey(K key) { return IndexOf(key) >= 0; }
    bool ContainsValue(V value)
    {
        for (int32_t i = 0; i < values->Count(); ++i)
            if (KeyEquals((*values)[i], value))
                return true;
        return false;
    }
    int32_t IndexOf(K key)
    {
        for (int32_t i = 0; i < keys->Count(); ++i)
            if (KeyEquals((*keys)[i], key))
                return i;
        return -1;
    }
    void Remove(K key)
    {
        int32_t index = IndexOf(key);
        if (index < 0)
            Tarnix::RaiseKeyNotFound();
        RemoveAt(index);
    }
    void RemoveAt(int32_t index)
    {
        keys->RemoveAt(index);
        values->RemoveAt(index);
    }
    V GetValueAt(int32_t index)
    {
        CheckIndex(index);
        return (*values)[index];
    }
    void SetValueAt(int32_t index, V value)
    {
        CheckIndex(index);
        StoreItem(&(*values)[index], value);
    }
    int32_t GetCount() { return values->Count(); }
    void Clear()
    {
        keys->Clear();
        values->Clear();
    }
    KeyCollection* GetKeys() { return NewView<KeyCollection>(); }
    ValueCollection* GetValues() { return NewView<ValueCollection>(); }
    bool GetIsReadOnly() { return false; }
    bool GetIsFixedSize() { return false; }
    // Each pair added to `target` in order.
    void CopyTo(OrderedDictionary* target)
    {
        for (const Pair& pair : *this)
            target->Add(pair.m_Key, pair.m_Value);
    }
    // The script form: the target is typed Object (a signature naming the class itself would
    // make instances over it without end); anything but a dictionary of this class raises
    // ArgumentException.
    void CopyToTarget(Tarnix::Object* target)
    {
        if (!target || target->GetClass() != GetClass())
            RaiseNotADictionary();
        CopyTo(static_cast<OrderedDictionary*>(target));
    }
    Tarnix::String* ToString() override
    {
        std::string pairs;
        for (const Pair& pair : *this)
            pairs += (pairs.empty() ? "" : ", ") + PairText(TextOf(pair.m_Key), TextOf(pair.m_Value));
        return WrapPairsText(pairs);
    }
    Enumerator* GetEnumerator()
    {
        auto* enumerator = static_cast<Enumerator*>(Tarnix::ClassOf<Enumerator>()->NewObject());
        if (!enumerator)
            throw std::bad_alloc();
        Tarnix::Collector::StoreReference(&enumerator->m_Dictionary, this);
        enumerator->m_Version = keys->m_Version;
        return enumerator;
    }

    // The interface members it does not offer.
    Tarnix::Object* GetSyncRoot() { RaiseNotImplemented("SyncRoot"); }
    bool GetIsSynchronized() { RaiseNotImplemented("IsSynchronized"); }
    void CopyToArray(Tarnix::Object*, int32_t) { RaiseNotImplemented("CopyTo(Array, int)"); }
    void AddPair(K, V) { RaiseNotImplemented(); }
    bool ContainsPair(K, V) { RaiseNotImplemented(); }
    bool RemovePair(K, V) { RaiseNotImplemented(); }
    void AddObject(Tarnix::Object*, Tarnix::Object*) { RaiseNotImplemented(); }
    bool ContainsObject(Tarnix::Object*) { RaiseNotImplemented(); }
    void RemoveObject(Tarnix::Object*) { RaiseNotImplemented(); }
    Tarnix::Object* GetObjectItem(Tarnix::Object*) { RaiseNotImplemented(); }

    // The C++ walk: the same pairs and the same version check as GetEnumerator's.
    class Iterator
    {
    public:
        explicit Iterator(Enumerator* walk) : m_Walk(walk) { ++*this; }
        Iterator() = default;
        Pair operator*() const { return m_Walk->GetCurrent(); }
        Iterator& operator++()
        {
            if (!m_Walk->MoveNext())
                m_Walk = nullptr;
            return *this;
        }
        bool operator!=(const Iterator& end) const { return m_Walk != end.m_Walk; }

    private:
        Enumerator* m_Walk = nullptr;
    };
    Iterator begin() { return Iterator(GetEnumerator()); }
    Iterator end() { return Iterator(); }

    Tarnix::List<K>* keys;
    Tarnix::List<V>* values;
    Tarnix::Class* m_Class;

private:
    template<class T>
    static Tarnix::List<T>* NewList()
    {
        Tarnix::List<T>* list = Tarnix::List<T>::New();
        if (!list)
            throw std::bad_alloc();
        return list;
    }
    void CheckIndex(int32_t index)
    {
        if (index >= values->Count())
            RaiseIndexOutOfRange();
    }
    template<class View>
    View* NewView()
    {
        auto* view = static_cast<View*>(Tarnix::ClassOf<View>()->NewObject());
        if (!view)
            throw std::bad_alloc();
        Tarnix::Collector::StoreReference(&view->m_Dictionary, this);
        return view;
    }
};
} // namespace KitsCommon
