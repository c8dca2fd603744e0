/*
 * Fills a new collection with starting values and brings stored data of an older version up to
 * date in place. The upgrade steps are cumulative: a version 0 record passes through all of them,
 * a version 3 record takes just the size step, and a version 4 record returns at once without a
 * log line. The steps read the legacy fields and write the fields that replace them, and the new
 * version number is written last. Reference fields go through Collector::StoreReference, while
 * numbers and flags are assigned directly.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollection.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteSourceRecords.h"

#include <string>

namespace Pennaro
{
using Tarnix::ArrayOf;
using Tarnix::Collector;

// legacyTextures and spriteSources are not set here, unlike the other arrays, which start empty;
// UpgradeSource therefore tests those two for null before using them.
void pnroSpriteCollection::Ctor()
{
    Collector::StoreReference(&platformSources, ArrayOf<pnroPlatformSourceRecord*>::New(0));
    sizeSetting1 = sizeSetting2 = sizeSetting3 = 2048;
    flag1 = true;
    Collector::StoreReference(&list1, ArrayOf<TE::Object*>::New(0));
    // These two are inputs of the size step in UpgradeSource, so they count until the record
    // reaches the current version.
    legacyHeight = 640;
    legacyOrthoSize = 10.0f;
    Collector::StoreReference(&sourceSize, pnroCollectionSize::DefaultDensity());
    number1 = number2 = 1.0f;
    Collector::StoreReference(&fontSources, ArrayOf<pnroFontSourceRecord*>::New(0));
    migratedSetting = 1;
    setting1 = 1;
    setting2 = 1;
    setting3 = 0.1f;
    setting4 = -1;
    flag2 = true;
    setting5 = 1.0f;
    Collector::StoreReference(&text1, Tarnix::String::Empty());
    Collector::StoreReference(&list2, ArrayOf<TE::Object*>::New(0));
}

void pnroSpriteCollection::set_legacyTextures(ArrayOf<TE::Texture*>* textures)
{
    Collector::StoreReference(&legacyTextures, textures);
}

bool pnroSpriteCollection::HasPlatformSources()
{
    // A single source does not count: lengths 0 and 1 give false, 2 gives true.
    return LengthOf(platformSources) > 1;
}

void pnroSpriteCollection::UpgradeSource()
{
    const int32_t version = sourceVersion;
    if (version == kCurrentVersion)
        return;
    TE::Debug::Log(Text("pnroSpriteCollection on '" + Utf8(GetName()) + "': source data upgraded from version " + std::to_string(version)));
    if (version == 0)
    {
        // The flag is inverted on the way: legacyFlag true gives 0, false gives 1.
        migratedSetting = legacyFlag ? 0 : 1;
        migratedFlag = true;
    }
    // The textures are paired with the sprite sources by position, so lists of different length
    // cannot be matched and legacyTextures then stays as it is.
    if (version <= 2 && legacyTextures != nullptr && spriteSources != nullptr && legacyTextures->GetLength() == spriteSources->GetLength())
    {
        for (int32_t i = 0; i < LengthOf(spriteSources); ++i)
        {
            pnroSpriteSourceRecord* source = (*spriteSources)[i];
            // Raising here leaves legacyTextures and sourceVersion untouched, so the next call
            // starts over and stores the same textures again.
            if (source == nullptr)
                RaiseNullReference();
            Collector::StoreReference(&source->sourceTexture, static_cast<TE::Object*>((*legacyTextures)[i]));
        }
        // Cleared only after the whole list is copied, since the loop reads from it.
        set_legacyTextures(nullptr);
    }
    if (version <= 3)
    {
        // SetFromLegacy writes into an existing size object, so one has to be there first.
        if (sourceSize == nullptr)
            Collector::StoreReference(&sourceSize, pnroCollectionSize::DefaultDensity());
        sourceSize->SetFromLegacy(legacyUseDensity, legacyOrthoSize, float(legacyHeight));
    }
    // Written last: a step that raises leaves the old version in place and the upgrade can run
    // again.
    sourceVersion = kCurrentVersion;
}

void RegisterSpriteCollection(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroSpriteCollection;
    ClassBuilder<Self>(game, "", "pnroSpriteCollection")
        .Field("legacyTextures", &Self::legacyTextures)
        .Field("platformSources", &Self::platformSources)
        .Field("sizeSetting1", &Self::sizeSetting1)
        .Field("sizeSetting2", &Self::sizeSetting2)
        .Field("sizeSetting3", &Self::sizeSetting3)
        .Field("flag1", &Self::flag1)
        .Field("spriteSources", &Self::spriteSources)
        .Field("list1", &Self::list1)
        .Field("legacyUseDensity", &Self::legacyUseDensity)
        .Field("legacyHeight", &Self::legacyHeight)
        .Field("legacyOrthoSize", &Self::legacyOrthoSize)
        .Field("sourceSize", &Self::sourceSize)
        .Field("number1", &Self::number1)
        .Field("number2", &Self::number2)
        .Field("fontSources", &Self::fontSources)
        .Field("legacyFlag", &Self::legacyFlag)
        .Field("migratedSetting", &Self::migratedSetting)
        .Field("setting1", &Self::setting1)
        .Field("migratedFlag", &Self::migratedFlag)
        .Field("setting2", &Self::setting2)
        .Field("setting3", &Self::setting3)
        .Field("setting4", &Self::setting4)
        .Field("flag2", &Self::flag2)
        .Field("setting5", &Self::setting5)
        .Field("sourceVersion", &Self::sourceVersion)
        .Field("text1", &Self::text1)
        .Field("list2", &Self::list2)
        .Constructor<&Self::Ctor>()
        .Method("get_legacyTextures", &Self::get_legacyTextures, RH::kAccessor)
        .Method("set_legacyTextures", &Self::set_legacyTextures, RH::kAccessor)
        .Method("HasPlatformSources", &Self::HasPlatformSources)
        .Method("UpgradeSource", &Self::UpgradeSource);
}
} // namespace Pennaro
