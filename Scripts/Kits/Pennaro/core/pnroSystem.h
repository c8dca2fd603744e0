#pragma once
// pnroSystem: the kit's one settings asset, loaded from the resources on first use and then kept
// for the process: the asset platforms (variants of the kit's textures and fonts by pixel
// density), the platform in use, and the index from asset names to load keys. Each loadable
// asset is one pnroResourceHolder at kHolderPathPrefix + its key. Main thread only; the
// class-wide state is not guarded.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Class;
class Image;
class String;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;

// One asset platform: its name and pixel scale.
class pnroPlatformEntry : public Tarnix::Object
{
    TARNIX_CLASS(pnroPlatformEntry, Tarnix::Object)
public:
    void Ctor();
    // The defaults first, then the name and scale.
    void CtorWith(Tarnix::String* name, float scale);
    static pnroPlatformEntry* New(Tarnix::String* name, float scale);

    Tarnix::String* platformName;
    float platformScale;
};

// One row of the resource index: an asset's name and its load key (sourceRef is stored, unread).
class pnroResourceIndexEntry : public Tarnix::Object
{
    TARNIX_CLASS(pnroResourceIndexEntry, Tarnix::Object)
public:
    void Ctor();

    Tarnix::String* sourceRef;
    Tarnix::String* assetName;
    Tarnix::String* loadKey;
};

// The asset a load key stands for.
class pnroResourceHolder : public TE::ScriptableObject
{
    TARNIX_CLASS(pnroResourceHolder, TE::ScriptableObject)
public:
    TE::Object* heldAsset;
};

class pnroSystem : public TE::ScriptableObject
{
    TARNIX_CLASS(pnroSystem, TE::ScriptableObject)
public:
    // Three platforms of scales 1, 2 and 4; an empty index.
    void Ctor();
    static void Cctor();

    // The settings asset: loaded from kSettingsResourcePath, else a fresh one, marked to survive
    // scene loads when it is first found or made. Never null.
    static pnroSystem* get_inst();
    // The loaded asset, or null; loads it when none is held, never creates or marks it.
    static pnroSystem* GetInstanceIfLoaded();
    static Tarnix::String* CurrentPlatform();
    // Later loads of platform variants pick the new name; assets resolved before keep theirs.
    static void SetCurrentPlatform(Tarnix::String* name);
    // The first platform of that name (ordinal) in the loaded asset; null without asset or match.
    static pnroPlatformEntry* FindPlatform(Tarnix::String* name);

    // The asset held under kHolderPathPrefix + key, when it is of the class; else null.
    TE::Object* LoadAssetByKey(Tarnix::String* key, Tarnix::Class* klass);
    // The first index row whose assetName equals name (ordinal), loaded by its key; else null.
    TE::Object* LoadAssetByName(Tarnix::String* name, Tarnix::Class* klass);
    static TE::Object* LoadByKey(Tarnix::String* key, Tarnix::Class* klass) { return get_inst()->LoadAssetByKey(key, klass); }
    static TE::Object* LoadByName(Tarnix::String* name, Tarnix::Class* klass) { return get_inst()->LoadAssetByName(name, klass); }

    template<class T>
    static T* LoadByKey(Tarnix::String* key) { return static_cast<T*>(LoadByKey(key, T::StaticClass())); }
    template<class T>
    static T* LoadByName(Tarnix::String* name) { return static_cast<T*>(LoadByName(name, T::StaticClass())); }
    template<class T>
    T* LoadAssetByKey(Tarnix::String* key) { return static_cast<T*>(LoadAssetByKey(key, T::StaticClass())); }
    template<class T>
    T* LoadAssetByName(Tarnix::String* name) { return static_cast<T*>(LoadAssetByName(name, T::StaticClass())); }

    Tarnix::ArrayOf<pnroPlatformEntry*>* platforms;
    Tarnix::ArrayOf<pnroResourceIndexEntry*>* resourceIndex;

    static inline pnroSystem* instance = nullptr;
    static inline Tarnix::String* currentPlatform = nullptr;
};

void RegisterSystem(Tarnix::Image* game);
} // namespace Pennaro
