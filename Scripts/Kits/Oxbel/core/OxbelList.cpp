/*
 * Creates the script-side generic definitions of the list and its two nested types, and builds the
 * list instances for references, float and Color. RegisterOxbelList must run before a list class
 * is first asked for, because building an instance reads the definitions kept here. The raise
 * helpers give the list templates their script exceptions from one compiled place.
 */
#include "Scripts/Kits/Oxbel/core/OxbelList.h"

#include "Platform/Tarnix/ClassFactory.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"
#include "Scripts/Kits/Oxbel/core/OxbelListRegistration.h"

namespace Oxbel
{
namespace
{
// These three stay null until RegisterOxbelList fills them.
Tarnix::Class* s_ListDefinition = nullptr;
Tarnix::Class* s_CompareFuncDefinition = nullptr;
Tarnix::Class* s_EnumeratorDefinition = nullptr;
} // namespace

void RaiseListIndexOutOfRange()
{
    Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), "Index was outside the bounds of the array.");
}

void RaiseListNullReference()
{
    Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
}

void RaiseEnumeratorReset()
{
    Tarnix::RaiseNew(Tarnix::NotSupportedException::StaticClass(), "Specified method is not supported.");
}

Tarnix::Class* GetOxbelListDefinition()
{
    return s_ListDefinition;
}

Tarnix::Class* GetCompareFuncDefinition()
{
    return s_CompareFuncDefinition;
}

Tarnix::Class* GetListEnumeratorDefinition()
{
    return s_EnumeratorDefinition;
}

ObjectList* NewObjectList(Tarnix::Class* elementClass)
{
    // All reference lists run the same C++ body; the instance made here is what gives the new list
    // its own element class.
    return ObjectList::New(Tarnix::MakeGenericInstance(s_ListDefinition, &elementClass, 1));
}

void RegisterOxbelList(Tarnix::Image* game)
{
    using namespace Tarnix;
    // The outer definition comes first because the two nested ones are created inside it.
    s_ListDefinition = ClassFactory::CreateGenericDefinition(game, "", "OxbelList`1", 1, TypeAttributes::Public);
    s_CompareFuncDefinition = Tarnix::ClassFactory::CreateNestedGenericDefinition(s_ListDefinition, "CompareFunc", 1, TypeAttributes::NestedPublic | TypeAttributes::Sealed);
    s_EnumeratorDefinition = Tarnix::ClassFactory::CreateNestedGenericDefinition(s_ListDefinition, "Enumerator", 1, TypeAttributes::NestedPrivate | TypeAttributes::Sealed);
    // Each call builds a list class once and keeps it, so the definitions above must already be
    // set. The matching CompareFunc and Enumerator classes are made in the same step.
    OxbelList<Canon<0>*>::StaticClass();
    OxbelList<float>::StaticClass();
    OxbelList<TrelmEngine::Color>::StaticClass();
}
} // namespace Oxbel

// Other files reach these through the shared bodies (ByteReader's string lists): an optimised
// build inlines the calls above and would leave them no out-of-line copy to link against.
template Tarnix::Class* Oxbel::OxbelList<Tarnix::Canon<0>*>::StaticClass();
template Tarnix::Class* Oxbel::OxbelList<float>::StaticClass();
template Tarnix::Class* Oxbel::OxbelList<TrelmEngine::Color>::StaticClass();
template Tarnix::Class* Oxbel::OxbelListEnumerator<Tarnix::Canon<0>*>::StaticClass();
template Tarnix::Class* Oxbel::OxbelListEnumerator<float>::StaticClass();
template Tarnix::Class* Oxbel::OxbelListEnumerator<TrelmEngine::Color>::StaticClass();
