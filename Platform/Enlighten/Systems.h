#pragma once
// Systems, their solution spaces, and probe sets. A system is one unit of precomputed data (an
// input workspace and its visibility data); the update manager owns it once added and destroys
// it after its removal. The pass writes on the kit's threads; the queries marked "any thread"
// are atomic, everything else belongs to the manager's worker (through commands).

#include "Platform/Enlighten/GeoCore.h"

#include <atomic>

namespace Enlighten
{
    struct InputWorkspace;
    struct RadSystemCore;
    struct RadProbeSetCore;
    struct TexelWeights;
    struct FormFactorPair;
    struct AlbedoBuffer;
    struct EmissiveBuffer;
    class IGpuTexture;

    // What a system's solved output is written to: the encoded texels of both outputs, kept
    // until committed to the GPU textures.
    class SolutionSpace
    {
    public:
        static SolutionSpace* Create(const RadSystemCore* core, IGpuTexture* irradiance, IGpuTexture* directionality, int32_t irradianceFormat);
        void Release();

        // Any thread.
        bool HasNewResult() const { return m_NewResult.load(std::memory_order_acquire); }
        // The output (directional: the directionality) has been written to its texture at least once.
        bool IsOutputValid(bool directional) const { return m_OutputValid[directional ? 1 : 0].load(std::memory_order_acquire); }
        // Writes the latest result through the textures' updaters; the kit's threads.
        void Commit();

        int32_t GetWidth() const { return m_Width; }
        int32_t GetHeight() const { return m_Height; }
        int32_t GetIrradianceFormat() const { return m_IrradianceFormat; }
        const TexelWeights* GetTexelWeights() const { return m_Weights; }
        uint32_t* GetResult(int output) { return m_Result[output]; }
        void PublishResult() { m_NewResult.store(true, std::memory_order_release); }

    private:
        SolutionSpace() = default;
        ~SolutionSpace();
        template<typename T, typename... Args> friend T* Geo::New(const char*, int, const char*, Args&&...);
        template<typename T> friend void Geo::Delete(T*, const char*, int, const char*);

        const TexelWeights* m_Weights = nullptr;   // the core's, which outlives the space
        IGpuTexture* m_Textures[2] = {};
        uint32_t* m_Result[2] = {};
        int32_t m_Width = 0;
        int32_t m_Height = 0;
        int32_t m_IrradianceFormat = 0;
        std::atomic<bool> m_NewResult {false};
        std::atomic<bool> m_OutputValid[2] {{false}, {false}};
    };

    // Parameter of the set-albedo-data operation: the new albedo and emissive buffers.
    struct SystemAlbedoData
    {
        const void* m_AlbedoTexture;
        const void* m_EmissiveTexture;
        const AlbedoBuffer* m_AlbedoBuffer;
        const EmissiveBuffer* m_EmissiveBuffer;
        const void* m_TransparencyBuffer;
        bool m_Apply;
    };

    enum SystemChangeFlags : uint32_t { kAlbedoChanged = 1 };

    class BaseSystem
    {
    public:
        virtual void Release();
        virtual ~BaseSystem();

        const Geo::GeoGuid& GetGuid() const { return m_Guid; }
        // Any thread. -1: update without limit; n > 0: n more updates; 0: none.
        int32_t GetRemainingUpdateCount() const { return m_RemainingUpdates.load(std::memory_order_acquire); }
        void SetRemainingUpdateCount(int32_t count) { m_RemainingUpdates.store(count, std::memory_order_release); }
        uint32_t GetChangeFlags() const { return m_ChangeFlags.load(std::memory_order_acquire); }
        // Copies the buffers' colours (their point counts must match the system's); sets bit 0.
        void SetAlbedoData(SystemAlbedoData data);
        void MarkForUpdate() { m_NeedsSolve = true; }
        // The environment that lights the system (the host's single environment); worker only.
        void SetEnvironmentGuid(Geo::GeoGuid guid) { m_EnvironmentGuid = guid; }
        const Geo::GeoGuid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }

