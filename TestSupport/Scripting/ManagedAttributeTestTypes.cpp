/*
 * Defines script attributes and a handful of game classes that carry them in different
 * combinations, for tests of attribute lookup. The attributes differ in whether they may repeat
 * and whether derived classes inherit them. Registration puts the engine-named attributes into the
 * core module's image and the rest into the game image, and hands over factories that make the
 * attribute objects.
 */
#include "TestSupport/Scripting/ManagedAttributeTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"

namespace AttributeTest
{
namespace
{
constexpr int32_t kClassTarget = 4;

// The three usages share the target and differ in two flags: the second argument lets the
// attribute repeat on one class, the third lets derived classes inherit it.
Tarnix::AttributeUsageAttribute* InheritedMultipleUsage()
{
    return Tarnix::AttributeUsageAttribute::New(kClassTarget, true, true);
}

Tarnix::AttributeUsageAttribute* InheritedSingleUsage()
{
    return Tarnix::AttributeUsageAttribute::New(kClassTarget, false, true);
}

Tarnix::AttributeUsageAttribute* LocalUsage()
{
    return Tarnix::AttributeUsageAttribute::New(kClassTarget, false, false);
}
} // namespace

RequireComponent* RequireComponent::New(Tarnix::Class* type0)
{
    auto* attribute = static_cast<RequireComponent*>(StaticClass()->NewObject());
    // The reference is stored through the collector, unlike the plain number in the order
    // attributes. Only the first of the three type fields is set here.
    Tarnix::Collector::StoreReference(&attribute->m_Type0, type0->GetTypeObject());
    return attribute;
}

// Goes up by one with each New, so a test can compare it before and after a lookup to see whether
// an attribute was built.
int DefaultExecutionOrder::s_Constructed = 0;

DefaultExecutionOrder* DefaultExecutionOrder::New(int32_t order)
{
    ++s_Constructed;
    auto* attribute = static_cast<DefaultExecutionOrder*>(StaticClass()->NewObject());
    attribute->m_Order = order;
    return attribute;
}

LocalOrder* LocalOrder::New(int32_t order)
{
    auto* attribute = static_cast<LocalOrder*>(StaticClass()->NewObject());
    attribute->m_Order = order;
    return attribute;
}

// Both images are looked up by name, not created, so they must exist before this runs.
void RegisterAttributeTestClasses()
{
    using namespace Tarnix;
    Image* core = Image::Find("TrelmEngine.CoreModule.dll");
    ClassBuilder<DisallowMultipleComponent>(core, "TrelmEngine", "DisallowMultipleComponent").ClassAttribute([] { return InheritedSingleUsage(); });
    ClassBuilder<RequireComponent>(core, "TrelmEngine", "RequireComponent")
        .Field("m_Type0", &RequireComponent::m_Type0)
        .Field("m_Type1", &RequireComponent::m_Type1)
        .Field("m_Type2", &RequireComponent::m_Type2)
        .ClassAttribute([] { return InheritedMultipleUsage(); });
    ClassBuilder<DefaultExecutionOrder>(core, "TrelmEngine", "DefaultExecutionOrder")
        .Field("m_Order", &DefaultExecutionOrder::m_Order)
        .ClassAttribute([] { return InheritedSingleUsage(); });

    Image* game = Image::Find(Tarnix::kGameImageFileName);
    ClassBuilder<LocalOrder>(game, "Game", "LocalOrder").Field("m_Order", &LocalOrder::m_Order).ClassAttribute([] { return LocalUsage(); });
    ClassBuilder<Needed>(game, "Game", "Needed");
    // Carries all four kinds of attribute. Both orders are -100, so a lookup that finds one but
    // not the other shows the effect of their usage, not of their value.
    ClassBuilder<RuledBase>(game, "Game", "RuledBase")
        .ClassAttribute<DisallowMultipleComponent>()
        .ClassAttribute([] { return RequireComponent::New(Needed::StaticClass()); })
        .ClassAttribute([] { return DefaultExecutionOrder::New(-100); })
        .ClassAttribute([] { return LocalOrder::New(-100); });
    // Gets no attribute of its own, whereas RuledAgain states the non-repeating one itself.
    ClassBuilder<RuledDerived>(game, "Game", "RuledDerived");
    ClassBuilder<RuledAgain>(game, "Game", "RuledAgain").ClassAttribute<DisallowMultipleComponent>();
    ClassBuilder<Unruled>(game, "Game", "Unruled");
}
} // namespace AttributeTest
