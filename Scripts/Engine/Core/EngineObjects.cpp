#include "Scripts/Engine/Core/EngineObjects.h"

#include "Platform/Tarnix/ClassBuilder.h"

namespace TrelmEngine
{
void RegisterEngineObjects(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    const uint32_t kSealed = TypeAttributes::Public | TypeAttributes::Sealed;
    ClassBuilder<Object>(coreModule, "TrelmEngine", "Object", TypeAttributes::Public | TypeAttributes::Serializable)
        .FieldAs("m_CachedPtr", &Object::m_CachedPtr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private);
    ClassBuilder<Component>(coreModule, "TrelmEngine", "Component");
    ClassBuilder<Behaviour>(coreModule, "TrelmEngine", "Behaviour");
    ClassBuilder<MonoBehaviour>(coreModule, "TrelmEngine", "MonoBehaviour");
    ClassBuilder<Renderer>(coreModule, "TrelmEngine", "Renderer");
    ClassBuilder<Transform>(coreModule, "TrelmEngine", "Transform");
    ClassBuilder<RectTransform>(coreModule, "TrelmEngine", "RectTransform", kSealed);
    ClassBuilder<GameObject>(coreModule, "TrelmEngine", "GameObject", kSealed);
    ClassBuilder<ScriptableObject>(coreModule, "TrelmEngine", "ScriptableObject");
    ClassBuilder<PreloadData>(coreModule, "TrelmEngine", "PreloadData", kSealed);
    ClassBuilder<TrelmException>(coreModule, "TrelmEngine", "TrelmException", TypeAttributes::Public | TypeAttributes::Serializable);
}
} // namespace TrelmEngine
