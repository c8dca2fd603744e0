#pragma once
// TrelmEngine.Resources: assets found by path in the resource folders of the game data, all
// loaded objects of a type, the built-in resources, and unloading one asset. Main thread.
#include "Scripts/Engine/Core/ScriptCasts.h"

namespace Tarnix
{
class Image;
class String;
class TypeObject;
}

namespace TrelmEngine
{
class Object;

class Resources : public Tarnix::Object
{
    TARNIX_CLASS(Resources, Tarnix::Object)
public:
    static Tarnix::Array* FindObjectsOfTypeAll(Tarnix::TypeObject* type);
    // Any engine object at the path; null without a match.
    static TrelmEngine::Object* Load(Tarnix::String* path);
    // An object of that type at the path; a null type raises ArgumentNullException
    // "systemTypeInstance".
    static TrelmEngine::Object* Load(Tarnix::String* path, Tarnix::TypeObject* systemTypeInstance);
    static TrelmEngine::Object* GetBuiltinResource(Tarnix::TypeObject* type, Tarnix::String* path);
    static void UnloadAsset(TrelmEngine::Object* assetToUnload);

    // The bodies of the typed forms: the operation with klass's type, the result strictly cast.
    static Tarnix::Object* LoadAs(Tarnix::String* path, Tarnix::Class* klass);
    static Tarnix::Object* GetBuiltinResourceAs(Tarnix::Class* klass, Tarnix::String* path);

    // The typed forms: the operation with T's type, the result cast to T.
    template<class T>
    static T* Load(Tarnix::String* path)
    {
        return static_cast<T*>(LoadAs(path, T::StaticClass()));
    }
    template<class T>
    static Tarnix::ArrayOf<T*>* FindObjectsOfTypeAll()
    {
        return static_cast<Tarnix::ArrayOf<T*>*>(ToTypedArray(FindObjectsOfTypeAll(TypeOf<T>()), T::StaticClass()));
    }
    template<class T>
    static T* GetBuiltinResource(Tarnix::String* path)
    {
        return static_cast<T*>(GetBuiltinResourceAs(T::StaticClass(), path));
    }
};

void RegisterResources(Tarnix::Image* coreModule);
} // namespace TrelmEngine
