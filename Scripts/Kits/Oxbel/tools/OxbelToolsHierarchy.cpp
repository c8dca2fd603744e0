/*
 * Creates, searches, names, switches and destroys objects of the scene hierarchy, keeping no state
 * of its own between calls. New children are attached to their parent first and then reset to its
 * origin. Searches and paths follow parent links upwards, while layers and activation spread down
 * through the children. Scripts can run in the middle of many of these calls and destroy what is
 * being worked on, so loops and multi-step operations ask again whether an object lives before
 * going on. Destroy and DestroyChildren free objects at once outside play mode and leave it to the
 * engine while playing, after detaching them so that the hierarchy is up to date immediately.
 */
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Random.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include <new>
#include <string>
#include <vector>

namespace Oxbel
{
namespace TE = TrelmEngine;

namespace
{
// A destroyed engine object can still have a non-null pointer, so comparing with nullptr is not
// enough. This is false for null and for destroyed objects alike.
bool Alive(TE::Object* object)
{
    return TE::Object::op_Implicit(object);
}

// Turns a failed allocation into std::bad_alloc, so callers can return the result without checking
// it for null.
Tarnix::String* NewText(const std::string& utf8)
{
    Tarnix::String* text = Tarnix::String::New(utf8.c_str());
    if (!text)
        throw std::bad_alloc();
    return text;
}

// The values are relative to the current parent, so this has to follow the attaching; run before
// it, it would not fix the place under the new parent.
void ToOrigin(TE::Transform* transform)
{
    transform->SetLocalPosition({0, 0, 0});
    transform->SetLocalRotation(TE::Quaternion::GetIdentity());
    transform->SetLocalScale({1, 1, 1});
}

// -1 copies the parent's layer, 0..31 is applied, anything else leaves it.
void ApplyLayer(TE::GameObject* child, TE::GameObject* parent, int32_t layer)
{
    if (layer == -1)
        child->SetLayer(parent->GetLayer());
    else if (layer >= 0 && layer <= 31)
        child->SetLayer(layer);
}
} // namespace

TE::GameObject* OxbelTools::AddChild(TE::GameObject* parent)
{
    return AddChild(parent, false, -1);
}

TE::GameObject* OxbelTools::AddChild(TE::GameObject* parent, bool undo)
{
    return AddChild(parent, undo, -1);
}

TE::GameObject* OxbelTools::AddChild(TE::GameObject* parent, int32_t layer)
{
    return AddChild(parent, false, layer);
}

// The empty-child overloads end here. Without a live parent the new object stays loose at the top
// level and the layer argument is not applied.
TE::GameObject* OxbelTools::AddChild(TE::GameObject* parent, bool, int32_t layer)
{
    TE::GameObject* child = TE::GameObject::New();
    if (Alive(parent))
    {
        TE::Transform* transform = child->GetTransform();
        transform->SetParent(parent->GetTransform());
        ToOrigin(transform);
        ApplyLayer(child, parent, layer);
    }
    return child;
}

TE::GameObject* OxbelTools::AddChild(TE::GameObject* parent, TE::GameObject* prefab)
{
    return AddChild(parent, prefab, -1);
}

// Needs a valid parent and prefab, as both are used without a check. Returns null if no live
// instance comes out of Instantiate.
TE::GameObject* OxbelTools::AddChild(TE::GameObject* parent, TE::GameObject* prefab, int32_t layer)
{
    auto* child = static_cast<TE::GameObject*>(TE::Object::Instantiate(prefab, parent->GetTransform(), false));
    if (!Alive(child))
        return nullptr;
    child->SetName(prefab->GetName());
    // Instantiate can run the instance's scripts, so the parent is asked for again before its
    // layer is read.
    if (Alive(parent))
        ApplyLayer(child, parent, layer);
    ToOrigin(child->GetTransform());
    // Switched on last: an instance of an inactive prefab wakes only once its name, layer and
    // place are set.
    child->SetActive(true);
    return child;
}

// Unlike the overload taking a parent object, this one leaves name and layer as Instantiate made
// them: a prefab on layer 0 stays on 0 under a parent on layer 5.
TE::GameObject* OxbelTools::AddChild(TE::Transform* parent, TE::GameObject* prefab)
{
    auto* child = static_cast<TE::GameObject*>(TE::Object::Instantiate(prefab, parent, false));
    if (!Alive(child))
        return nullptr;
    ToOrigin(child->GetTransform());
    child->SetActive(true);
    return child;
}

bool OxbelTools::IsChild(TE::Transform* parent, TE::Transform* child)
{
    return child->IsChildOf(parent);
}

// The search starts at the transform itself, so a component on the object wins over one on an
// ancestor. A dead component is passed over and the climb goes on.
TE::Component* OxbelTools::FindInParents(TE::Transform* transform, Tarnix::Class* klass)
{
    for (TE::Transform* at = Alive(transform) ? transform : nullptr; at != nullptr; at = at->GetParent())
        if (TE::Component* component = at->GetComponentThroughSlot(klass); Alive(component))
            return component;
    return nullptr;
}

TE::Component* OxbelTools::FindInParents(TE::GameObject* gameObject, Tarnix::Class* klass)
{
    return Alive(gameObject) ? FindInParents(gameObject->GetTransform(), klass) : nullptr;
}

TE::GameObject* OxbelTools::GetHierarchyRoot(TE::GameObject* gameObject)
{
    TE::Transform* top = gameObject->GetTransform();
    while (TE::Transform* parent = top->GetParent())
        top = parent;
    return top->GetGameObject();
}

// Names are gathered from the object up to the root and then read backwards: C, B, A becomes A, B,
// C with a separator before each name but the first. A dead object gives an empty string, not
// null.
Tarnix::String* OxbelTools::GetHierarchyPath(TE::GameObject* gameObject)
{
    if (!Alive(gameObject))
        return Tarnix::String::Empty();
    std::vector<std::string> names;
    for (TE::Transform* at = gameObject->GetTransform(); at; at = at->GetParent())
        names.push_back(Tarnix::Utf8Of(at->GetName()));
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path += (name == names.rbegin() ? std::string() : std::string(Texts::kHierarchySeparator)) + *name;
    return NewText(path);
}

void OxbelTools::SetLayer(TE::GameObject* gameObject, int32_t layer)
{
    gameObject->SetLayer(layer);
    SetChildLayer(gameObject->GetTransform(), layer);
}

// The given transform's own object keeps its layer; SetLayer sets that one first and then comes
// here for the rest.
void OxbelTools::SetChildLayer(TE::Transform* transform, int32_t layer)
{
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
    {
        TE::Transform* child = transform->GetChild(i);
        child->GetGameObject()->SetLayer(layer);
        SetChildLayer(child, layer);
    }
}

Tarnix::String* OxbelTools::GetTypeName(Tarnix::Object* object)
{
    // The class is checked before the cast, because only engine objects can be asked whether they
    // are destroyed. Other objects just have to be non-null.
    if (!object || (object->GetClass()->HasParent(TE::Object::StaticClass()) && !Alive(static_cast<TE::Object*>(object))))
        return NewText(Texts::kNoTypeName);
    return GetClassTypeName(object->GetClass());
}

Tarnix::String* OxbelTools::GetTypeLabel(Tarnix::Object* object, Tarnix::String* memberName)
{
    if (!object || (object->GetClass()->HasParent(TE::Object::StaticClass()) && !Alive(static_cast<TE::Object*>(object))))
        return NewText(Texts::kNoTypeLabel);
    std::string label = object->GetClass()->GetFullName();
    const size_t slash = label.rfind('/');
    // Only the part after the last slash is kept, and this comes before the member is added, whose
    // own slash would otherwise be found. With member value, Outer/Inner is cut to Inner and
    // becomes Inner/value.
    if (slash != std::string::npos && slash > 0)
        label.erase(0, slash + 1);
    if (memberName && memberName->GetLength() > 0)
        label += "/" + Tarnix::Utf8Of(memberName);
    return NewText(label);
}

int32_t OxbelTools::RandomRange(int32_t min, int32_t max)
{
    // Equal bounds return without drawing. Otherwise 1 and 6 become Range(1, 7), which yields 1 to
    // 6. INT32_MAX is passed as it is, because adding one would overflow.
    if (min == max)
        return min;
    // The engine's upper bound is exclusive; max itself is included here.
    return TE::Random::Range(min, max == INT32_MAX ? max : max + 1);
}

bool OxbelTools::GetActive(TE::Behaviour* behaviour)
{
    return Alive(behaviour) && behaviour->GetEnabled() && behaviour->GetGameObject()->GetActiveInHierarchy();
}

bool OxbelTools::GetActiveObject(TE::GameObject* gameObject)
{
    return Alive(gameObject) && gameObject->GetActiveInHierarchy();
}

void OxbelTools::SetActiveSelf(TE::GameObject* gameObject, bool state)
{
    gameObject->SetActive(state);
}

// Without compatibility mode only this object is switched on. With it, one child that is already
// active by itself ends the walk and the other children stay as they are; if there is none, the
// whole level is switched on in the same way, going down.
void OxbelTools::Activate(TE::Transform* transform, bool compatibilityMode)
{
    transform->GetGameObject()->SetActive(true);
    if (!compatibilityMode)
        return;
    const int32_t count = transform->GetChildCount();
    for (int32_t i = 0; i < count; ++i)
        if (transform->GetChild(i)->GetGameObject()->GetActiveSelf())
            return;
    // Activation wakes scripts, which may change the children: re-read them each time.
    for (int32_t i = 0; Alive(transform) && i < transform->GetChildCount(); ++i)
        Activate(transform->GetChild(i), true);
}

void OxbelTools::Deactivate(TE::Transform* transform)
{
    transform->GetGameObject()->SetActive(false);
}

// Switches the direct children and leaves the object's own state alone. Count and liveness are
// read again on each round, since scripts woken or disabled here may change them.
void OxbelTools::SetActiveChildren(TE::GameObject* gameObject, bool state)
{
    TE::Transform* transform = gameObject->GetTransform();
    for (int32_t i = 0; Alive(transform) && i < transform->GetChildCount(); ++i)
    {
        if (state)
            Activate(transform->GetChild(i));
        else
            Deactivate(transform->GetChild(i));
    }
}

void OxbelTools::Destroy(TE::Object* object)
{
    if (!Alive(object))
        return;
    // A transform stands for its whole object, so both it and a game object end up here. Any other
    // component leaves this null and is destroyed alone, its object staying.
    TE::GameObject* gameObject = nullptr;
    if (object->GetClass()->HasParent(TE::Transform::StaticClass()))
        gameObject = static_cast<TE::Transform*>(object)->GetGameObject();
    else if (object->GetClass()->HasParent(TE::GameObject::StaticClass()))
        gameObject = static_cast<TE::GameObject*>(object);
    const bool playing = TE::Application::GetIsPlaying();
    if (!gameObject)
    {
        if (playing)
            TE::Object::Destroy(object);
        else
            TE::Object::DestroyImmediate(object);
        return;
    }
    if (!playing)
    {
        TE::Object::DestroyImmediate(gameObject);
        return;
    }
    // Disabling now makes the object stop at once, although the engine frees it later. Detaching
    // it below lowers the parent's child count in the same call.
    gameObject->SetActive(false);
    // OnDisable may have destroyed it already.
    if (!Alive(gameObject))
        return;
    gameObject->GetTransform()->SetParent(nullptr);
    TE::Object::Destroy(gameObject);
}

void OxbelTools::DestroyChildren(TE::Transform* transform)
{
    const bool playing = TE::Application::GetIsPlaying();
    while (Alive(transform) && transform->GetChildCount() > 0)
    {
        TE::Transform* child = transform->GetChild(0);
        if (playing)
        {
            // The engine's Destroy is deferred, so the detaching is what shortens the list.
            // Without it child 0 would stay the same and the loop would not end.
            child->SetParent(nullptr);
            TE::Object::Destroy(child->GetGameObject());
        }
        else
            TE::Object::DestroyImmediate(child->GetGameObject());
    }
}

// Leaves the freeing to the engine whether playing or not, and destroys just what it is given: a
// component is not widened to its object as in Destroy.
void OxbelTools::DestroyDeferred(TE::Object* object)
{
    if (Alive(object))
        TE::Object::Destroy(object);
}

void OxbelTools::Broadcast(Tarnix::String* message, Tarnix::Object* parameter)
{
    // The list is taken once before any message goes out, so objects that receivers create during
    // the broadcast do not get it.
    Tarnix::ArrayOf<TE::GameObject*>* all = TE::Object::FindObjectsOfType<TE::GameObject>();
    for (int32_t i = 0; all && i < all->GetLength(); ++i)
    {
        // A receiver may destroy others: each is asked only while it lives.
        TE::GameObject* gameObject = all->Data()[i];
        if (Alive(gameObject))
            gameObject->SendMessage(message, parameter, TE::SendMessageOptions::DontRequireReceiver);
    }
}
} // namespace Oxbel
