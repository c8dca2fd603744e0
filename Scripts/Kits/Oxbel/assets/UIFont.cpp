/*
 * Registers the component form of the font: its stored fields, its caches, its constructor and the
 * shared font operations, then its entry in the atlas-user table. The behaviour lives in the
 * FontOperations base.
 */
#include "Scripts/Kits/Oxbel/assets/UIFont.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/FontSymbol.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"

namespace Oxbel
{
// The registered names are separate strings from the C++ members and often differ: materialRef
// binds material, and symbolList binds symbols. Renaming a member therefore leaves the registered
// name alone, while editing the string changes what the runtime sees.
void RegisterUIFont(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = UIFont;
    constexpr uint16_t kStored = FieldAttributes::Private;
    // The cached sprite and the two state values are not serialized, so they are worked out again
    // after a load.
    constexpr uint16_t kCache = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<Self> builder(game, "", "UIFont");
    builder
        .Interface<IOxbelFont>()
        .Field("materialRef", &Self::material, kStored).MemberAttribute<TE::SerializeField>()
        .Field("uvRectValue", &Self::uvRect, kStored).MemberAttribute<TE::SerializeField>()
        .Field("fontData", &Self::fontData, kStored).MemberAttribute<TE::SerializeField>()
        .Field("atlasRef", &Self::atlasObject, kStored).MemberAttribute<TE::SerializeField>()
        .Field("replacementRef", &Self::replacementObject, kStored).MemberAttribute<TE::SerializeField>()
        .Field("symbolList", &Self::symbols, kStored).MemberAttribute<TE::SerializeField>()
        .Field("dynamicFontRef", &Self::dynamicFont, kStored).MemberAttribute<TE::SerializeField>()
        .Field("dynamicFontSize", &Self::dynamicFontSize, kStored).MemberAttribute<TE::SerializeField>()
        .Field("dynamicFontStyleValue", &Self::dynamicFontStyle, kStored).MemberAttribute<TE::SerializeField>()
        .Field("cachedSprite", &Self::cachedSprite, kCache)
        .Field("pmaState", &Self::pmaState, kCache)
        .Field("packedState", &Self::packedState, kCache)
        .Constructor<&Self::Ctor>();
    AddFontMethods(builder);
    // Filling the FontComponents row lets an atlas change or replacement reach these fonts; with
    // the row empty, both would skip them.
    RegisterFontAtlasUser<Self>(AtlasUser::FontComponents);
}
} // namespace Oxbel
