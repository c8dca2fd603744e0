/*
 * Constructs the asset form of the atlas, rebuilds its name index and registers its fields and
 * methods. It keeps the same list and index pair as the component atlas but has no old-format
 * entries to convert. The atlas operations themselves come from the AtlasMethods base, and
 * registration adds them between the constructor and the methods named here.
 */
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"

#include <new>

namespace Oxbel
{
using Tarnix::Collector;

void UIAtlasAsset::Ctor()
{
    SpriteList* list = SpriteList::New();
    AtlasSprites::SpriteIndex* index = AtlasSprites::SpriteIndex::New();
    // Both objects are checked before either is stored, so a failed allocation leaves the fields
    // as they were.
    if (list == nullptr || index == nullptr)
        throw std::bad_alloc();
    Collector::StoreReference(&sprites, list);
    Collector::StoreReference(&spriteIndex, index);
    pixelSize = 1.0f;
    pmaState = -1;
}

// The index does not follow the list by itself, so this has to run after a change to the records
// or their names.
void UIAtlasAsset::RebuildSpriteIndex()
{
    AtlasSprites::RebuildIndex(sprites, spriteIndex);
}

void RegisterUIAtlasAsset(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = UIAtlasAsset;
    constexpr uint16_t kStored = FieldAttributes::Private;
    // The index and pmaState are derived values, so they are kept out of the stored asset.
    constexpr uint16_t kCache = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<Self> builder(game, "", "UIAtlasAsset");
    builder
        .Interface<IOxbelAtlas>()
        .Field("material", &Self::material, kStored).MemberAttribute<TE::SerializeField>()
        .Field("sprites", &Self::sprites, kStored).MemberAttribute<TE::SerializeField>()
        .Field("pixelSize", &Self::pixelSize, kStored).MemberAttribute<TE::SerializeField>()
        .Field("replacementObject", &Self::replacementObject, kStored).MemberAttribute<TE::SerializeField>()
        .Field("pmaState", &Self::pmaState, kCache)
        .Field("spriteIndex", &Self::spriteIndex, kCache)
        .Constructor<&Self::Ctor>();
    AddAtlasMethods(builder);
    builder
        .Method("RebuildSpriteIndex", &Self::RebuildSpriteIndex)
        .InheritedMethod("SortAlphabetically", &Self::SortAlphabetically);
    RegisterAtlasClass(builder, AtlasOperationsOf<Self>());
}
} // namespace Oxbel
