#pragma once
// What the kit's tests share: systems built from plain point lists, a thread group over
// std::threads, GPU textures over test memory, and an allocator that records what it was asked.

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/GpuTexture.h"
#include "Platform/Enlighten/KitData.h"
#include "Platform/Enlighten/ThreadGroup.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace EnlightenTest
{
    struct Pair { uint32_t point; float formFactor; };

    // A system's precomputed data in kit memory; freed with the fixture.
    struct SystemData
    {
        Enlighten::InputWorkspace* workspace = nullptr;
        void* visibility = nullptr;
        Enlighten::RadSystemCore* core = nullptr;
        ~SystemData();
    };

    // pairs[i]: the form factors of point i. texels: the core's texel weights (width × height).
    // distances: directions a point (PointVisibility.h), none by default.
    void BuildSystem(SystemData& data, const Geo::GeoGuid& guid, const std::vector<Enlighten::InputPoint>& points,
                     const std::vector<std::vector<Pair>>& pairs, int32_t width, int32_t height, const std::vector<Enlighten::TexelWeights>& texels,
                     uint32_t directions = 0, const std::vector<float>& distances = {});
    std::vector<uint8_t> VisibilityBytes(const std::vector<std::vector<Pair>>& pairs, uint32_t directions = 0, const std::vector<float>& distances = {});

    // Runs each task on its own thread; before it does, onExecute (if set) runs on the caller.
    class TestThreadGroup : public Enlighten::IThreadGroup
    {
    public:
        explicit TestThreadGroup(int32_t threads) : m_Threads(threads) {}
        void Release() override {}
        void Start() override { ++starts; }
        void Stop() override { ++stops; }
        int32_t GetThreadCount() override { return m_Threads; }
        void Execute(Enlighten::Task* tasks) override;

        std::function<void(Enlighten::Task*)> onExecute;
        std::atomic<int> starts {0};
        std::atomic<int> stops {0};
        std::atomic<int> executes {0};

    private:
        int32_t m_Threads;
    };

    // An output texture over a buffer of the test's, accepting one texture code.
    class TestGpuTexture : public Enlighten::IGpuTexture, public Enlighten::IGpuTextureUpdater
    {
    public:
        TestGpuTexture(int32_t code, int32_t width, int32_t height) : texels(size_t(width) * height, 0xDEADBEEF), m_Code(code), m_Width(width) {}
        void Release() override {}
        IGpuTextureUpdater* GetTextureUpdater() override { return this; }
        void* GetDataPointer() override { return texels.data(); }
        int32_t GetRowPitch() override { return m_Width * 4; }
        int32_t GetSliceIndex() override { return 0; }
        bool IsCpuWritable() override { return true; }
        void BeginUpdate() override {}
        void EndUpdate() override { ++updates; }
        void Flush() override {}
        void Invalidate() override {}
        bool IsFormat(int32_t code) override { return code == m_Code; }

        std::vector<uint32_t> texels;
        int updates = 0;

    private:
        int32_t m_Code;
        int32_t m_Width;
    };

    // Records every allocation size and the kit's reports while installed.
    class RecordingAllocator : public Geo::AnsiAllocator
    {
    public:
        RecordingAllocator();
        ~RecordingAllocator() override;
        void* Allocate(size_t size, size_t alignment, const char* file, int line, const char* name) override;
        std::atomic<size_t> largest {0};
        std::mutex mutex;
        std::vector<std::string> reports;   // under mutex
    };
}
