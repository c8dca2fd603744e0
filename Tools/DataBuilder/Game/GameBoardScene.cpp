/*
 * Builds the data of a playable board scene from generated art and sounds. Write drives it: page
 * texture, sprite collection and animation library first, then sounds, tile and resources, then
 * the prefabs, and last the scene objects that refer to them, ending with the UI. Steps that can
 * fail return false or null, and Write stops at the first such result. The Made record gathers
 * native objects to destroy later and the resource paths with their instance ids. AddInputAxes and
 * OrderScripts work apart from Write, on the input manager and on the scripts the builder already
 * holds.
 */
#include "Tools/DataBuilder/Game/GameBoardScene.h"

#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Grid/Public/Grid.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioMixer.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Grid/GridLayout.h"
#include "Scripts/Game/Board/BoardBackground.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/Board/BottleGame.h"
#include "Scripts/Game/Board/CapsuleController.h"
#include "Scripts/Game/Board/GameFlow.h"
#include "Scripts/Game/Board/PieceLook.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/Ads.h"
#include "Scripts/Game/Screens/BoardStandalone.h"
#include "Scripts/Game/Screens/DefaultGameConfig.h"
#include "Scripts/Game/Screens/StartupServices.h"
#include "Scripts/Game/Online/OnlineClient.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Screens/CapsuleInput.h"
#include "Scripts/Game/Screens/EffectAnimation.h"
#include "Scripts/Game/Shell/FpsCounter.h"
#include "Scripts/Game/Shell/SceneScripts.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/pnroSystem.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimation.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pooling/PrefabInstancePool.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"
#include "Tools/DataBuilder/AudioClipWriter.h"
#include "Tools/DataBuilder/AudioMixerWriter.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/Game/GameArt.h"
#include "Tools/DataBuilder/Game/GameBoardUi.h"
#include "Tools/DataBuilder/Game/GameSounds.h"
#include "Tools/DataBuilder/SpriteWriter.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cctype>

namespace GameBoard
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// Delay before a spawned pop is despawned. The clip itself lasts kPopFrames / kPopFps seconds, and
// nothing ties the two together, so a change to the pop art's frame count or rate has to be
// matched here.
constexpr float kPopSeconds = 0.3f;
// Lower orders draw first: tiles at -10, then the bottle at -5. Keep the two in that order, or the
// tiles would cover the bottle's walls.
constexpr int16_t kTileSortingOrder = -10;
// Over the tiles, under the pieces.
constexpr int16_t kBottleSortingOrder = -5;
// The art code has its own copy of the board's dimensions. The bottle is painted from those and
// placed from the ones here, so the build stops if they differ rather than letting the walls drift
// off the cells.
static_assert(GameArt::kBottleColumns == kColumns && GameArt::kBottleRows == kRows && GameArt::kNeckColumns == kNeckWidth &&
              GameArt::kNeckRows == kNeckHeight);

// Gives the managed wrapper of a native object. The casts are static and unchecked, so T has to be
// the wrapper class that matches the native type, as TE::AudioClip does for ::AudioClip.
template<class T>
T* Wrapper(::Object* native)
{
    return static_cast<T*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(native)));
}

::GameObject& Native(TE::GameObject* object)
{
    // The pointer is followed without a test, so the object must already have its native
    // counterpart, as those just returned by the builder are expected to.
    return *static_cast<::GameObject*>(object->GetNativePointer());
}

// Makes a clip from a run of neighbouring sprites in the collection: firstIndex 4 with 3 frames
// shows sprites 4, 5 and 6. The frames of an animation must therefore stand next to each other, in
// playing order, in the page's region list.
Pennaro::pnroAnimationClip* NewClip(const std::string& name, Pennaro::pnroSpriteCollectionData* collection, int32_t firstIndex, int32_t frames,
                                    float fps, Pennaro::pnroClipWrap wrap)
{
    Pennaro::pnroAnimationClip* clip = Pennaro::pnroAnimationClip::New();
    // References to managed objects are stored through the collector here, while plain numbers
    // such as the frame's sprite index are assigned directly.
    Collector::StoreReference(&clip->clipName, Tarnix::String::New(name.c_str()));
    auto* list = Tarnix::ArrayOf<Pennaro::pnroAnimationFrame*>::New(frames);
    for (int32_t i = 0; i < frames; ++i)
    {
        Pennaro::pnroAnimationFrame* frame = Pennaro::pnroAnimationFrame::New();
        Collector::StoreReference(&frame->frameCollection, collection);
        frame->frameSpriteIndex = firstIndex + i;
        Collector::StoreReference(&(*list)[i], frame);
    }
    Collector::StoreReference(&clip->frameList, list);
    clip->framesPerSecond = fps;
    clip->wrapKind = wrap;
    return clip;
}

