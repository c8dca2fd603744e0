/*
 * Wraps one dictionary object by reference and copies nothing, so a change made through another
 * reference to that dictionary shows up here at once. Lookups, counts, copying and iteration go
 * straight to it, while the mutators end in one shared raising function before they touch it.
 */
#pragma once
// ReadOnlyDictionary<TKey, TValue>: "ReadOnlyDictionary`2" to scripts, a view of an ordered
// dictionary that refuses every change with NotSupportedException; reads forward to the
// wrapped dictionary, which stays as it was.
#include "Scripts/Kits/Common/OrderedDictionary.h"

namespace KitsCommon
{
// Being noreturn lets the bool mutators below end without a return statement, so an implementation
// must throw on every path.
[[noreturn]] void RaiseReadOnly();
Tarnix::Class* GetReadOnlyDictionaryDefinition();

template<class K, class V>
class ReadOnlyDictionary : public Tarnix::Object
{
public:
    using TarnixSelf = ReadOnlyDictionary;
    using TarnixBase = Tarnix::Object;
    using Wrapped = OrderedDictionary<K, V>;
    static Tarnix::Class* StaticClass();
    Tarnix::Class* GetClass() const override { return m_Class; }

    // The dictionary must not be null, since the reads dereference it without a check. It is
    // stored through the collector, not by plain assignment, because the view is itself a
    // collected object.
    static ReadOnlyDictionary* New(Wrapped* dictionary, Tarnix::Class* klass = StaticClass())
    {
        auto* view = static_cast<ReadOnlyDictionary*>(klass->NewObject());
        if (!view)
            throw std::bad_alloc();
        Tarnix::Collector::StoreReference(&view->m_Dictionary, dictionary);
        return view;
    }

    V GetItem(K key) { return m_Dictionary->GetItem(key); }
    bool TryGetValue(K key, V& value) { return m_Dictionary->TryGetValue(key, value); }
    bool ContainsKey(K key) { return m_Dictionary->ContainsKey(key); }
    int32_t GetCount() { return m_Dictionary->GetCount(); }
    typename Wrapped::KeyCollection* GetKeys() { return m_Dictionary->GetKeys(); }
    typename Wrapped::ValueCollection* GetValues() { return m_Dictionary->GetValues(); }
    void CopyTo(Wrapped* target) { m_Dictionary->CopyTo(target); }
    typename Wrapped::Enumerator* GetEnumerator() { return m_Dictionary->GetEnumerator(); }
    bool GetIsReadOnly() { return true; }

    void SetItem(K, V) { RaiseReadOnly(); }
    void Add(K, V) { RaiseReadOnly(); }
    bool Remove(K) { RaiseReadOnly(); }
    void Clear() { RaiseReadOnly(); }
    void AddPair(K, V) { RaiseReadOnly(); }
    bool RemovePair(K, V) { RaiseReadOnly(); }

    // Range-for over the view walks the wrapped dictionary's own iterators.
    auto begin() { return m_Dictionary->begin(); }
    auto end() { return m_Dictionary->end(); }

    Wrapped* m_Dictionary;
    Tarnix::Class* m_Class;
};
} // namespace KitsCommon
