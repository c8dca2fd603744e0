#pragma once
// The static batcher tests' fixture: batchers set up before they wake, entries added to them,
// a collection's material, the renderer's materials and a sub-mesh read back, and a bitmap
// font for text entries.
#include "Scripts/Kits/Pennaro/sprites/ShapedSpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroStaticSpriteBatcher.h"

#include <functional>
#include <string>
#include <vector>

namespace Pennaro
{
class pnroFontData;
}

namespace PennaroTest
{
class BatcherFixture : public ShapedSpriteFixture
{
protected:
    // A batcher of current data on an object with a mesh filter and renderer, configured before
    // it wakes.
    Pennaro::pnroStaticSpriteBatcher* NewBatcher(const char* name, const std::function<void(Pennaro::pnroStaticSpriteBatcher*)>& configure);
    // A new entry of that kind at the end of the batcher's entries.
    static Pennaro::pnroBatchEntry* AddEntry(Pennaro::pnroStaticSpriteBatcher* batcher, Pennaro::pnroBatchKind kind,
                                             Pennaro::pnroSpriteCollectionData* collection, int32_t spriteIndex = 0);
    static TE::Material* MaterialOf(Pennaro::pnroSpriteCollectionData* collection);
    static std::vector<TE::Material*> RendererMaterials(TE::Component* drawn);
    static std::vector<int32_t> SubMesh(TE::Component* drawn, int32_t subMesh);
    // The errors the kit logged (the engine's own, such as the allocator's, left out).
    std::vector<std::string> KitErrors() const;
    // A font of the standard map codes, line step 3, with a material.
    Pennaro::pnroFontData* NewFont(const char* name);
};
} // namespace PennaroTest