// Position of a named region in the page's list, or -1 when the name is not there. Write builds
// the piece collection from the same list, so the position doubles as the sprite index; reordering
// the regions is harmless as long as an animation's frames stay together.
int32_t RegionIndex(const std::string& name)
{
    const std::vector<KitSpriteRegion>& regions = GameArt::PageRegions();
    for (size_t i = 0; i < regions.size(); ++i)
        if (name == regions[i].name)
            return int32_t(i);
    return -1;
}

// The monster clips, then the pop clips, on a library of their own that the prefabs share.
Pennaro::pnroSpriteAnimation* AddLibrary(KitSceneBuilder& builder, Pennaro::pnroSpriteCollectionData* collection)
{
    // Returns null without an error text when the script cannot be added; Write supplies the
    // message.
    TE::GameObject* holder = builder.AddPrefab("AnimationLibrary");
    auto* library = builder.AddScript<Pennaro::pnroSpriteAnimation>(holder);
    if (library == nullptr)
        return nullptr;
    // Slots 0 to 2 hold the monster clips and 3 to 5 the pops, both by colour index c. Write
    // relies on this layout when it gives a pop prefab the start clip 3 + c.
    auto* clips = Tarnix::ArrayOf<Pennaro::pnroAnimationClip*>::New(6);
    for (int c = 0; c < 3; ++c)
    {
        // Only frame 0 is looked up by name; NewClip counts the others up from it. Monsters repeat
        // for as long as they are shown, whereas a pop runs once and is then despawned.
        Collector::StoreReference(&(*clips)[c], NewClip(GameArt::MonsterClipName(c), collection, RegionIndex(GameArt::MonsterFrameName(c, 0)),
                                                        GameArt::kMonsterFrames, GameArt::kMonsterFps, Pennaro::pnroClipWrap::Repeat));
        Collector::StoreReference(&(*clips)[3 + c], NewClip(GameArt::PopClipName(c), collection, RegionIndex(GameArt::PopFrameName(c, 0)),
                                                            GameArt::kPopFrames, GameArt::kPopFps, Pennaro::pnroClipWrap::PlayOnce));
    }
    Collector::StoreReference(&library->clipList, clips);
    return library;
}

// A kit sprite of the page on the object, drawn through its own mesh filter and renderer.
Pennaro::pnroSprite* AddKitSprite(KitSceneBuilder& builder, TE::GameObject* object, Pennaro::pnroSpriteCollectionData* collection, int32_t index)
{
    // The mesh filter and mesh renderer are not added here: the caller has to name them when it
    // makes the prefab, as Write does for the piece and the pops.
    auto* sprite = builder.AddScript<Pennaro::pnroSprite>(object);
    if (sprite == nullptr)
        return nullptr;
    Collector::StoreReference(&sprite->spriteCollection, collection);
    sprite->spriteIndex = index;
    return sprite;
}

// Curve for a piece's pop: it climbs from 0 to 1.08 at 0.7 of the time, 8 percent past its goal,
// then settles back to exactly 1 at the end. The last key has to stay at 1, or the curve would not
// finish on its goal.
TE::AnimationCurve* Overshoot()
{
    auto* curve = TE::AnimationCurve::New(Tarnix::ArrayOf<TE::Keyframe>::New(0));
    curve->AddKey(0.0f, 0.0f);
    curve->AddKey(0.7f, 1.08f);
    curve->AddKey(1.0f, 1.0f);
    return curve;
}