    protected:
        BaseSystem() = default;
        Geo::GeoGuid m_Guid;
        Geo::GeoGuid m_EnvironmentGuid;
        std::atomic<int32_t> m_RemainingUpdates {-1};
        std::atomic<uint32_t> m_ChangeFlags {0};
        bool m_NeedsSolve = true;
        float* m_Albedo = nullptr;     // 3 floats a point
        float* m_Emission = nullptr;   // 3 floats a point
        int32_t m_PointCount = 0;
    };

    class CpuSystem : public BaseSystem
    {
    public:
        explicit CpuSystem(int32_t flags);
        ~CpuSystem() override;

        // Takes the point data; false (and the system unusable) when the workspace or the
        // visibility data are malformed or disagree. Neither is owned; both outlive the system.
        bool Initialise(const InputWorkspace* workspace, const void* visibilityData);

        // Takes ownership; false (space not taken) when its texel weights name points the
        // system lacks. The first space is the one the outputs go to.
        bool SetSolutionSpace(SolutionSpace* space);
        SolutionSpace* GetSolutionSpace(int index) const { return index < m_SolutionSpaceCount ? m_SolutionSpaces[index] : nullptr; }
        int32_t GetSolutionSpaceCount() const { return m_SolutionSpaceCount; }
        int32_t GetCurrentSolutionSpaceIndex() const { return 0; }
        void ReleaseSolutionSpaces();

        // Any thread: whether a pass has computed the points' direct lighting yet.
        bool IsInputLightingValid() const { return m_InputLightingValid.load(std::memory_order_acquire); }
        // The points' direct lighting (4 floats a point); worker only.
        const float* GetInputLighting() const { return m_Direct; }
        // The points' current bounce B (3 floats a point); worker only.
        const float* GetBounce() const { return m_Bounce[m_Current]; }
        int32_t GetPointCount() const { return m_PointCount; }

        // After a pass solved the system: commits the first solution space's new result.
        // The engine's systems add their own bookkeeping. Runs on the kit's threads.
        virtual void CommitOutput();

    private:
        friend class CpuUpdateManager;
        static constexpr int kMaxSolutionSpaces = 4;

        const uint8_t* m_Points = nullptr;          // InputPoint records
        const uint32_t* m_PairOffsets = nullptr;
        const FormFactorPair* m_Pairs = nullptr;
        uint32_t m_DirectionCount = 0;              // of the stored visibility, 0: none
        const float* m_Distances = nullptr;         // m_DirectionCount a point
        float* m_DirectionTable = nullptr;          // 3 a direction
        float* m_SkyVisibility = nullptr;           // 1 a point: the open share of its sky
        float* m_Direct = nullptr;                  // 4 a point: direct light D, alpha 1
        float* m_Environment = nullptr;             // 3 a point: E
        float* m_Bounce[2] = {};                    // 3 a point: B, double-buffered
        float* m_Incoming = nullptr;                // 3 a point: unit direction of the bounce
        int m_Current = 0;
        SolutionSpace* m_SolutionSpaces[kMaxSolutionSpaces] = {};
        int32_t m_SolutionSpaceCount = 0;
        std::atomic<bool> m_InputLightingValid {false};
    };

    class BaseProbeSet
    {
    public:
        static BaseProbeSet* Create(const RadProbeSetCore* core, const float* positions, float* output);
        virtual void Release();
        virtual ~BaseProbeSet();

        const Geo::GeoGuid& GetGuid() const { return m_Guid; }
        int32_t GetProbeCount() const { return m_ProbeCount; }
        const float* GetPositions() const { return m_Positions; }
        int32_t GetRemainingUpdateCount() const { return m_RemainingUpdates.load(std::memory_order_acquire); }
        void SetRemainingUpdateCount(int32_t count) { m_RemainingUpdates.store(count, std::memory_order_release); }
        // Any thread: passes that wrote the output.
        int32_t GetUpdateCount() const { return m_UpdateCount.load(std::memory_order_acquire); }
        void MarkForUpdate() { m_NeedsSolve = true; }
        // The environment that lights the probes; worker only.
        void SetEnvironmentGuid(Geo::GeoGuid guid) { m_EnvironmentGuid = guid; }
        const Geo::GeoGuid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }

    private:
        friend class CpuUpdateManager;
        BaseProbeSet() = default;
        template<typename T, typename... Args> friend T* Geo::New(const char*, int, const char*, Args&&...);

        Geo::GeoGuid m_Guid;
        Geo::GeoGuid m_EnvironmentGuid;
        const uint32_t* m_EntryOffsets = nullptr;
        const uint8_t* m_Entries = nullptr;          // ProbeEntry records
        const Geo::GeoGuid* m_Systems = nullptr;
        uint32_t m_SystemCount = 0;
        int32_t m_ProbeCount = 0;
        const float* m_Positions = nullptr;
        float* m_Output = nullptr;                   // 27 floats a probe, the caller's
        std::atomic<int32_t> m_RemainingUpdates {-1};
        std::atomic<int32_t> m_UpdateCount {0};
        bool m_NeedsSolve = true;
    };
}
