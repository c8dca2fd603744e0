/*
 * Adds the components a sprite draws through and logs failed name lookups, for the attach
 * templates.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteForms.h"

#include "Scripts/Engine/Core/EngineObjects.h"

namespace Pennaro
{
namespace SpriteForms
{
void AddDrawComponents(TE::GameObject* gameObject)
{
    if (!IsLive(gameObject))
        RaiseNullReference();
    if (!IsLive(gameObject->GetComponent<TE::MeshFilter>()))
        gameObject->AddComponent<TE::MeshFilter>();
    // The lookup asks for the base Renderer, so an object with another kind of renderer keeps it
    // and gets no MeshRenderer.
    if (!IsLive(gameObject->GetComponent<TE::Renderer>()))
        gameObject->AddComponent<TE::MeshRenderer>();
}

void ReportMissingSprite(Tarnix::String* name, pnroSpriteCollectionData* collection)
{
    LogError("no sprite named '" + Utf8(name) + "' in collection '" + Utf8(collection->GetName()) + "'; no sprite is attached");
}
} // namespace SpriteForms
} // namespace Pennaro
