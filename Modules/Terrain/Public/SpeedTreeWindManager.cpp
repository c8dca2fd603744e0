/*
 * Keeps a list of callers' wind states and one of pooled local winds, and once per frame time
 * turns the wind interface's vectors into a direction and a strength for each state that was asked
 * for. A request only sets a flag; Update consumes it, passes the state through Feed and clears
 * the flag, so a request lasts for one update. The start-up functions create the pool, then the
 * manager, then the sheet hashes. The static accessors hand out these results and the property ids
 * interned earlier, during static construction.
 */
#include "Modules/Terrain/Public/SpeedTreeWindManager.h"

#include "Modules/Terrain/Public/SplatUtilities.h"
#include "Modules/Terrain/Public/TerrainIndexGenerator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/IWind.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>

namespace
{
// A wind shorter than this keeps the state's direction and calms it.
constexpr float kCalmWind = 1e-6f;
constexpr int kLocalWindsPerBubble = 20;

// The names the wind and the grass shaders read, interned at start-up.
struct InternedNames
{
    FastPropertyName mainTex, cutoff, maxDistanceSqr, cameraPosition, waveAndDistance, wavingTint, cameraRight, cameraUp;
    // Indexed by SpeedTreeWindVector, in step with kSpeedTreeWindPropertyNames, so
    // wind[kWindBranch] is the id of that vector's property.
    FastPropertyName wind[kWindVectorCount];
    FastPropertyName windEnabled;

