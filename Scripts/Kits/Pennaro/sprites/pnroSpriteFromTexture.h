#pragma once
// pnroSpriteFromTexture: shows one whole texture as a sprite. It builds a one-sprite collection
// for the picture at run time (on a hidden object of its own, which it owns and destroys with the
// collection's material), with the sprite's origin at one of the nine pins of the picture, and
// points the sprite on its object at it (adding a plain sprite when there is none). Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Texture;
}

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroBaseSprite;
class pnroCollectionSize;
class pnroSpriteCollectionData;

// The fixed texts: the host object's and the collection's name prefixes (each followed by the
// texture's name) and the built entry's sprite name.
inline constexpr char kTextureSpriteObjectPrefix[] = "pnroSpriteFromTexture ";
inline constexpr char kTextureSpriteCollectionPrefix[] = "TextureCollection ";
inline constexpr char kTextureSpriteName[] = "picture";

class pnroSpriteFromTexture : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroSpriteFromTexture, TE::MonoBehaviour)
public:
    // A new default size record, anchor Centre.
    void Ctor();

    // The sprite on this object, a new plain sprite (with what it draws through) when it has none.
    pnroBaseSprite* GetTargetSprite();
    // The old collection discarded; nothing more without a live texture. Else the size copied in,
    // the texture and anchor stored, and the target sprite pointed at entry 0 of a new collection.
    // A texture the builder refuses leaves no collection and no host object.
    void BuildFrom(pnroCollectionSize* size, TE::Texture* texture, int32_t anchor);
    void RebuildFromSettings();
    bool HasBuiltCollection();
    // Destroys the built collection's material and object at once.
    void DiscardBuilt();
    // DiscardBuilt, then no material on the renderer.
    void ClearSprite();
    // The pin in whole pixels from the picture's top-left corner, y down; (0, 0) past the pins.
    static TE::Vector2 AnchorOffset(int32_t pin, float width, float height);

    void Awake();
    void OnDestroy();

    TE::Texture* pictureTexture;
    pnroCollectionSize* collectionSize;
    int32_t anchorPoint;
    pnroSpriteCollectionData* builtCollection;
    pnroBaseSprite* spriteRef;
};

void RegisterSpriteFromTexture(Tarnix::Image* game);
} // namespace Pennaro
