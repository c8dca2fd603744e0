/*
 * Loads text and prefabs from the resources for the typed templates in the header, which add the
 * JSON reading and the component lookup. Both functions load by path first and raise on an
 * unusable resource, so their callers get a result or an exception.
 */
#include "Scripts/Game/Shell/JsonHelper.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Engine/Core/TextAsset.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
namespace TE = TrelmEngine;

Tarnix::String* JsonHelper::ResourceText(Tarnix::String* path)
{
    // The soft cast turns an asset of another type into null, so it ends in the same exception as
    // a missing one.
    auto* asset = TE::SoftCast<TE::TextAsset>(TE::Resources::Load(path, TE::TypeOf<TE::TextAsset>()));
    if (TE::Object::op_Equality(asset, nullptr))
        Tarnix::Raise(nullptr);
    return asset->GetText();
}

TE::GameObject* ResourceSpawner::Spawn(Tarnix::String* path, bool active, TE::Transform* parent)
{
    auto* original = TE::StrictCast<TE::GameObject>(TE::Resources::Load(path));
    auto* clone = TE::Object::Instantiate<TE::GameObject>(original);
    // The last segment of a split at "/": "a/b" gives "b", "a/" gives "".
    const int32_t length = path->GetLength();
    int32_t start = length;
    // The bound is tested before the character, so index -1 is not read. For "a/b" start goes from
    // 3 to 2 and stops at the slash, leaving one character; without a slash it reaches 0 and the
    // whole path is the name.
    while (start > 0 && path->GetChars()[start - 1] != u'/')
        --start;
    clone->SetName(Tarnix::String::NewUtf16(path->GetChars() + start, length - start));
    clone->SetActive(active);
    clone->GetTransform()->SetParent(parent);
    return clone;
}

void RegisterJsonHelper(Tarnix::Image* game)
{
    using TE::RegistrationHelpers::kStaticClass;
    Tarnix::ClassBuilder<JsonHelper>(game, GameNames::kNamespace, "JsonHelper", kStaticClass)
        .Method("ResourceText", &JsonHelper::ResourceText, Tarnix::MethodAttributes::Private);
    Tarnix::ClassBuilder<ResourceSpawner>(game, GameNames::kNamespace, "ResourceSpawner", kStaticClass)
        .Method("Spawn", &ResourceSpawner::Spawn, Tarnix::MethodAttributes::Private);
    // Registered as a bare type, since its one method is a template.
    Tarnix::ClassBuilder<TypeTest>(game, GameNames::kNamespace, "TypeTest", kStaticClass);
}
} // namespace Game
