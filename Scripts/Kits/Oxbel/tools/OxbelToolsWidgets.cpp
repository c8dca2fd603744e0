// OxbelTools' calls by class (children with a component, active objects) and on the kit's
// rectangles: activation that has widgets find their panels,
// parents changed, and the named methods that bring a tree made in code up to date at once.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <map>
#include <new>
#include <string>

namespace Oxbel
{
namespace
{
// Each T on the object runs the method of that name (public or not) when it has one; then the
// same on every child, in child order. What the method raises passes on.
template<class T>
void ExecuteAll(TE::GameObject* gameObject, const char* method)
{
    if (!IsLive(gameObject))
        return;
    if (Tarnix::ArrayOf<T*>* components = gameObject->GetComponents<T>())
        for (int32_t i = 0; i < components->GetLength(); ++i)
        {
            T* component = components->Data()[i];
            if (!IsLive(component))
                continue;
            if (const Tarnix::Method* found = Tarnix::FindMethodByName(component->GetClass(), method))
            {
                Tarnix::Exception* raised = nullptr;
                Tarnix::Invoke(found, component, nullptr, &raised);
                if (raised != nullptr)
                    Tarnix::Raise(raised);
            }
        }
    // The methods may have destroyed the object.
    if (!IsLive(gameObject))
        return;
    TE::Transform* transform = gameObject->GetTransform();
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
        ExecuteAll<T>(transform->GetChild(i)->GetGameObject(), method);
}
} // namespace

TE::Component* OxbelTools::AddMissingComponent(TE::GameObject* gameObject, Tarnix::Class* klass)
{
    TE::Component* found = gameObject->GetTransform()->GetComponentThroughSlot(klass);
    return IsLive(found) ? found : gameObject->AddComponent(klass->GetTypeObject());
}

TE::Component* OxbelTools::AddChild(TE::GameObject* parent, Tarnix::Class* klass, bool undo)
{
    TE::GameObject* child = AddChild(parent, undo);
    child->SetName(GetClassTypeName(klass));
    return child->AddComponent(klass->GetTypeObject());
}

Tarnix::String* OxbelTools::GetClassTypeName(Tarnix::Class* klass)
{
    // Names by class, made once: the classes live as long as the process.
    static std::map<Tarnix::Class*, std::string> typeNames;
    auto named = typeNames.find(klass);
    if (named == typeNames.end())
    {
        std::string name = klass->GetFullName();
        if (name.compare(0, 2, "UI") == 0)
            name.erase(0, 2);
        else if (name.compare(0, 12, "TrelmEngine.") == 0)
            name.erase(0, 12);
        named = typeNames.emplace(klass, name).first;
    }
    Tarnix::String* text = Tarnix::String::New(named->second.c_str());
    if (!text)
        throw std::bad_alloc();
    return text;
}

Tarnix::Array* OxbelTools::FindActive(Tarnix::Class* klass)
{
    return TE::ToTypedArray(TE::Object::FindObjectsOfType(klass->GetTypeObject()), klass);
}

void OxbelTools::SetActive(TE::GameObject* gameObject, bool state, bool compatibilityMode)
{
    if (!IsLive(gameObject))
        return;
    if (!state)
    {
        Deactivate(gameObject->GetTransform());
        return;
    }
    Activate(gameObject->GetTransform(), compatibilityMode);
    // Waking calls out: the object may be gone.
    if (IsLive(gameObject))
        CreatePanelsBelow(gameObject->GetTransform());
}

void OxbelTools::CreatePanelsBelow(TE::Transform* transform)
{
    if (!IsLive(transform))
        return;
    if (Tarnix::ArrayOf<UIWidget*>* widgets = transform->GetComponentsInChildren<UIWidget>(true))
        for (int32_t i = 0; i < widgets->GetLength(); ++i)
            if (UIWidget* widget = widgets->Data()[i]; IsLive(widget))
                widget->CreatePanel();
}

void OxbelTools::MarkParentAsChanged(TE::GameObject* gameObject)
{
    if (!IsLive(gameObject))
        return;
    if (Tarnix::ArrayOf<UIRectBase*>* rects = gameObject->GetComponentsInChildren<UIRectBase>(false))
        for (int32_t i = 0; i < rects->GetLength(); ++i)
            if (UIRectBase* rect = rects->Data()[i]; IsLive(rect))
                rect->ParentHasChanged();
}

void OxbelTools::RunNamedMethods(TE::GameObject* gameObject)
{
    ExecuteAll<UIWidget>(gameObject, "Start");
    ExecuteAll<UIPanel>(gameObject, "Start");
    ExecuteAll<UIWidget>(gameObject, "Update");
    ExecuteAll<UIPanel>(gameObject, "Update");
    ExecuteAll<UIPanel>(gameObject, "LateUpdate");
}
} // namespace Oxbel