// The clips, their resource file and the mixer; null clips when one is refused.
bool AddSounds(DataFolderWriter& writer, const char* assetFile, const std::string& resourceFile, Made& made, std::vector<::AudioClip*>& clips,
               ::AudioMixerGroup*& master, std::string& error)
{
    // The clips name their resource relative to the data folder, which the player resolves
    // against: the folder can move, and the data does not depend on where it was written.
    AudioClipWriter clipWriter(resourceFile.c_str());
    // The order of this table matters to the callers: they take the first clip as the music and
    // the rest as effects, so a new effect must not be put in front.
    for (const GameSounds::Sound& sound : GameSounds::Sounds())
    {
        AudioClipSamples samples;
        samples.frequency = GameSounds::kRate;
        samples.interleaved = GameSounds::Samples(sound);
        std::vector<uint8_t> wav;
        // An empty text means success. Anything else is already the message for the caller, so the
        // failure branch only has to return.
        error = EncodeAudioClip(samples, AudioClipPcm, &wav);
        if (!error.empty())
            return false;
        AudioClipDef def;
        def.name = sound.name;
        const std::string source = std::string(sound.name) + ".wav";
        // The name is kept in a local that lives until the end of this pass, so its characters are
        // still there when AddClip reads the definition.
        def.sourceFile = source.c_str();
        ::AudioClip* clip = clipWriter.AddClip(def, wav, &error);
        if (clip == nullptr)
            return false;
        // Recorded as soon as it exists, before anything later can fail, so that the Made record
        // destroys it even when the build stops halfway.
        made.objects.push_back(clip);
        clips.push_back(clip);
        writer.Add(*clip, assetFile);
    }
    // The clips were given the relative name, but the file itself has to go to its real place in
    // the data folder, which the writer knows. It is written after the loop because it holds the
    // samples of the whole set.
    const core::string diskPath = writer.DiskPath(resourceFile.c_str());
    if (!clipWriter.WriteResourceFile(diskPath.c_str()))
    {
        error = std::string("the sounds' resource file ") + diskPath.c_str() + " could not be written";
        return false;
    }
    AudioMixerConstantBuilder description = GameMixerDescription(GameNames::kVolumeParameter);
    // The mixer and its groups are separate objects in the asset file, so the groups are recorded
    // and written one by one after the mixer.
    WrittenMixer mixer = WriteAudioMixer("GameMixer", description, &error);
    if (mixer.mixer == nullptr)
        return false;
    made.objects.push_back(mixer.mixer);
    writer.Add(*mixer.mixer, assetFile);
    for (::AudioMixerGroup* group : mixer.groups)
    {
        made.objects.push_back(group);
        writer.Add(*group, assetFile);
    }
    // The out parameter is set only here, once the clips and the mixer have succeeded. It is a
    // borrowed pointer: the group stays in the Made record.
    master = mixer.groups[kGameMixerMaster];
    return true;
}

// The background tile: an engine sprite of its own texture, drawn by a sprite renderer.
TE::GameObject* AddTilePrefab(KitSceneBuilder& builder, DataFolderWriter& writer, const char* assetFile, Made& made, std::string& error)
{
    Texture2D* texture = builder.AddAtlasPage("tile", GameArt::kTile, GameArt::kTile, &GameArt::TileTexel, error);
    // A missing texture also leaves the material null, so the single test below covers both
    // failures, with the text taken from whichever builder call failed.
    Material* material = texture != nullptr ? builder.AddMaterial("tile", *texture, KitShader::Sprites, error) : nullptr;
    if (material == nullptr)
        return nullptr;
    SpriteDef def;
    def.name = "tile";
    def.rect = Rectf(0, 0, float(GameArt::kTile), float(GameArt::kTile));
    // Centred on the grid's cell point, as the pieces are.
    def.pivot = Vector2f(0.5f, 0.5f);
    // Scales the texture to exactly one cell. With a tile of 32 texels and a cell size of 0.5, for
    // example, this gives 64 texels per unit, and 32 / 64 is 0.5 again. The art's resolution can
    // change without moving the board.
    def.pixelsPerUnit = float(GameArt::kTile) / kCellSize;
    def.extrude = 0;
    ::Sprite* sprite = AddSprite(def, texture, &error);
    if (sprite == nullptr)
        return nullptr;
    made.objects.push_back(sprite);
    writer.Add(*sprite, assetFile);
    TE::GameObject* tile = builder.AddPrefab("Tile", {"SpriteRenderer"});
    // The sprite renderer is set up on the native side, so the component is fetched from the
    // native object by its type index.
    auto* renderer = static_cast<::SpriteRenderer*>(Native(tile).FindComponentByTypeIndex(::SpriteRenderer::GetTypeStatic()));
    if (renderer == nullptr)
    {
        error = "the tile has no sprite renderer";
        return nullptr;
    }
    // Sprite and material are referred to by instance id, not by pointer.
    renderer->SetSprite(PPtr<::Sprite>(sprite->GetInstanceID()));
    renderer->SetMaterial(PPtr<::Material>(material->GetInstanceID()), 0);
    // Behind the pieces, which share its depth.
    renderer->SetSortingOrder(kTileSortingOrder);
    return tile;
}

