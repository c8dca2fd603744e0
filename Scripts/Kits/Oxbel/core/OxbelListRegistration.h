/*
 * Builds the script classes of one list instance: the list, its comparer delegate and its
 * enumerator. The three are made together on the first request for the list's class, and the
 * nested types' StaticClass functions trigger that same build when their own class is still unset.
 * The generic definitions must exist by then, since they are read during the build.
 */
#pragma once
// The registration of an OxbelList instance with its nested CompareFunc and Enumerator; include
// only where instances are registered (the reference, float and Color ones in OxbelList.cpp, a
// record's list beside its record).
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Kits/Oxbel/core/OxbelList.h"

namespace Oxbel
{
namespace ListDetail
{
// SpecialName marks the get_ and set_ methods as property accessors rather than ordinary methods.
constexpr uint16_t kAccessor = Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::SpecialName;
inline Tarnix::ObsoleteAttribute* IndexerNote()
{
    return Tarnix::ObsoleteAttribute::New(
        "Access the list.buffer[index] instead -- direct array access avoids a copy, so it can be much faster");
}
} // namespace ListDetail

template<class T>
Tarnix::Class* OxbelList<T>::StaticClass()
{
    using namespace Tarnix;
    // The initialiser runs once per element type, and later calls return the stored class. It must
    // not call this function again for the same T while running, because re-entering a static's
    // initialisation is undefined behaviour.
    static Class* const s_List = [] {
        Class* element = ClassOf<T>();
        // First stage: the list gets its fields only, so that a class exists for the nested types
        // to be made inside.
        Class* list = ClassBuilder<OxbelList>(GetOxbelListDefinition(), {element})
                          .Field("buffer", &OxbelList::buffer)
                          .Field("size", &OxbelList::size)
                          .ClassField(&OxbelList::m_Class)
                          .Get();
        // The nested classes exist before the methods that name them.
        CompareFunc::s_Class = ClassBuilder<CompareFunc>(GetCompareFuncDefinition(), {element}, list)
                                   .ClassField(&CompareFunc::m_Class)
                                   .Method("Invoke", &CompareFunc::Invoke)
                                   .Get();
        // get_Current is bound to GetCurrentObject, so scripts going through it receive an object,
        // with float or Color values boxed; C++ callers use the typed GetCurrent instead.
        Enumerator::s_Class = ClassBuilder<Enumerator>(GetListEnumeratorDefinition(), {element}, list)
                                  .Field("state", &Enumerator::m_State, FieldAttributes::Private)
                                  .Field("current", &Enumerator::m_Current, FieldAttributes::Private)
                                  // Typed Object: list and enumerator naming each other would
                                  // make the instance over a reference class without end.
                                  .FieldAs("list", &Enumerator::m_List, Object::StaticClass()->GetType(), FieldAttributes::Private)
                                  .Field("index", &Enumerator::m_Index, FieldAttributes::Private)
                                  .ClassField(&Enumerator::m_Class)
                                  .Method("MoveNext", &Enumerator::MoveNext)
                                  .Method("get_Current", &Enumerator::GetCurrentObject, ListDetail::kAccessor)
                                  .Method("Reset", &Enumerator::Reset)
                                  .Method("Dispose", &Enumerator::Dispose)
                                  .template Interface<IEnumerator>()
                                  .template Interface<IDisposable>()
                                  .Get();
        // Second stage: the methods are added to the existing class. GetEnumerator and Sort name
        // the nested types in their signatures, and with both s_Class fields already set, asking
        // for those classes returns at once instead of re-entering this initialiser.
        ClassBuilder<OxbelList>::Extend(list)
            .Method("get_Item", &OxbelList::GetItem, ListDetail::kAccessor)
            .MemberAttribute([] { return ListDetail::IndexerNote(); })
            .Method("set_Item", &OxbelList::SetItem, ListDetail::kAccessor)
            .MemberAttribute([] { return ListDetail::IndexerNote(); })
            .Method("GetEnumerator", &OxbelList::GetEnumerator)
            .Method("Add", &OxbelList::Add)
            .Method("Insert", &OxbelList::Insert)
            .Method("Contains", &OxbelList::Contains)
            .Method("IndexOf", &OxbelList::IndexOf)
            .Method("Remove", &OxbelList::Remove)
            .Method("RemoveAt", &OxbelList::RemoveAt)
            .Method("Pop", &OxbelList::Pop)
            .Method("Clear", &OxbelList::Clear)
            .Method("Release", &OxbelList::Release)
            .Method("Trim", &OxbelList::Trim)
            .Method("ToArray", &OxbelList::ToArray)
            .Method("Sort", &OxbelList::Sort)
            .Method("AllocateMore", &OxbelList::AllocateMore, MethodAttributes::Private);
        return list;
    }();
    return s_List;
}

template<class T>
Tarnix::Class* OxbelListCompareFunc<T>::StaticClass()
{
    // Building the list class sets s_Class as a side effect, which is why the result of the call
    // is dropped.
    if (!s_Class)
        OxbelList<T>::StaticClass();
    return s_Class;
}

template<class T>
Tarnix::Class* OxbelListEnumerator<T>::StaticClass()
{
    // Asking for the float enumerator's class first, for example, builds the whole float list
    // family and then returns the field that build filled.
    if (!s_Class)
        OxbelList<T>::StaticClass();
    return s_Class;
}
} // namespace Oxbel
