#include "Modules/Tilemap/TilemapScripting.h"

#include "Modules/Tilemap/Public/Tilemap.h"
#include "Modules/Tilemap/Public/TilemapMarshalling.h"
#include "Modules/Tilemap/TilemapScriptingClasses.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"

#include <cstddef>

namespace
{
    // The script records as the asset's methods see them: value types, passed by address. They
    // live on this thread's stack, where the collector sees the references they hold.
    struct ScriptingTileData
    {
        ScriptingObjectPtr sprite;
        ColorRGBAf color;
        Matrix4x4f transform;
        ScriptingObjectPtr gameObject;
        int32_t flags;
        int32_t colliderType;
    };
    static_assert(sizeof(ScriptingTileData) == 104 && offsetof(ScriptingTileData, transform) == 24 &&
                  offsetof(ScriptingTileData, gameObject) == 88 && offsetof(ScriptingTileData, colliderType) == 100);

    struct ScriptingTileAnimationData
    {
        ScriptingArrayPtr animatedSprites;
        float animationSpeed;
        float animationTimeOffset;
    };
    static_assert(sizeof(ScriptingTileAnimationData) == 16);

    // ITilemap's first field, after the 16-byte object header: the tile map it serves.
    ScriptingObjectPtr& ITilemapTarget(ScriptingObjectPtr instance)
    {
        return *reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(instance) + 16);
    }

    ScriptingGCHandle s_ITilemap;

    // The asset's script object, or null: the instance ID must name a MonoBehaviour (a script
    // asset) whose script object exists.
    ScriptingObjectPtr AssetScriptObject(int32_t assetID)
    {
        MonoBehaviour* asset = PPtr<MonoBehaviour>(assetID).Get();
        return asset != nullptr ? asset->GetLiveInstance() : nullptr;
    }

    // The method of that name declared by the object's class or a base class below TileBase.
    ScriptingMethodPtr FindOverride(ScriptingObjectPtr object, const char* name)
    {
        ScriptingClassPtr tileBase = TilemapScriptingClasses::GetClass(TilemapScriptingClasses::kTileBase);
        for (ScriptingClassPtr klass = Scripting::GetObjectClass(object); klass != nullptr && klass != tileBase; klass = Scripting::GetParentClass(klass))
            if (ScriptingMethodPtr method = Scripting::FindMethodFiltered(klass, name, -1, Scripting::kDontSearchBaseClasses))
                return method;
        return nullptr;
    }

    // The asset's script object and the method a callback calls on it; no method: no call.
    struct AssetMethod
    {
        ScriptingObjectPtr asset;
        ScriptingMethodPtr method;
    };
    enum MethodLookup
    {
        kAnyClass,     // the object's class and all its bases, TileBase's own method included
        kOverrideOnly, // only below TileBase
    };
    AssetMethod FindAssetMethod(int32_t assetID, const char* name, MethodLookup lookup)
    {
        AssetMethod found = { AssetScriptObject(assetID), nullptr };
        if (found.asset != nullptr)
            found.method = lookup == kAnyClass ? Scripting::FindMethod(Scripting::GetObjectClass(found.asset), name, -1) : FindOverride(found.asset, name);
        return found;
    }

    // Callbacks running now (nested ones are reached from an outer one's script).
    int s_CallDepth = 0;

    // The ITilemap instance pointed at one tile map for one callback. A nested callback (of this
    // or another map) points it back at what the outer one served when it returns; an outermost
    // one leaves it at its map.
    class ITilemapScope
    {
    public:
        explicit ITilemapScope(Tilemap& tilemap) : m_Nested(s_CallDepth > 0)
        {
            ++s_CallDepth;
            ScriptingObjectPtr cached = s_ITilemap.GetTarget();
            m_Previous = cached != nullptr ? ITilemapTarget(cached) : nullptr;
            m_Instance = TilemapScripting::GetITilemap(tilemap);
        }
        ~ITilemapScope()
        {
            --s_CallDepth;
            // The cache may have been emptied meanwhile; the instance this call used is restored.
            if (m_Nested && m_Instance != nullptr)
                ScriptingReferenceWrapper::Assign(&ITilemapTarget(m_Instance), m_Previous);
        }
        ITilemapScope(const ITilemapScope&) = delete;
        ITilemapScope& operator=(const ITilemapScope&) = delete;

        ScriptingObjectPtr Get() const { return m_Instance; }

    private:
        // On the stack: the collector sees both.
        ScriptingObjectPtr m_Instance;
        ScriptingObjectPtr m_Previous;
        bool m_Nested;
    };

    // One call of the asset's method with (position, ITilemap, [third]); false after a script
    // exception, which is logged with the asset as context under the callback's text.
    class AssetCall
    {
    public:
        AssetCall(const AssetMethod& target, int32_t assetID, const Vector3Int& position, Tilemap& tilemap)
            : m_Position(position), m_ITilemap(tilemap), m_Invocation(target.asset, target.method), m_AssetID(assetID)
        {
            m_Invocation.logException = false;
            m_Invocation.AddStruct(&m_Position);
            m_Invocation.AddObject(m_ITilemap.Get());
        }
        ScriptCallArguments& Arguments() { return m_Invocation; }

        // The result object (null for void methods and after an exception) through result.
        bool Run(const char* errorText, ScriptingObjectPtr* result = nullptr)
        {
            ScriptingExceptionPtr exception = nullptr;
            // Checked against the method's parameters: it was found by name only, and one of
            // another shape must raise, not read arguments it was never given.
            ScriptingObjectPtr returned = m_Invocation.Invoke(&exception, true);
            if (exception != nullptr)
            {
                Scripting::LogException(exception, m_AssetID, errorText, true);
                return false;
            }
            if (result != nullptr)
                *result = returned;
            return true;
        }

    private:
        Vector3Int m_Position; // the copy the method receives by reference
        ITilemapScope m_ITilemap;
        ScriptingInvocation m_Invocation;
        int32_t m_AssetID;
    };

    int32_t InstanceIDOf(ScriptingObjectPtr wrapper)
    {
        return Scripting::GetInstanceIDFromScriptWrapper(wrapper);
    }
}

