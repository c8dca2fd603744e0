#pragma once
// Small utilities the game's scripts call with their own record and component types: JSON text
// to and from records (the engine's JsonUtility: one member per serialised field, lists as
// arrays, nested records as objects; a member missing from the text keeps the constructor's
// value, an unknown one is ignored, a member of the wrong type raises the reader's exception),
// JSON text assets from the resources, prefab clones from the resources and a type test.
// C++ templates over the script class T; the script metadata holds no generic forms. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/JsonUtility.h"

namespace Game
{
class JsonHelper : public Tarnix::Object
{
    TARNIX_CLASS(JsonHelper, Tarnix::Object)
public:
    template<class T>
    static T* FromJson(Tarnix::String* text)
    {
        return TrelmEngine::JsonUtility::FromJson<T>(text);
    }
    template<class T>
    static Tarnix::String* ToJson(T* value)
    {
        return TrelmEngine::JsonUtility::ToJson(value);
    }
    // The text asset at the resource path read as a T; a missing resource, or one that is no
    // text asset, raises NullReferenceException.
    template<class T>
    static T* LoadResource(Tarnix::String* path)
    {
        return FromJson<T>(ResourceText(path));
    }
    static Tarnix::String* ResourceText(Tarnix::String* path);
};

class ResourceSpawner : public Tarnix::Object
{
    TARNIX_CLASS(ResourceSpawner, Tarnix::Object)
public:
    // The game object at the resource path cloned, named after the path's last "/" segment (the
    // whole path without one), its active flag set, under the parent; the clone's T (null when
    // it has none). A resource that is no game object raises InvalidCastException, a missing one
    // the engine's refusal to clone nothing.
    template<class T>
    static T* Instantiate(Tarnix::String* path, bool active, TrelmEngine::Transform* parent)
    {
        return Spawn(path, active, parent)->template GetComponent<T>();
    }
    static TrelmEngine::GameObject* Spawn(Tarnix::String* path, bool active, TrelmEngine::Transform* parent);
};

class TypeTest : public Tarnix::Object
{
    TARNIX_CLASS(TypeTest, Tarnix::Object)
public:
    // True when the object is a T; null is no T.
    template<class T>
    static bool Is(Tarnix::Object* value)
    {
        return value != nullptr && T::StaticClass()->IsAssignableFrom(value->GetClass());
    }
};

void RegisterJsonHelper(Tarnix::Image* game);
} // namespace Game