// The bottle's walls and the dimmed world outside it: one sprite of its own texture over the
// tiles' area, its lower left corner at that of the area's first cell.
bool AddBottle(KitSceneBuilder& builder, DataFolderWriter& writer, const char* assetFile, Made& made, std::string& error)
{
    Texture2D* texture = builder.AddAtlasPage("bottle", GameArt::kBottleWidth, GameArt::kBottleHeight, &GameArt::BottleTexel, error);
    Material* material = texture != nullptr ? builder.AddMaterial("bottle", *texture, KitShader::Sprites, error) : nullptr;
    if (material == nullptr)
        return false;
    SpriteDef def;
    def.name = "bottle";
    def.rect = Rectf(0, 0, float(GameArt::kBottleWidth), float(GameArt::kBottleHeight));
    // The pivot is the lower left corner, unlike the tile's centred one, so the object's position
    // below is the corner of the whole picture.
    def.pivot = Vector2f(0.0f, 0.0f);
    // Here the scale comes from the texels painted per cell, not from the full width, as the
    // picture spans many cells.
    def.pixelsPerUnit = float(GameArt::kBottleTexels) / kCellSize;
    def.extrude = 0;
    ::Sprite* sprite = AddSprite(def, texture, &error);
    if (sprite == nullptr)
        return false;
    made.objects.push_back(sprite);
    writer.Add(*sprite, assetFile);
    // The first cell's centre lies kColumns cells left of the board's origin and kRows +
    // kNeckHeight cells below it; the extra half cell leads from that centre to its corner. With 8
    // columns, 16 rows, a neck of 2, cells of size 1 and the origin at 0, the corner is at (-8.5,
    // -18.5).
    const float left = kBoardX - (float(kColumns) + 0.5f) * kCellSize, bottom = kBoardY - (float(kRows + kNeckHeight) + 0.5f) * kCellSize;
    TE::GameObject* bottle = builder.AddGameObject("Bottle", Vector3f(left, bottom, 0), {"SpriteRenderer"});
    auto* renderer = static_cast<::SpriteRenderer*>(Native(bottle).FindComponentByTypeIndex(::SpriteRenderer::GetTypeStatic()));
    if (renderer == nullptr)
    {
        error = "the bottle has no sprite renderer";
        return false;
    }
    renderer->SetSprite(PPtr<::Sprite>(sprite->GetInstanceID()));
    renderer->SetMaterial(PPtr<::Material>(material->GetInstanceID()), 0);
    renderer->SetSortingOrder(kBottleSortingOrder);
    return true;
}
} // namespace

// The services object: the start-up services with the settings, the advertising controller with
// its switches on (the configuration's rules replace its empty lists), the two networks' services
// with this build's ad-unit ids, and the online object.
bool AddServices(KitSceneBuilder& builder, const ServiceSettings& settings, std::string& error)
{
    TE::GameObject* object = builder.AddGameObject("Services", Vector3f(0, 0, 0));
    auto* startup = builder.AddScript<Game::StartupServices>(object);
    auto* controller = builder.AddScript<Game::AdsController>(object);
    auto* mobile = builder.AddScript<Game::AdMobService>(object);
    auto* engine = builder.AddScript<Game::EngineAdsService>(object);
    // The online object, a root of its own (it survives scene loads): the client and the
    // session that registers its handlers on it.
    TE::GameObject* online = builder.AddGameObject("Online", Vector3f(0, 0, 0));
    auto* client = builder.AddScript<Game::OnlineClient>(online);
    auto* session = builder.AddScript<Game::OnlineSession>(online);
    // One test for all six scripts: both objects have been added to the scene by then, and a
    // failure leaves them there for the caller to abandon.
    if (startup == nullptr || controller == nullptr || mobile == nullptr || engine == nullptr || client == nullptr || session == nullptr)
    {
        error = "the services object could not be made";
        return false;
    }
    auto text = [](const std::string& value) { return Tarnix::String::New(value.c_str()); };
    Collector::StoreReference(&startup->configUrl, text(settings.configUrl));
    Collector::StoreReference(&startup->backupConfigUrl, text(settings.backupConfigUrl));
    Collector::StoreReference(&startup->locationUrl, text(settings.locationUrl));
    Collector::StoreReference(&startup->pushAppId, text(settings.pushAppId));
    // Naming a server in the settings is what switches the client to it; there is no separate
    // flag. The address is stored in either case.
    startup->useOwnServer = !settings.server.empty();
    Collector::StoreReference(&startup->serverUrl, text(settings.server));
    controller->switches->bannerRulesOn = controller->switches->placementsOn = controller->switches->rewardedOn = true;
    // Both platforms receive the same ids but an object of their own, so changing one platform's
    // ids later does not touch the other's.
    for (Game::AdUnitIds** ids : {&mobile->iosIds, &mobile->androidIds})
    {
        // A managed id set, not the Made record that other functions here call by the same name.
        auto* made = static_cast<Game::AdUnitIds*>(Game::AdUnitIds::StaticClass()->NewObject());
        Collector::StoreReference(&made->appId, text(GameNames::kAdAppId));
        Collector::StoreReference(&made->bannerId, text(GameNames::kAdBannerUnit));
        Collector::StoreReference(&made->interstitialId, text(GameNames::kAdInterstitialUnit));
        Collector::StoreReference(&made->rewardedId, text(GameNames::kAdRewardedUnit));
        Collector::StoreReference(ids, made);
    }
    Collector::StoreReference(&engine->gameId, text(GameNames::kEngineAdsGameId));
    return true;
}

