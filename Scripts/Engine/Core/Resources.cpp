/*
 * Looks up, loads and unloads assets by handing script requests to four engine calls. The untyped
 * methods return what the engine gives them, while LoadAs and GetBuiltinResourceAs, which carry
 * the header's typed templates, turn a class into its type object for the request and then cast
 * the result to that same class.
 */
#include "Scripts/Engine/Core/Resources.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace
{
using Tarnix::InternalCallSite;

InternalCallSite<Tarnix::Array*(Tarnix::TypeObject*)> s_FindObjectsOfTypeAll("TrelmEngine.Resources::FindObjectsOfTypeAll(System.Type)");
// Load takes the path first and the type second; GetBuiltinResource below takes them the other way
// round.
InternalCallSite<Object*(Tarnix::String*, Tarnix::TypeObject*)> s_Load("TrelmEngine.Resources::Load(System.String,System.Type)");
InternalCallSite<Object*(Tarnix::TypeObject*, Tarnix::String*)> s_GetBuiltinResource(
    "TrelmEngine.Resources::GetBuiltinResource(System.Type,System.String)");
InternalCallSite<void(Object*)> s_UnloadAsset("TrelmEngine.Resources::UnloadAsset(TrelmEngine.Object)");
} // namespace

Tarnix::Array* Resources::FindObjectsOfTypeAll(Tarnix::TypeObject* type) { return s_FindObjectsOfTypeAll(type); }
// Asking for the base engine object type is what makes this form accept any kind of asset.
TrelmEngine::Object* Resources::Load(Tarnix::String* path) { return Load(path, TypeOf<TrelmEngine::Object>()); }
TrelmEngine::Object* Resources::Load(Tarnix::String* path, Tarnix::TypeObject* systemTypeInstance) { return s_Load(path, systemTypeInstance); }
TrelmEngine::Object* Resources::GetBuiltinResource(Tarnix::TypeObject* type, Tarnix::String* path) { return s_GetBuiltinResource(type, path); }
void Resources::UnloadAsset(TrelmEngine::Object* assetToUnload) { s_UnloadAsset(assetToUnload); }

// The class is used twice: as the filter sent to the engine and as the target of the cast. That
// cast is what entitles the template in the header to use an unchecked static_cast to T.
Tarnix::Object* Resources::LoadAs(Tarnix::String* path, Tarnix::Class* klass)
{
    return CastClass(s_Load(path, TypeOfClass(klass)), klass);
}

Tarnix::Object* Resources::GetBuiltinResourceAs(Tarnix::Class* klass, Tarnix::String* path)
{
    return CastClass(s_GetBuiltinResource(TypeOfClass(klass), path), klass);
}

void RegisterResources(Tarnix::Image* core)
{
    using namespace Tarnix;
    using RegistrationHelpers::Static;
    // Static<...> spells out a signature to pick one overload, since names such as Load also have
    // a template form. UnloadAsset has a single form and needs no such help.
    ClassBuilder<Resources>(core, "TrelmEngine", "Resources", RegistrationHelpers::kStaticClass)
        .Method("FindObjectsOfTypeAll", Static<Array*(TypeObject*)>(&Resources::FindObjectsOfTypeAll))
        .Method("Load", Static<TrelmEngine::Object*(String*)>(&Resources::Load))
        .Method("Load", Static<TrelmEngine::Object*(String*, TypeObject*)>(&Resources::Load))
        .Method("GetBuiltinResource", Static<TrelmEngine::Object*(TypeObject*, String*)>(&Resources::GetBuiltinResource))
        .Method("UnloadAsset", &Resources::UnloadAsset);
}
} // namespace TrelmEngine