TilemapScripting& TilemapScripting::Get()
{
    static TilemapScripting s_Scripting;
    return s_Scripting;
}

ScriptingObjectPtr TilemapScripting::GetITilemap(Tilemap& tilemap)
{
    const int32_t tilemapID = tilemap.GetInstanceID();
    ScriptingObjectPtr instance = s_ITilemap.GetTarget();
    if (instance == nullptr)
    {
        ScriptingClassPtr iTilemap = TilemapScriptingClasses::GetClass(TilemapScriptingClasses::kITilemap);
        ScriptingMethodPtr createInstance = TilemapScriptingClasses::GetMethod(TilemapScriptingClasses::kITilemapCreateInstance);
        if (iTilemap == nullptr || createInstance == nullptr)
            return nullptr;
        ScriptingInvocation invocation(createInstance);
        instance = invocation.Invoke();
        // Its first field is written below: only an ITilemap will do.
        if (instance == nullptr || !Scripting::HasParentClass(Scripting::GetObjectClass(instance), iTilemap))
            return nullptr;
        // CreateInstance may have reached a tile map that cached one already: keep the first.
        if (ScriptingObjectPtr cached = s_ITilemap.GetTarget())
            instance = cached;
        else
            s_ITilemap.AcquireStrong(instance);
    }
    // CreateInstance is script code: it may have destroyed the tile map, which then serves as none.
    ScriptingObjectPtr target = Object::StillExists(tilemapID, &tilemap) ? Scripting::ScriptingWrapperFor(&tilemap) : nullptr;
    ScriptingReferenceWrapper::Assign(&ITilemapTarget(instance), target);
    return instance;
}

void TilemapScripting::ClearITilemapCache()
{
    s_ITilemap.ReleaseAndClear();
}

bool TilemapScripting::RefreshTile(const Vector3Int& position, int32_t assetID, Tilemap& tilemap)
{
    const AssetMethod found = FindAssetMethod(assetID, "RefreshTile", kAnyClass);
    if (found.method == nullptr)
        return false;
    AssetCall call(found, assetID, position, tilemap);
    // The old and the new asset's calls share this text.
    return call.Run("Error running RefreshTile for previous Tile\n");
}

bool TilemapScripting::GetTileData(const Vector3Int& position, int32_t assetID, Tilemap& tilemap, TileData& data)
{
    const AssetMethod found = FindAssetMethod(assetID, "GetTileData", kOverrideOnly);
    if (found.method == nullptr)
        return false;
    ScriptingTileData record = {};
    record.color = data.color;
    record.transform = data.transform;
    record.flags = data.flags;
    record.colliderType = data.colliderType;
    AssetCall call(found, assetID, position, tilemap);
    call.Arguments().AddStruct(&record);
    if (!call.Run("Error running GetTileData for new Tile\n"))
        return false;
    data.sprite = PPtr<Sprite>(InstanceIDOf(record.sprite));
    data.color = record.color;
    data.transform = record.transform;
    data.gameObject = PPtr<GameObject>(InstanceIDOf(record.gameObject));
    data.flags = record.flags;
    data.colliderType = record.colliderType;
    return true;
}

bool TilemapScripting::GetTileAnimationData(const Vector3Int& position, int32_t assetID, Tilemap& tilemap, TileAnimationData& animation)
{
    const AssetMethod found = FindAssetMethod(assetID, "GetTileAnimationData", kOverrideOnly);
    if (found.method == nullptr)
        return false;
    ScriptingTileAnimationData record = {};
    record.animationSpeed = animation.m_AnimationSpeed;
    record.animationTimeOffset = animation.m_AnimationTimeOffset;
    AssetCall call(found, assetID, position, tilemap);
    call.Arguments().AddStruct(&record);
    ScriptingObjectPtr result = nullptr;
    if (!call.Run("Error running GetTileAnimationData for new Tile\n", &result))
        return false;
    if (result == nullptr || *static_cast<const uint8_t*>(Scripting::Unbox(result)) == 0)
        return false;
    const int count = Scripting::GetArrayLength(record.animatedSprites);
    animation.m_AnimatedSprites.clear();
    animation.m_AnimatedSprites.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        ScriptingObjectPtr sprite = *static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(record.animatedSprites, i, sizeof(ScriptingObjectPtr)));
        animation.m_AnimatedSprites.push_back(PPtr<Sprite>(InstanceIDOf(sprite)));
    }
    animation.m_AnimationSpeed = record.animationSpeed;
    animation.m_AnimationTimeOffset = record.animationTimeOffset;
    return true;
}

bool TilemapScripting::StartUp(const Vector3Int& position, int32_t assetID, Tilemap& tilemap, GameObject* tileObject)
{
    const AssetMethod found = FindAssetMethod(assetID, "StartUp", kOverrideOnly);
    if (found.method == nullptr)
        return false;
    // Wrapped before the ITilemap is made: its CreateInstance may destroy the object.
    ScriptingObjectPtr objectWrapper = Scripting::ScriptingWrapperFor(tileObject);
    AssetCall call(found, assetID, position, tilemap);
    call.Arguments().AddObject(objectWrapper);
    // The method's own answer is not read.
    return call.Run("Error running StartUp for Tile.\n");
}
