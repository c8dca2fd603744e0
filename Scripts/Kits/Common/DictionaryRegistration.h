/*
 * Builds the script metadata for one key and value type pair: it takes the generic definitions
 * made by RegisterCommonKitScripts, so that must have run, and binds fields and methods of the C++
 * templates to script names. OrderedDictionary's StaticClass does the work for the dictionary, its
 * enumerator and both views in one pass, and the StaticClass of each nested class leads back to
 * it. They share the s_Class pointers, which the pass fills in a fixed order. ReadOnlyDictionary
 * registers on its own and keeps its class in a function-local static.
 */
#pragma once
// The registration of an ordered or read-only dictionary instance with its nested classes;
// include only where instances are registered (the shared reference bodies in
// CommonKitScripts.cpp, a value dictionary beside its user).
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Kits/Common/ReadOnlyDictionary.h"

namespace KitsCommon
{
namespace DictionaryDetail
{
// For the get_ and set_ methods: SpecialName marks them as property accessors rather than ordinary
// methods.
constexpr uint16_t kAccessor = Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::SpecialName;
// Private keeps these members off the class's public surface, as for explicit interface
// implementations.
constexpr uint16_t kExplicit = Tarnix::MethodAttributes::Private;
} // namespace DictionaryDetail

// One body serves both views: Keys picks the generic definition here as well as the list that the
// C++ view reads. A view shows one of the two types but still takes both K and V, because its
// definition has two parameters. The dictionary field is typed Object for the same reason as the
// enumerator's.
template<class K, class V, bool Keys>
Tarnix::Class* RegisterView(Tarnix::Class* dictionary)
{
    using namespace Tarnix;
    using View = OrderedView<K, V, Keys>;
    return ClassBuilder<View>(Keys ? GetKeyCollectionDefinition() : GetValueCollectionDefinition(), {ClassOf<K>(), ClassOf<V>()}, dictionary)
        .FieldAs("dictionary", &View::m_Dictionary, Object::StaticClass()->GetType(), FieldAttributes::Private)
        .ClassField(&View::m_Class)
        .Method("get_Count", &View::GetCount, DictionaryDetail::kAccessor)
        .Method("Contains", &View::Contains)
        .Get();
}

// Registers in three stages: the dictionary with its fields, then the nested classes that need it
// as their parent, then the methods whose signatures mention those nested classes. Merging or
// reordering the stages breaks one of these dependencies.
template<class K, class V>
Tarnix::Class* OrderedDictionary<K, V>::StaticClass()
{
    using namespace Tarnix;
    using namespace DictionaryDetail;
    // Besides serving later calls, this ends any call that comes back here during the second or
    // third stage; such a caller gets the class before its methods are complete.
    if (s_Class)
        return s_Class;
    // s_Class is set as soon as the fields are in place, before the nested classes are built, so
    // code reached from the later stages finds it.
    Class* dictionary = s_Class = ClassBuilder<OrderedDictionary>(GetOrderedDictionaryDefinition(), {ClassOf<K>(), ClassOf<V>()})
                                      .Field("keys", &OrderedDictionary::keys, FieldAttributes::Private)
                                      .Field("values", &OrderedDictionary::values, FieldAttributes::Private)
                                      .ClassField(&OrderedDictionary::m_Class)
                                      .Get();
    {
        // The nested classes exist before the methods that name them.
        Enumerator::s_Class = ClassBuilder<Enumerator>(GetOrderedEnumeratorDefinition(), {ClassOf<K>(), ClassOf<V>()}, dictionary)
                                  // Typed Object: dictionary and enumerator naming each other
                                  // would make the instance over a reference class without end.
                                  .FieldAs("dictionary", &Enumerator::m_Dictionary, Object::StaticClass()->GetType(), FieldAttributes::Private)
                                  .Field("index", &Enumerator::m_Index, FieldAttributes::Private)
                                  .Field("version", &Enumerator::m_Version, FieldAttributes::Private)
                                  .Field("done", &Enumerator::m_Done, FieldAttributes::Private)
                                  .Field("currentKey", &Enumerator::m_CurrentKey, FieldAttributes::Private)
                                  .Field("currentValue", &Enumerator::m_CurrentValue, FieldAttributes::Private)
                                  .ClassField(&Enumerator::m_Class)
                                  .Method("MoveNext", &Enumerator::MoveNext)
                                  .Method("Reset", &Enumerator::Reset)
                                  .Method("Dispose", &Enumerator::Dispose)
                                  .template Interface<IEnumerator>()
                                  .template Interface<IDisposable>()
                                  .Get();
        // Both views need their s_Class before the methods below are added. Until then a view's
        // StaticClass would find null, call the dictionary's StaticClass, meet its early return
        // and hand back null.
        KeyCollection::s_Class = RegisterView<K, V, true>(dictionary);
        ValueCollection::s_Class = RegisterView<K, V, false>(dictionary);
        // Adds to the class made above instead of creating another. Out(1) counts parameters from
        // 0, so it marks the value of TryGetValue, not the key. The public CopyTo is bound to
        // CopyToTarget, which takes an Object and checks its class; the ICollection CopyTo is
        // bound to CopyToArray, which just raises.
        ClassBuilder<OrderedDictionary>::Extend(dictionary)
            .Method("get_Item", &OrderedDictionary::GetItem, kAccessor)
            .Method("set_Item", &OrderedDictionary::SetItem, kAccessor)
            .Method("Add", &OrderedDictionary::Add)
            .Method("Insert", &OrderedDictionary::Insert)
            .Method("TryGetValue", &OrderedDictionary::TryGetValue)
            .Out(1)
            .Method("ContainsKey", &OrderedDictionary::ContainsKey)
            .Method("ContainsValue", &OrderedDictionary::ContainsValue)
            .Method("IndexOf", &OrderedDictionary::IndexOf)
            .Method("Remove", &OrderedDictionary::Remove)
            .Method("RemoveAt", &OrderedDictionary::RemoveAt)
            .Method("GetValueAt", &OrderedDictionary::GetValueAt)
            .Method("SetValueAt", &OrderedDictionary::SetValueAt)
            .Method("get_Count", &OrderedDictionary::GetCount, kAccessor)
            .Method("Clear", &OrderedDictionary::Clear)
            .Method("get_Keys", &OrderedDictionary::GetKeys, kAccessor)
            .Method("get_Values", &OrderedDictionary::GetValues, kAccessor)
            .Method("get_IsReadOnly", &OrderedDictionary::GetIsReadOnly, kAccessor)
            .Method("get_IsFixedSize", &OrderedDictionary::GetIsFixedSize, kAccessor)
            .Method("CopyTo", &OrderedDictionary::CopyToTarget)
            .Method("GetEnumerator", &OrderedDictionary::GetEnumerator)
            .Method("System.Collections.ICollection.get_SyncRoot", &OrderedDictionary::GetSyncRoot, kExplicit)
            .Method("System.Collections.ICollection.get_IsSynchronized", &OrderedDictionary::GetIsSynchronized, kExplicit)
            .Method("System.Collections.ICollection.CopyTo", &OrderedDictionary::CopyToArray, kExplicit)
            .Method("AddPair", &OrderedDictionary::AddPair, kExplicit)
            .Method("ContainsPair", &OrderedDictionary::ContainsPair, kExplicit)
            .Method("RemovePair", &OrderedDictionary::RemovePair, kExplicit)
            .Method("System.Collections.IDictionary.Add", &OrderedDictionary::AddObject, kExplicit)
            .Method("System.Collections.IDictionary.Contains", &OrderedDictionary::ContainsObject, kExplicit)
            .Method("System.Collections.IDictionary.Remove", &OrderedDictionary::RemoveObject, kExplicit)
            .Method("System.Collections.IDictionary.get_Item", &OrderedDictionary::GetObjectItem, kExplicit)
            .template Interface<IDictionary>();
    }
    return dictionary;
}

template<class K, class V>
Tarnix::Class* OrderedEnumerator<K, V>::StaticClass()
{
    // The enumerator has no registration of its own: the dictionary's pass assigns s_Class as a
    // side effect, so the returned value is dropped and s_Class is read afterwards.
    if (!s_Class)
        OrderedDictionary<K, V>::StaticClass();
    return s_Class;
}

template<class K, class V, bool Keys>
Tarnix::Class* OrderedView<K, V, Keys>::StaticClass()
{
    // Either view triggers the whole pass, which also fills the other view and the enumerator.
    if (!s_Class)
        OrderedDictionary<K, V>::StaticClass();
    return s_Class;
}

template<class K, class V>
Tarnix::Class* ReadOnlyDictionary<K, V>::StaticClass()
{
    using namespace Tarnix;
    using namespace DictionaryDetail;
    // A function-local static runs the chain once per K and V, on the first call. Unlike s_Class
    // above, it gives no early result to a nested call: entering this function again for the same
    // types while the chain runs is undefined behaviour, so nothing in the chain may ask for this
    // class. The changing methods are registered too, so scripts that call them get the read-only
    // failure.
    static Class* const s_Dictionary =
        ClassBuilder<ReadOnlyDictionary>(GetReadOnlyDictionaryDefinition(), {ClassOf<K>(), ClassOf<V>()})
            .Field("dictionary", &ReadOnlyDictionary::m_Dictionary, FieldAttributes::Private)
            .ClassField(&ReadOnlyDictionary::m_Class)
            .Method("get_Item", &ReadOnlyDictionary::GetItem, kAccessor)
            .Method("set_Item", &ReadOnlyDictionary::SetItem, kAccessor)
            .Method("TryGetValue", &ReadOnlyDictionary::TryGetValue)
            .Out(1)
            .Method("ContainsKey", &ReadOnlyDictionary::ContainsKey)
            .Method("get_Count", &ReadOnlyDictionary::GetCount, kAccessor)
            .Method("get_Keys", &ReadOnlyDictionary::GetKeys, kAccessor)
            .Method("get_Values", &ReadOnlyDictionary::GetValues, kAccessor)
            .Method("get_IsReadOnly", &ReadOnlyDictionary::GetIsReadOnly, kAccessor)
            .Method("CopyTo", &ReadOnlyDictionary::CopyTo)
            .Method("GetEnumerator", &ReadOnlyDictionary::GetEnumerator)
            .Method("Add", &ReadOnlyDictionary::Add)
            .Method("Remove", &ReadOnlyDictionary::Remove)
            .Method("Clear", &ReadOnlyDictionary::Clear)
            .Method("AddPair", &ReadOnlyDictionary::AddPair, kExplicit)
            .Method("RemovePair", &ReadOnlyDictionary::RemovePair, kExplicit)
            .template Interface<IDictionary>()
            .Get();
    return s_Dictionary;
}
} // namespace KitsCommon