// Makes the sound part of a scene by itself: clips, mixer, one-shot prefab, its pool and the sound
// manager. The caller gets back the master group and the click clip. Write sets up the same things
// with code of its own, so a change to the wiring has to be made in both places.
bool AddSoundSystem(KitSceneBuilder& builder, DataFolderWriter& writer, const char* assetFile, const std::string& resourceFile, Made& made,
                    SoundSystem& sounds, std::string& error)
{
    std::vector<::AudioClip*> clips;
    if (!AddSounds(writer, assetFile, resourceFile, made, clips, sounds.master, error))
        return false;
    TE::GameObject* oneShot = builder.AddPrefab(GameNames::kOneShotPrefab, {"AudioSource"});
    // Effects are played through this prefab, and its output goes to the mixer's master group so
    // that the mixer governs them.
    oneShot->GetComponent<TE::AudioSource>()->SetOutputAudioMixerGroup(Wrapper<TE::Audio::AudioMixerGroup>(sounds.master));
    auto* pool = builder.AddScript<Pooling::SpawnPool>(builder.AddGameObject(GameNames::kSoundsPool, Vector3f(0, 0, 0)));
    // The manager is only attempted once the pool exists, which lets one null test report either
    // failure.
    auto* manager = pool != nullptr ? builder.AddScript<Game::SoundManager>(builder.AddGameObject("SoundManager", Vector3f(0, 0, 0))) : nullptr;
    if (manager == nullptr)
    {
        error = "the sounds pool or the sound manager could not be made";
        return false;
    }
    pool->m_ConfiguredPrefabPools->Add(Pooling::PrefabInstancePool::New(oneShot->GetTransform()));
    Collector::StoreReference(&manager->musicClips, Tarnix::ArrayOf<TE::AudioClip*>::New(1));
    (*manager->musicClips)[0] = Wrapper<TE::AudioClip>(clips[0]);
    Collector::StoreReference(&manager->effectClips, Tarnix::List<TE::AudioClip*>::New());
    // Starts at 1 because clip 0 has just become the music. The click is found by name among the
    // effects; if none carries that name, sounds.click keeps whatever the caller had in it.
    for (size_t i = 1; i < clips.size(); ++i)
    {
        manager->effectClips->Add(Wrapper<TE::AudioClip>(clips[i]));
        if (clips[i]->GetName() == std::string(GameNames::kClipClick))
            sounds.click = Wrapper<TE::AudioClip>(clips[i]);
    }
    return true;
}

// Destroys the recorded objects in the order they were added. Pointers borrowed from them, such as
// the master mixer group or the clips, must not be used afterwards, so the record has to outlive
// the work done with the scene data.
Made::~Made()
{
    for (Object* object : objects)
        Object::DestroyObject(object);
}

