#pragma once
// pnroRuntimeCollectionBuilder: a sprite collection made at run time from one texture. Each
// region of the texture (pixels, y down from the top edge) becomes an entry: a textured quad
// placed about its anchor in local units (y up), all sharing one new material that shows the
// texture ("Unlit/Texture"). The regions come from lists or from a texture packer's text. Each
// build draws a new random buildStamp, so tile maps built against an older collection rebuild.
// Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace TrelmEngine
{
class GameObject;
class Texture;
} // namespace TrelmEngine

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroCollectionSize;
class pnroSpriteCollectionData;
class pnroSpriteEntry;

// The fixed texts: the one-region form's sprite name, the object made when no target is given,
// and the shader the material draws with.
inline constexpr char kRuntimeSpriteName[] = "sprite";
inline constexpr char kRuntimeCollectionObjectName[] = "pnroRuntimeCollection";
inline constexpr char kRuntimeCollectionShaderName[] = "Unlit/Texture";

class pnroRuntimeCollectionBuilder : public Tarnix::Object
{
    TARNIX_CLASS(pnroRuntimeCollectionBuilder, Tarnix::Object)
public:
    // One sprite of the default name.
    static pnroSpriteCollectionData* CreateFromTexture(TE::Texture* texture, pnroCollectionSize* size, TE::Rect region, TE::Vector2 anchor);
    // The texture's own width and height; no source rectangles, nothing turned.
    static pnroSpriteCollectionData* CreateFromTexture(TE::Texture* texture, pnroCollectionSize* size, Tarnix::ArrayOf<Tarnix::String*>* names,
                                                       Tarnix::ArrayOf<TE::Rect>* regions, Tarnix::ArrayOf<TE::Vector2>* anchors);
    static pnroSpriteCollectionData* CreateFromTexture(TE::Texture* texture, pnroCollectionSize* size, Tarnix::ArrayOf<Tarnix::String*>* names,
                                                       Tarnix::ArrayOf<TE::Rect>* regions, Tarnix::ArrayOf<TE::Rect>* sourceRects,
                                                       Tarnix::ArrayOf<TE::Vector2>* anchors, Tarnix::ArrayOf<bool>* turned, int32_t width,
                                                       int32_t height);
    // The worker: the collection on target (a new object when target is gone). sourceRects and
    // turned may be null (the defaults). A list shorter than regions raises
    // IndexOutOfRangeException and a texture size that is not positive logs one error and
    // answers null, both before anything is made.
    static pnroSpriteCollectionData* CreateFromTextureOn(TE::GameObject* target, TE::Texture* texture, pnroCollectionSize* size,
                                                         Tarnix::ArrayOf<Tarnix::String*>* names, Tarnix::ArrayOf<TE::Rect>* regions,
                                                         Tarnix::ArrayOf<TE::Rect>* sourceRects, Tarnix::ArrayOf<TE::Vector2>* anchors,
                                                         Tarnix::ArrayOf<bool>* turned, int32_t width, int32_t height);
    // One quad: u shrunk and v widened by 0.001 pixel; scale is local units per pixel.
    static pnroSpriteEntry* CreateEntryForRegion(Tarnix::String* name, bool turned, int32_t width, int32_t height, float scale, TE::Rect region,
                                                 TE::Rect sourceRect, TE::Vector2 anchor);
    // From the packer's lines: "w", "h" and "~" in the header, then per sprite "n", "s", "o",
    // "r" and a closing "~". A malformed number or a short "s" or "o" line raises
    // FormatException; a text without a positive "w" and "h" logs one error and answers null.
    static pnroSpriteCollectionData* CreateFromPackerText(pnroCollectionSize* size, Tarnix::String* text, TE::Texture* texture);
};

void RegisterRuntimeCollectionBuilder(Tarnix::Image* game);
} // namespace Pennaro