    InternedNames()
    {
        mainTex.Init("_MainTex");
        cutoff.Init("_Cutoff");
        maxDistanceSqr.Init("_maxDistanceSqr");
        cameraPosition.Init("_CameraPosition");
        waveAndDistance.Init("_WaveAndDistance");
        wavingTint.Init("_WavingTint");
        cameraRight.Init("_CameraRight");
        cameraUp.Init("_CameraUp");
        for (int v = 0; v < kWindVectorCount; ++v)
            wind[v].Init(kSpeedTreeWindPropertyNames[v]);
        windEnabled.Init("_WindEnabled");
    }
};
InternedNames s_Names;

SpeedTreeWindManager* s_Manager = nullptr;
MemoryPool* s_LocalWindPool = nullptr;
uint32_t s_SheetHashes[2] = {};

// Checks the manager again because a caller may still hold the hook's address after the manager
// has been destroyed.
void UpdateHook(float time)
{
    if (s_Manager != nullptr)
        s_Manager->Update(time);
}

// The full sheet: "_WindEnabled" and the first fifteen vectors (zero); the reduced one the
// three a batch without branch motion reads.
void ComputeSheetHashes()
{
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    ShaderPropertySheet full(kMemTempAlloc);
    full.SetFloat(s_Names.windEnabled.index, 0, 0.0f);
    for (int v = 0; v < kWindAnimation; ++v)
        full.SetVector(s_Names.wind[v].index, zero, 0);
    ShaderPropertySheet reduced(kMemTempAlloc);
    reduced.SetFloat(s_Names.windEnabled.index, 0, 0.0f);
    for (int v : {kWindVector, kWindGlobal, kWindBranchAdherences})
        reduced.SetVector(s_Names.wind[v].index, zero, 0);
    s_SheetHashes[0] = full.ComputeHash();
    s_SheetHashes[1] = reduced.ComputeHash();
}

void CreateTreeWindManager(void*)
{
    s_LocalWindPool = TRELM_NEW(MemoryPool, kMemTerrain)(kMemTerrain, false, "SpeedTreeLocalWind", int(sizeof(SpeedTreeWindManager::LocalWind)),
                                                          kLocalWindsPerBubble * int(sizeof(SpeedTreeWindManager::LocalWind)));
    s_Manager = TRELM_NEW(SpeedTreeWindManager, kMemTerrain)();
    // Relies on the ids that s_Names interned when it was constructed.
    ComputeSheetHashes();
}

void DestroyTreeWindManager(void*)
{
    // The manager goes first: its destructor gives the remaining local winds back to the pool,
    // which must still exist.
    TRELM_DELETE(s_Manager, kMemTerrain);
    s_Manager = nullptr;
    TRELM_DELETE(s_LocalWindPool, kMemTerrain);
    s_LocalWindPool = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_ManagerNode(&CreateTreeWindManager, &DestroyTreeWindManager, 1);
// The module's other start-up records, linked from here with the manager.
RegisterRuntimeInitializeAndCleanup s_SplatUtilitiesNode(&CreateSplatUtilities, &DestroySplatUtilities, 1);
RegisterRuntimeInitializeAndCleanup s_IndexCacheNode(&CreateTerrainIndexCache, &DestroyTerrainIndexCache, 0);

// The directional zones' wind, which reaches everywhere.
Vector3f GlobalWind()
{
    const IWind* wind = GetIWind();
    return wind != nullptr ? wind->ComputeWindVector(AABB(), kWindZoneDirectional) : Vector3f(0.0f, 0.0f, 0.0f);
}

// The spherical zones' wind that reaches the position.
Vector3f WindAt(const Vector3f& position)
{
    // A box without extent asks for the wind at a single point.
    const IWind* wind = GetIWind();
    return wind != nullptr ? wind->ComputeWindVector(AABB(position, Vector3f(0.0f, 0.0f, 0.0f)), kWindZoneSpherical) : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

TreeWindUpdateHook GetTreeWindUpdateHook()
{
    return s_Manager != nullptr ? &UpdateHook : nullptr;
}

SpeedTreeWindManager* SpeedTreeWindManager::Get()
{
    return s_Manager;
}

MemoryPool* SpeedTreeWindManager::GetLocalWindPool()
{
    return s_LocalWindPool;
}

// Zero until start-up has computed it; unlike the manager and pool pointers, the hashes are not
// reset at clean-up.
uint32_t SpeedTreeWindManager::GetFullSheetHash()
{
    return s_SheetHashes[0];
}

uint32_t SpeedTreeWindManager::GetReducedSheetHash()
{
    return s_SheetHashes[1];
}

const FastPropertyName* SpeedTreeWindManager::GetWindVectorIds()
{
    return s_Names.wind;
}

const FastPropertyName& SpeedTreeWindManager::GetWindEnabledId()
{
    return s_Names.windEnabled;
}

SpeedTreeWindManager::SpeedTreeWindManager() : m_TreeWinds(kMemTerrain), m_LocalWinds(kMemTerrain)
{
}

SpeedTreeWindManager::~SpeedTreeWindManager()
{
    // Local winds were built in pool memory, so each needs an explicit destructor call before its
    // block is returned. The tree winds belong to their callers and are left alone.
    for (LocalWind* wind : m_LocalWinds)
    {
        wind->~LocalWind();
        s_LocalWindPool->Deallocate(wind);
    }
}

void SpeedTreeWindManager::AddTreeWind(SpeedTreeWind& wind)
{
    // Only the address is stored, without a search for duplicates: a state added twice takes two
    // removals.
    m_TreeWinds.push_back(TreeWindEntry{&wind, false});
}

void SpeedTreeWindManager::RemoveTreeWind(SpeedTreeWind& wind)
{
    auto found = std::find_if(m_TreeWinds.begin(), m_TreeWinds.end(), [&](const TreeWindEntry& e) { return e.wind == &wind; });
    if (found != m_TreeWinds.end())
        m_TreeWinds.erase(found);
}

void SpeedTreeWindManager::RequestUpdate(SpeedTreeWind& wind)
{
    // A state that was never added matches no entry, and the request is dropped.
    for (TreeWindEntry& entry : m_TreeWinds)
        if (entry.wind == &wind)
            entry.updateRequested = true;
}

SpeedTreeWindManager::LocalWind* SpeedTreeWindManager::CreateLocalWind(const Vector3f& position)
{
    // The manager owns the object until DestroyLocalWind or its own destructor. It starts
    // unrequested, so the caller sets updateRequested before each update that should advance it.
    LocalWind* wind = new (s_LocalWindPool->Allocate()) LocalWind();
    wind->position = position;
    m_LocalWinds.push_back(wind);
    return wind;
}

void SpeedTreeWindManager::DestroyLocalWind(LocalWind* wind)
{
    // The pointer is only compared here, so null or one not in the list is ignored without being
    // dereferenced.
    auto found = std::find(m_LocalWinds.begin(), m_LocalWinds.end(), wind);
    if (found == m_LocalWinds.end())
        return;
    m_LocalWinds.erase(found);
    wind->~LocalWind();
    s_LocalWindPool->Deallocate(wind);
}

void SpeedTreeWindManager::Feed(SpeedTreeWind& wind, const Vector3f& w, float time)
{
    const float length = Magnitude(w);
    // Keeping the target direction means a calm starts no new turn, and the branch also avoids
    // dividing by a zero length. Otherwise the vector is split in two: (0, 0, 0.5) gives direction
    // (0, 0, 1) and strength 0.5.
    if (length <= kCalmWind)
        wind.SetDirectionAndStrength(wind.GetTargetDirection(), 0.0f);
    else
        wind.SetDirectionAndStrength(w / length, length);
    wind.Advance(true, time);
}

void SpeedTreeWindManager::Update(float time)
{
    // The global wind is queried once per distinct time; a repeated update with the same time
    // reuses it, even if the zones have changed since.
    if (m_CachedWindTime != time)
    {
        m_CachedGlobalWind = GlobalWind();
        m_CachedWindTime = time;
    }
    for (TreeWindEntry& entry : m_TreeWinds)
    {
        // Moving the clock of an unrequested state keeps its next advance short: hidden until 3 s
        // and requested at 3.5 s, it steps 0.5 s rather than the whole time it was hidden.
        if (entry.updateRequested)
            Feed(*entry.wind, m_CachedGlobalWind, time);
        else
            entry.wind->SetTime(time);
        entry.updateRequested = false;
    }
    for (LocalWind* local : m_LocalWinds)
    {
        // The two winds are summed as vectors before Feed splits them, so opposing winds can
        // cancel to a calm. The spherical query is not cached and runs for each requested local
        // wind.
        if (local->updateRequested)
            Feed(local->wind, m_CachedGlobalWind + WindAt(local->position), time);
        else
            local->wind.SetTime(time);
        local->updateRequested = false;
    }
    m_CurrentTime = time;
}