// Builds the whole scene. A false result undoes nothing: what the builder, the writer and the Made
// record have received by then stays with them, so the caller should drop the attempt rather than
// call again with the same ones.
bool Write(KitSceneBuilder& builder, DataFolderWriter& writer, const char* assetFile, const std::string& resourceFile, Made& made, std::string& error,
           const ServiceSettings& services)
{
    Pennaro::pnroCamera* kitCamera = builder.AddKitCamera("Camera", kCameraX, kCameraY, kPixelsPerUnit, kBackground, kScreenWidth, kScreenHeight);
    Texture2D* page = builder.AddAtlasPage("pieces", GameArt::kPageWidth, GameArt::kPageHeight, &GameArt::PageTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("pieces", *page, KitShader::Sprites, error) : nullptr;
    if (material == nullptr)
        return false;
    // The region list given here fixes the sprite indices that RegionIndex looks up for the clips
    // and the pops.
    Pennaro::pnroSpriteCollectionData* pieces = builder.AddCollection("Pieces", *material, *page, GameArt::kTexelsPerUnit, GameArt::PageRegions());
    Pennaro::pnroSpriteAnimation* library = pieces != nullptr ? AddLibrary(builder, pieces) : nullptr;
    if (library == nullptr)
    {
        error = "the piece collection or its animation library could not be made";
        return false;
    }
    std::vector<::AudioClip*> clips;
    ::AudioMixerGroup* master = nullptr;
    if (!AddSounds(writer, assetFile, resourceFile, made, clips, master, error))
        return false;
    TE::GameObject* tilePrefab = AddTilePrefab(builder, writer, assetFile, made, error);
    if (tilePrefab == nullptr)
        return false;

    // The sprite kit's settings asset, which it loads by its resource path on first use: the
    // three asset platforms of a new one, no resource index (the board loads no kit asset by key).
    TE::Object* settings = builder.AddScriptAsset<Pennaro::pnroSystem>();
    std::string settingsPath = Pennaro::kSettingsResourcePath;
    // Resource paths are registered in lower case. The cast to unsigned char is needed because
    // std::tolower is undefined for negative values, which a plain char can hold.
    for (char& c : settingsPath)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // This asset comes from the builder and is not put in made.objects, unlike the text asset
    // below, which is created directly here and needs both an owner and a place in the asset file.
    made.resources.push_back({settingsPath, settings->GetInstanceID()});

    // The default configuration, which the start-up services load by its resource path.
    ::TextAsset* defaultConfig = CreateObjectFromCode<::TextAsset>();
    defaultConfig->SetName("DefaultGameConfig");
    defaultConfig->SetScriptText(Game::DefaultGameConfigText().c_str());
    writer.Add(*defaultConfig, assetFile);
    made.objects.push_back(defaultConfig);
    std::string configPath = GameNames::kDefaultConfigResource;
    for (char& c : configPath)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    made.resources.push_back({configPath, defaultConfig->GetInstanceID()});

    // Prefabs: the piece, the three pops, the one-shot sound.
    TE::GameObject* piece = builder.AddPrefab("Piece", {"MeshFilter", "MeshRenderer"});
    auto* cell = builder.AddScript<Game::BottleCell>(piece);
    auto* look = builder.AddScript<Game::PieceLook>(piece);
    // Sprite 0 is simply the first region of the page, giving the prefab a valid picture to begin
    // with.
    Pennaro::pnroSprite* pieceSprite = AddKitSprite(builder, piece, pieces, 0);
    auto* pieceAnimator = builder.AddScript<Pennaro::pnroSpriteAnimator>(piece);
    if (cell == nullptr || look == nullptr || pieceSprite == nullptr || pieceAnimator == nullptr)
    {
        error = "the piece prefab could not be made";
        return false;
    }
    // The piece and the three pops share one library, so a clip added or moved there affects them
    // all.
    pieceAnimator->set_animationLibrary(library);
    // The look drives the monster clips through the animator on the same object, so the prefab has
    // to carry this link itself.
    Collector::StoreReference(&look->monsterAnimator, pieceAnimator);
    Collector::StoreReference(&look->popCurve, Overshoot());
    std::vector<TE::GameObject*> pops;
    for (int c = 0; c < 3; ++c)
    {
        TE::GameObject* pop = builder.AddPrefab(GameNames::kPopEffects[c], {"MeshFilter", "MeshRenderer"});
        // The pop starts out showing its own first frame, the same one its clip begins with.
        Pennaro::pnroSprite* popSprite = AddKitSprite(builder, pop, pieces, RegionIndex(GameArt::PopFrameName(c, 0)));
        auto* animator = builder.AddScript<Pennaro::pnroSpriteAnimator>(pop);
        // Played from the start at each spawn by the effect animation, not on start alone.
        auto* starter = builder.AddScript<Game::EffectAnimation>(pop);
        auto* despawn = builder.AddScript<Game::DespawnAfterDelay>(pop);
        if (popSprite == nullptr || animator == nullptr || starter == nullptr || despawn == nullptr)
        {
            error = "a pop prefab could not be made";
            return false;
        }
        animator->set_animationLibrary(library);
        // The pops follow the three monster clips in the library: pop 1 starts clip 4.
        animator->set_startClipIndex(3 + c);
        animator->playOnStart = false;
        despawn->delay = kPopSeconds;
        pops.push_back(pop);
    }
    TE::GameObject* oneShot = builder.AddPrefab(GameNames::kOneShotPrefab, {"AudioSource"});
    oneShot->GetComponent<TE::AudioSource>()->SetOutputAudioMixerGroup(Wrapper<TE::Audio::AudioMixerGroup>(master));

    // The scene, in the order its scripts start.
    builder.AddScript<Game::BoardStandalone>(builder.AddGameObject("BoardStandalone", Vector3f(0, 0, 0)));
    if (!AddServices(builder, services, error))
        return false;
    auto* sounds = builder.AddScript<Pooling::SpawnPool>(builder.AddGameObject(GameNames::kSoundsPool, Vector3f(0, 0, 0)));
    // A pool is configured with the prefab's transform rather than its game object, and the prefab
    // must already exist, which is why the prefabs are made before the scene objects.
    sounds->m_ConfiguredPrefabPools->Add(Pooling::PrefabInstancePool::New(oneShot->GetTransform()));
    auto* effects = builder.AddScript<Pooling::SpawnPool>(builder.AddGameObject(GameNames::kEffectsPool, Vector3f(0, 0, 0)));
    for (TE::GameObject* pop : pops)
        effects->m_ConfiguredPrefabPools->Add(Pooling::PrefabInstancePool::New(pop->GetTransform()));
    auto* soundManager = builder.AddScript<Game::SoundManager>(builder.AddGameObject("SoundManager", Vector3f(0, 0, 0)));
    Collector::StoreReference(&soundManager->musicClips, Tarnix::ArrayOf<TE::AudioClip*>::New(1));
    (*soundManager->musicClips)[0] = Wrapper<TE::AudioClip>(clips[0]);
    Collector::StoreReference(&soundManager->effectClips, Tarnix::List<TE::AudioClip*>::New());
    // The same split as in AddSoundSystem: clip 0 is the music, the others are effects in table
    // order.
    for (size_t i = 1; i < clips.size(); ++i)
        soundManager->effectClips->Add(Wrapper<TE::AudioClip>(clips[i]));

    builder.AddScript<Game::LevelHost>(builder.AddGameObject("LevelHost", Vector3f(0, 0, 0)));
    TE::GameObject* gridObject = builder.AddGameObject("Grid", Vector3f(kBoardX, kBoardY, 0), {"Grid"});
    auto* grid = static_cast<::Grid*>(Native(gridObject).FindComponentByTypeIndex(::Grid::GetTypeStatic()));
    if (grid == nullptr)
    {
        error = "the grid could not be made";
        return false;
    }
    // The cell size must agree with the scale of the tile and bottle sprites, which are computed
    // from the same constant.
    grid->SetCellSize(Vector3f(kCellSize, kCellSize, 1.0f));
    auto* setup = builder.AddScript<Game::BoardSetup>(gridObject);
    Collector::StoreReference(&setup->piecePrefab, piece);
    TE::GameObject* capsuleObject = builder.AddGameObject("Capsules", Vector3f(0, 0, 0));
    auto* capsules = builder.AddScript<Game::CapsuleController>(capsuleObject);
    auto* capsuleInput = builder.AddScript<Game::CapsuleInput>(capsuleObject);
    // Board setup and capsule controller share one piece prefab, so pieces placed at the start and
    // pieces of a falling capsule are alike.
    Collector::StoreReference(&capsules->piecePrefab, piece);
    Collector::StoreReference(&capsules->grid, gridObject->GetComponent<TE::GridLayout>());
    if (!AddBottle(builder, writer, assetFile, made, error))
        return false;
    TE::GameObject* backgroundObject = builder.AddGameObject("Background", Vector3f(0, 0, 0));
    auto* background = builder.AddScript<Game::BoardBackground>(backgroundObject);
    // The background is its own parent for the tiles, which keeps them together under one object.
    Collector::StoreReference(&background->parent, backgroundObject->GetTransform());
    Collector::StoreReference(&background->tilePrefab, tilePrefab);
    TE::GameObject* gameObject = builder.AddGameObject("Game", Vector3f(0, 0, 0));
    auto* game = builder.AddScript<Game::BottleGame>(gameObject);
    builder.AddScript<Game::MatchQuitGuard>(gameObject);
    Collector::StoreReference(&game->capsules, capsules);
    // Taken from the capsule controller rather than looked up again, so the game and the capsules
    // work on the same grid.
    Collector::StoreReference(&game->grid, capsules->grid);
    Collector::StoreReference(&game->background, background);
    // These are the dimensions the static_assert at the top compares with the art, so the rules
    // and the painted bottle have the same size.
    game->boardSize = TE::Vector2Int{kColumns, kRows};
    game->neckHeight = kNeckHeight;
    game->neckWidth = kNeckWidth;
    auto* fps = builder.AddScript<Game::FpsCounter>(builder.AddGameObject("FpsCounter", Vector3f(0, 0, 0)));
    // The counter is part of the scene but written disabled, so it does nothing until something
    // enables it.
    fps->SetEnabled(false);
    // Comes last because the UI is handed the camera and the capsule input, both of which have to
    // exist by then. Its result is the result of the whole build.
    return WriteUi(builder, writer, assetFile, made, kitCamera->GetComponent<TE::Camera>(), capsuleInput, error);
}

// Adds the game's buttons as input axes, with keyboard and pad bindings under one name, so scripts
// ask for the name and need not know the device.
void AddInputAxes(InputManager& input)
{
    // Runs before the table is read, since StringToKey below turns key names into codes.
    BuildKeyNameTables();
    struct Button
    {
        // A null secondKey means the button has a single key, which leaves the alternative slot of
        // its axis free for the pad.
        const char* name;
        const char* key;
        const char* secondKey;
        int padButton;
    };
    const Button buttons[] = {
        {GameNames::kButtonLeft, "left", nullptr, 14},
        {GameNames::kButtonRight, "right", nullptr, 15},
        {GameNames::kButtonDown, "down", nullptr, 13},
        {GameNames::kButtonRotateCounterClockwise, "z", nullptr, 0},
        {GameNames::kButtonRotateClockwise, "x", "up", 1},
        {GameNames::kButtonQuit, "escape", nullptr, 9},
    };
    for (const Button& button : buttons)
    {
        InputAxis axis;
        axis.SetName(button.name);
        axis.descriptiveName = button.name;
        axis.positiveButton = StringToKey(button.key);
        // An axis has room for two positive buttons. With one key, the pad button takes the second
        // place; with two keys the axis is full and the pad has to go elsewhere.
        axis.altPositiveButton = button.secondKey != nullptr ? StringToKey(button.secondKey) : JoystickButtonToKey(0, button.padButton);
        // Gravity and sensitivity are speeds in units per second. At 1000 the value goes between 0
        // and 1 in a thousandth of a second, so the axis acts like a switch without any easing.
        axis.gravity = 1000.0f;
        axis.sensitivity = 1000.0f;
        axis.dead = 0.001f;
        input.AddAxis(axis);
        // The pad's button as a second axis of the name where the second key is a key.
        if (button.secondKey != nullptr)
        {
            // Clockwise rotation, for example, gets one axis with x and up and a second one with
            // pad button 1. The first key is cleared on the second axis so that it is not bound
            // twice under the same name.
            axis.altPositiveButton = JoystickButtonToKey(0, button.padButton);
            axis.positiveButton = 0;
            input.AddAxis(axis);
        }
    }
}

// Gives BoardStandalone an order of -100; lower orders run earlier, so it comes ahead of scripts
// left at the default of 0. Only scripts the builder already holds are visited, so this belongs
// after Write. The match is by class name, and renaming the class without changing the text here
// would silently lose the ordering.
void OrderScripts(KitSceneBuilder& builder)
{
    for (MonoScript* script : builder.GetScripts())
        if (script->GetScriptClassName() == "BoardStandalone")
            script->SetExecutionOrder(-100);
}
} // namespace GameBoard
