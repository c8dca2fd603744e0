#pragma once
// TrelmEngine.JsonUtility: script objects to and from JSON text through the engine's serializer.
// Arguments are sorted into plain script objects, accepted engine objects (behaviour scripts and
// script-data assets, by class) and refused engine objects before any native work. Main thread.

#include "Scripts/Engine/Core/ScriptCasts.h"

namespace Tarnix
{
class Image;
class String;
class TypeObject;
}

namespace TrelmEngine
{
class JsonUtility : public Tarnix::Object
{
    TARNIX_CLASS(JsonUtility, Tarnix::Object)
public:
    static Tarnix::String* ToJson(Tarnix::Object* obj);
    static Tarnix::String* ToJson(Tarnix::Object* obj, bool prettyPrint);
    static Tarnix::Object* FromJson(Tarnix::String* json, Tarnix::TypeObject* type);
    static void FromJsonOverwrite(Tarnix::String* json, Tarnix::Object* objectToOverwrite);
    // The body of FromJson<T>: FromJson with klass's type, the result strictly cast.
    static Tarnix::Object* FromJsonAs(Tarnix::String* json, Tarnix::Class* klass);
    template<class T>
    static T* FromJson(Tarnix::String* json)
    {
        return static_cast<T*>(FromJsonAs(json, T::StaticClass()));
    }
};

void RegisterJsonUtility(Tarnix::Image* coreModule);
} // namespace TrelmEngine
