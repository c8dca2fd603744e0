/*
 * Builds a system's three data blocks in kit memory from plain lists, runs tasks on real threads,
 * and records allocations and reports. BuildSystem allocates the blocks, with VisibilityBytes
 * laying out the visibility one, and SystemData's destructor frees them. RecordingAllocator sits
 * in the kit's global allocator and report slots for its whole lifetime, so it has to outlive any
 * thread still allocating or reporting.
 */
#include "Platform/Enlighten/EnlightenTestSupport.h"

#include <cstring>
#include <thread>

namespace EnlightenTest
{
    SystemData::~SystemData()
    {
        Enlighten::FreeInputWorkspace(workspace);
        Enlighten::FreeVisibilityData(visibility);
        Enlighten::FreeRadSystemCore(core);
    }

    // Lays out one flat block: header, points + 1 offsets, the pairs of all points back to back,
    // then the distances. Point i owns pairs offsets[i] up to offsets[i + 1], so lists of 2, 0 and
    // 1 pairs give offsets 0, 2, 2, 3.
    std::vector<uint8_t> VisibilityBytes(const std::vector<std::vector<Pair>>& pairs, uint32_t directions, const std::vector<float>& distances)
    {
        uint32_t pairCount = 0;
        for (const auto& list : pairs)
            pairCount += uint32_t(list.size());
        const uint32_t points = uint32_t(pairs.size());
        const size_t pairEnd = sizeof(Enlighten::VisibilityHeader) + (points + 1) * 4 + pairCount * sizeof(Enlighten::FormFactorPair);
        const size_t size = pairEnd + distances.size() * 4;
        std::vector<uint8_t> bytes(size);
        if (!distances.empty())
            memcpy(bytes.data() + pairEnd, distances.data(), distances.size() * 4);
        Enlighten::VisibilityHeader header = {uint32_t(size), points, pairCount, directions};
        memcpy(bytes.data(), &header, sizeof(header));
        uint32_t* offsets = reinterpret_cast<uint32_t*>(bytes.data() + sizeof(header));
        Enlighten::FormFactorPair* out = reinterpret_cast<Enlighten::FormFactorPair*>(offsets + points + 1);
        uint32_t k = 0;
        for (uint32_t i = 0; i < points; ++i)
        {
            offsets[i] = k;
            for (const Pair& p : pairs[i])
                out[k++] = Enlighten::FormFactorPair {p.point, p.formFactor};
        }
        // The closing offset equals pairCount and gives the last point an end like the others.
        offsets[points] = k;
        return bytes;
    }

    // Expects a fresh SystemData, because its pointers are overwritten without freeing what they
    // held. The core's point count comes from points and the visibility header's from pairs, so
    // both lists need the same length.
    void BuildSystem(SystemData& data, const Geo::GeoGuid& guid, const std::vector<Enlighten::InputPoint>& points,
                     const std::vector<std::vector<Pair>>& pairs, int32_t width, int32_t height, const std::vector<Enlighten::TexelWeights>& texels,
                     uint32_t directions, const std::vector<float>& distances)
    {
        data.workspace = static_cast<Enlighten::InputWorkspace*>(GEO_ALIGNED_MALLOC(sizeof(Enlighten::InputWorkspace), 8, "test workspace"));
        // Zeroing comes before the fields are set, as it would wipe them afterwards.
        memset(static_cast<void*>(data.workspace), 0, sizeof(*data.workspace));
        data.workspace->m_SystemId = guid;
        Enlighten::SetBlockData(data.workspace->m_Points, points.data(), int32_t(points.size() * sizeof(Enlighten::InputPoint)));

        const std::vector<uint8_t> visibility = VisibilityBytes(pairs, directions, distances);
        // The vector dies with this call, so its bytes move to kit memory that the fixture owns.
        data.visibility = GEO_ALIGNED_MALLOC(visibility.size(), 16, "test visibility");
        memcpy(data.visibility, visibility.data(), visibility.size());

        data.core = static_cast<Enlighten::RadSystemCore*>(GEO_ALIGNED_MALLOC(sizeof(Enlighten::RadSystemCore), 8, "test core"));
        memset(static_cast<void*>(data.core), 0, sizeof(*data.core));
        data.core->m_SystemId = guid;
        data.core->m_OutputWidth = width;
        data.core->m_OutputHeight = height;
        data.core->m_PointCount = int32_t(points.size());
        Enlighten::SetBlockData(data.core->m_TexelWeights, texels.data(), int32_t(texels.size() * sizeof(Enlighten::TexelWeights)));
    }

    void TestThreadGroup::Execute(Enlighten::Task* tasks)
    {
        ++executes;
        if (onExecute)
            onExecute(tasks);
        std::vector<std::thread> threads;
        // tasks must hold at least m_Threads entries. Each lambda copies its own entry, so it does
        // not depend on the loop variable.
        for (int32_t i = 0; i < m_Threads; ++i)
            threads.emplace_back([task = tasks[i]] { Enlighten::RunTask(task); });
        // Joining makes Execute return only after the tasks have finished; destroying an unjoined
        // std::thread would end the process.
        for (std::thread& t : threads)
            t.join();
    }

    namespace
    {
        void Record(Geo::Severity, const char* message, void* user)
        {
            RecordingAllocator* allocator = static_cast<RecordingAllocator*>(user);
            std::lock_guard<std::mutex> lock(allocator->mutex);
            // The message is copied into a string because Report formats it in a buffer on its own
            // stack.
            allocator->reports.emplace_back(message);
        }
    }

    RecordingAllocator::RecordingAllocator()
    {
        Geo::SetMemoryAllocator(this);
        Geo::SetReportHandler(&Record, this);
    }

    RecordingAllocator::~RecordingAllocator()
    {
        // Memory allocated while this was installed can still be freed later, since Free is
        // inherited unchanged from AnsiAllocator.
        Geo::SetMemoryAllocator(nullptr);
        Geo::SetReportHandler(nullptr, nullptr);
    }

    void* RecordingAllocator::Allocate(size_t size, size_t alignment, const char* file, int line, const char* name)
    {
        size_t seen = largest.load();
        // Raises the maximum without a lock. A failed exchange reloads seen: with 64 stored and a
        // size of 100, another thread storing 128 first makes the exchange fail, and the loop ends
        // because 100 is not above 128.
        while (size > seen && !largest.compare_exchange_weak(seen, size))
        {
        }
        return AnsiAllocator::Allocate(size, alignment, file, line, name);
    }
}
