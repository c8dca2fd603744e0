#pragma once
// pnroSpriteCollection: the source asset a sprite collection is built from, as stored data. The
// run time never builds from it; it loads it and brings old stored versions to the current one.
// The numbered settings are the authoring tools' own. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace TrelmEngine
{
class Texture;
}

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroCollectionSize;
class pnroFontSourceRecord;
class pnroPlatformSourceRecord;
class pnroSpriteSourceRecord;

class pnroSpriteCollection : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroSpriteCollection, TE::MonoBehaviour)
public:
    static constexpr int32_t kCurrentVersion = 4;

    void Ctor();

    Tarnix::ArrayOf<TE::Texture*>* get_legacyTextures() { return legacyTextures; }
    void set_legacyTextures(Tarnix::ArrayOf<TE::Texture*>* textures);
    // More than one platform source.
    bool HasPlatformSources();
    // Stored data of an older version brought to the current one, with one informational line:
    // version 0 moves legacyFlag into migratedSetting, versions up to 2 move the legacy textures
    // into the sprite sources (only when both lists are there and of one length), versions up to
    // 3 take the size from the old size settings.
    void UpgradeSource();

    Tarnix::ArrayOf<TE::Texture*>* legacyTextures;
    Tarnix::ArrayOf<pnroPlatformSourceRecord*>* platformSources;
    int32_t sizeSetting1;
    int32_t sizeSetting2;
    int32_t sizeSetting3;
    bool flag1;
    Tarnix::ArrayOf<pnroSpriteSourceRecord*>* spriteSources;
    Tarnix::ArrayOf<TE::Object*>* list1;
    bool legacyUseDensity;
    int32_t legacyHeight;
    float legacyOrthoSize;
    pnroCollectionSize* sourceSize;
    float number1;
    float number2;
    Tarnix::ArrayOf<pnroFontSourceRecord*>* fontSources;
    bool legacyFlag;
    int32_t migratedSetting;
    int32_t setting1;
    bool migratedFlag;
    int32_t setting2;
    float setting3;
    int32_t setting4;
    bool flag2;
    float setting5;
    int32_t sourceVersion;
    Tarnix::String* text1;
    Tarnix::ArrayOf<TE::Object*>* list2;
};

void RegisterSpriteCollection(Tarnix::Image* game);
} // namespace Pennaro
