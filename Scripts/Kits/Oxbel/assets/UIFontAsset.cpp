/*
 * Registers the asset form of the font, with the same set of fields as the component form, then
 * adds the shared font operations and connects the class to atlas changes. The behaviour lives in
 * the FontOperations base.
 */
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/FontSymbol.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"

namespace Oxbel
{
// Here the registered names equal the member names, unlike in UIFont, where atlasRef binds
// atlasObject. The two lists are not interchangeable, so a field added to both classes needs its
// name chosen in each.
void RegisterUIFontAsset(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = UIFontAsset;
    constexpr uint16_t kStored = FieldAttributes::Private;
    // These fields hold results derived from the stored ones, so they are not written with the
    // asset.
    constexpr uint16_t kCache = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<Self> builder(game, "", "UIFontAsset");
    builder
        .Interface<IOxbelFont>()
        .Field("material", &Self::material, kStored).MemberAttribute<TE::SerializeField>()
        .Field("uvRect", &Self::uvRect, kStored).MemberAttribute<TE::SerializeField>()
        .Field("fontData", &Self::fontData, kStored).MemberAttribute<TE::SerializeField>()
        .Field("atlasObject", &Self::atlasObject, kStored).MemberAttribute<TE::SerializeField>()
        .Field("replacementObject", &Self::replacementObject, kStored).MemberAttribute<TE::SerializeField>()
        .Field("symbols", &Self::symbols, kStored).MemberAttribute<TE::SerializeField>()
        .Field("dynamicFont", &Self::dynamicFont, kStored).MemberAttribute<TE::SerializeField>()
        .Field("dynamicFontSize", &Self::dynamicFontSize, kStored).MemberAttribute<TE::SerializeField>()
        .Field("dynamicFontStyle", &Self::dynamicFontStyle, kStored).MemberAttribute<TE::SerializeField>()
        .Field("cachedSprite", &Self::cachedSprite, kCache)
        .Field("pmaState", &Self::pmaState, kCache)
        .Field("packedState", &Self::packedState, kCache)
        .Constructor<&Self::Ctor>();
    AddFontMethods(builder);
    // The row must be FontAssets: each table row holds one refresh and one replace function, so
    // sharing a row with the component fonts would leave one class unreached.
    RegisterFontAtlasUser<Self>(AtlasUser::FontAssets);
}
} // namespace Oxbel
