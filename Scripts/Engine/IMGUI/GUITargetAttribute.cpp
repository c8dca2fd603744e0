/*
 * Answers from reflection data which displays a script method is marked for, and registers the
 * attribute with two empty state classes. The query turns a type object into a class, a class and
 * name into a method, and the method into its attributes; a step that finds nothing ends in -1.
 * Attributes are built only once one of the right class is known to be there.
 */
#include "Scripts/Engine/IMGUI/GUITargetAttribute.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/AttributeSet.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>
#include <string>

namespace TrelmEngine
{
namespace GUITargetLookup
{
// Searches the class itself before its parents, so an override hides the parent's method. Only the
// name is compared, so among overloads the first listed one wins.
const Tarnix::Method* FindInstanceMethod(const Tarnix::Class* klass, const std::string& name)
{
    for (; klass != nullptr; klass = klass->GetParent())
        for (const Tarnix::Method* method : klass->GetMethods())
            if (method->IsInstance() && name == method->GetName())
                return method;
    return nullptr;
}
} // namespace GUITargetLookup

GUITargetAttribute* GUITargetAttribute::New(int32_t displayMask)
{
    auto* attribute = static_cast<GUITargetAttribute*>(StaticClass()->NewObject());
    if (attribute == nullptr)
        throw std::bad_alloc();
    attribute->m_TargetDisplays = displayMask;
    return attribute;
}

int32_t GUITargetAttribute::GetGUITargetAttrValue(Tarnix::TypeObject* klass, Tarnix::String* methodName)
{
    const Tarnix::Class* owner = klass != nullptr ? Tarnix::GetClassFromTypeObject(klass) : nullptr;
    if (owner == nullptr || methodName == nullptr)
        return -1;
    const Tarnix::Method* method = GUITargetLookup::FindInstanceMethod(owner, Tarnix::Utf8Of(methodName));
    const Tarnix::AttributeSet* attributes = method != nullptr ? method->GetAttributes() : nullptr;
    if (attributes == nullptr)
        return -1;
    for (int32_t i = 0; i < attributes->GetCount(); ++i)
    {
        // Exact class comparison: an attribute of a derived class would be passed over.
        if (attributes->GetAttributeClass(i) != StaticClass())
            continue;
        // The attributes are constructed together, and the result is read at the same index i that
        // the class check used, so both must keep one order.
        Tarnix::ArrayOf<Tarnix::Object*>* built = attributes->ConstructAll();
        auto* attribute = built != nullptr ? static_cast<GUITargetAttribute*>(built->Data()[i]) : nullptr;
        return attribute != nullptr ? attribute->m_TargetDisplays : -1;
    }
    return -1;
}

void RegisterGUITargetAttribute(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef GUITargetAttribute A;
    ClassBuilder<A>(module, "TrelmEngine", "GUITargetAttribute", TypeAttributes::Public | TypeAttributes::Sealed)
        .Field("targetDisplays", &A::m_TargetDisplays, FieldAttributes::Public)
        .Method("GetGUITargetAttrValue", &A::GetGUITargetAttrValue, kInternal);
    ClassBuilder<ScrollViewState>(module, "TrelmEngine", "ScrollViewState", TypeAttributes::NotPublic)
        .Method(".ctor", &ScrollViewState::Ctor, kConstructor)
        .Constructor<&ScrollViewState::Ctor>();
    ClassBuilder<SliderState>(module, "TrelmEngine", "SliderState", TypeAttributes::NotPublic)
        .Method(".ctor", &SliderState::Ctor, kConstructor)
        .Constructor<&SliderState::Ctor>();
}
} // namespace TrelmEngine
