#pragma once
// SpeedTreeWindManager: the process's tree wind states (those of tree renderers, and local winds
// with a position of their own from the "SpeedTreeLocalWind" pool). Its update, installed as
// the tree wind hook, feeds every state whose update was requested the scene's wind (the wind
// interface's global wind, plus its wind at the position for local winds; none without the
// interface) and advances it; the others only move their clock. Made and freed by its run-time
// static. Main thread.

#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MemoryPool;

class SpeedTreeWindManager
{
public:
    struct LocalWind
    {
        SpeedTreeWind wind;
        Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
        bool updateRequested = false;
    };

    SpeedTreeWindManager();
    ~SpeedTreeWindManager();
    SpeedTreeWindManager(const SpeedTreeWindManager&) = delete;
    SpeedTreeWindManager& operator=(const SpeedTreeWindManager&) = delete;

    // Null before the run-time statics run and after their clean-up.
    static SpeedTreeWindManager* Get();
    static MemoryPool* GetLocalWindPool();

    // The caller keeps the state; it is removed before it goes.
    void AddTreeWind(SpeedTreeWind& wind);
    void RemoveTreeWind(SpeedTreeWind& wind);
    // The state is advanced by the next update (a renderer asks for the trees it draws).
    void RequestUpdate(SpeedTreeWind& wind);
    LocalWind* CreateLocalWind(const Vector3f& position);
    void DestroyLocalWind(LocalWind* wind);

    // The hook: seconds of the frame's time.
    void Update(float time);

    const Vector3f& GetCachedGlobalWind() const { return m_CachedGlobalWind; }
    size_t GetTreeWindCount() const { return m_TreeWinds.size(); }

    // The hashes of the full and the reduced wind property sheets, taken at start-up.
    static uint32_t GetFullSheetHash();
    static uint32_t GetReducedSheetHash();
    // The interned ids of the sixteen wind vectors, in block order, and of "_WindEnabled".
    static const FastPropertyName* GetWindVectorIds();
    static const FastPropertyName& GetWindEnabledId();

private:
    struct TreeWindEntry
    {
        SpeedTreeWind* wind;
        bool updateRequested;
    };
    void Feed(SpeedTreeWind& wind, const Vector3f& wind3, float time);

    dynamic_array<TreeWindEntry> m_TreeWinds;
    dynamic_array<LocalWind*> m_LocalWinds;
    Vector3f m_CachedGlobalWind = Vector3f(0.0f, 0.0f, 0.0f);
    float m_CachedWindTime = -1.0f;
    float m_CurrentTime = 0.0f;
};

// The renderer's per-frame call of the manager's update (the frame time); null while the manager
// does not exist.
using TreeWindUpdateHook = void (*)(float time);
TreeWindUpdateHook GetTreeWindUpdateHook();
