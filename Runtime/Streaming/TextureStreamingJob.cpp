/*
 * Turns camera distances into a detail level per texture, fits those levels to a byte budget and
 * lists which loaded levels to change. Control runs one way: slice wishes, merge across slices,
 * budget pass, change list, and each step reads what the one before left in the shared results, so
 * the order is fixed. Level 0 is full detail and higher numbers are smaller, so a minimum picks
 * the more detailed wish. The priority and distance order built in the budget step is then walked
 * from the front to grant detail and from the back to take it away. The snapshot itself is only
 * read.
 */
#include "Runtime/Streaming/TextureStreamingJob.h"

#include "Runtime/Streaming/TextureStreamingData.h"
#include "Runtime/Streaming/TextureStreamingResults.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Marks an entry that no camera has measured. As the largest finite float it loses every
    // minimum in the merge and lands at the far end of its priority in the sort.
    constexpr float kNoDistance = std::numeric_limits<float>::max();
    constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

    bool SlotUsed(const TextureStreamingData& data, int32_t index)
    {
        return index >= 0 && size_t(index) < data.textureSlotUsed.size() && data.textureSlotUsed[size_t(index)] != 0;
    }

    // The mip limit is applied last, so it wins when the two bounds cross: level 5 with limit 3
    // and reduction 2 becomes 2, then 3.
    int ClampLevel(int level, int mipLimit, int maxLevelReduction)
    {
        return std::max(std::min(level, maxLevelReduction), mipLimit);
    }

    // The largest integer at or below the level; NaN (a camera of no height) asks for the least
    // detail, and huge values stay inside int.
    int FloorLevel(float level)
    {
        if (std::isnan(level))
            return 127;
        level = std::clamp(level, -1000.0f, 1000.0f);
        if (level < 0.0f)
            level -= 0.99999994f;
        return int(level);
    }

    // Squared pixels per unit of size at distance 1, kept squared to match the squared distances.
    // A camera 256 pixels high with a 90 degree field of view gives 128 * 128 = 16384.
    float CameraScaleSq(const TextureStreamingCamera& camera)
    {
        const float scale = float(camera.pixelHeight) * 0.5f / std::tan(camera.fieldOfView * kDegreesToRadians * 0.5f);
        float scaleSq = scale * scale;
        // A wide view raises the scale and so asks for more detail: an aspect of 2 lowers the
        // level by 0.5 * log2(2) = 0.5. Narrow views are left as they are.
        if (camera.aspect > 1.0f)
            scaleSq *= camera.aspect;
        return scaleSq;
    }

    // Fills this job's slice with one entry per texture, indexed like the snapshot's textures.
    // Renderers outside the slice's range are left to the other slices. A slice index out of range
    // writes nothing here, and the later steps still run.
    void ComputeSliceWishes(const TextureStreamingJobData& job, const TextureStreamingData& data, TextureStreamingResults& results)
    {
        const size_t textureCount = data.textures.size();
        if (job.sliceIndex < 0 || size_t(job.sliceIndex) >= results.sliceResults.size())
            return;
        dynamic_array<TextureStreamingSliceEntry>& slice = results.sliceResults[size_t(job.sliceIndex)];
        slice.resize_uninitialized(textureCount);
        // The resize leaves memory uninitialized, so every entry is written here. With no cameras,
        // or for a texture that no renderer in the slice uses, this starting wish is the final
        // one.
        for (size_t i = 0; i < textureCount; ++i)
            slice[i] = TextureStreamingSliceEntry{kNoDistance, InitialTextureWish(data.textures[i], job.mipLimit, job.maxLevelReduction)};

        // At least one renderer per slice, and 64-bit products so a large slice index cannot
        // overflow. With 1000 renderers and 512 per slice, slice 1 covers 512 to 999; a slice past
        // the end gets an empty range.
        const int64_t perSlice = std::max(results.renderersPerSlice, int32_t(1));
        // The results may count more renderers than this snapshot holds, so the smaller number
        // bounds the reads.
        const int64_t rendererCount = std::min<int64_t>(results.rendererCount, int64_t(data.renderers.size()));
        const int64_t begin = int64_t(job.sliceIndex) * perSlice;
        const int64_t end = std::min(begin + perSlice, rendererCount);
        for (const TextureStreamingCamera& camera : job.cameras)
        {
            const float scaleSq = CameraScaleSq(camera);
            for (int64_t r = begin; r < end; ++r)
            {
                const TextureStreamingRenderer& renderer = data.renderers[size_t(r)];
                // A renderer that does not show, or whose usages wait to be rebuilt (they may
                // name records reused by other textures), asks for nothing.
                if ((renderer.usageCountAndFlags & kStreamingRendererEnabledBit) == 0 || (renderer.usageCountAndFlags & kStreamingRendererRebuildBit) != 0)
                    continue;
                if (renderer.firstUsage < 0)
                    continue;
                const uint64_t first = uint64_t(renderer.firstUsage);
                // The usage range is cut to the array, so a stale count cannot read past its end.
                const uint64_t last = std::min<uint64_t>(first + renderer.UsageCount(), data.usages.size());
                const float distanceSq = TextureStreamingDistanceSq(camera.position, renderer.boundsCenter, renderer.boundsExtents);
                for (uint64_t u = first; u < last; ++u)
                {
                    const TextureStreamingUsage& usage = data.usages[size_t(u)];
                    // The cast turns a negative index into a huge one, so the one comparison
                    // rejects both ends. Usages that name an unused slot are skipped as well.
                    if (size_t(usage.textureIndex) >= textureCount || !SlotUsed(data, usage.textureIndex))
                        continue;
                    const TextureStreamingTexture& texture = data.textures[size_t(usage.textureIndex)];
                    TextureStreamingSliceEntry& entry = slice[size_t(usage.textureIndex)];
                    // A forced level replaces the computed wish whatever the camera sees. The
                    // distance is reset too, which sorts the texture at the far end of its
                    // priority.
                    if (texture.ForcedLevel() >= 0)
                    {
                        entry.wantedMip = uint8_t(texture.ForcedLevel());
                        entry.distanceSq = kNoDistance;
                        continue;
                    }
                    const float level = ComputeTextureStreamingMip(distanceSq, texture.texelCount, usage.density, renderer.scale, scaleSq, camera.mipBias);
                    const int wanted = ClampLevel(FloorLevel(level), job.mipLimit, job.maxLevelReduction);
                    // Uses and cameras compete for the lowest level, so the most demanding view
                    // decides the wish.
                    entry.wantedMip = std::min(entry.wantedMip, uint8_t(wanted));
                    // The last use processed sets the distance, not the nearest.
                    entry.distanceSq = distanceSq;
                }
            }
        }
    }

    // Orders textures by one 32-bit key: priority in the top 8 bits, squared distance in the lower
    // 24. Expects one merged result per texture.
    void SortByPriorityAndDistance(const TextureStreamingData& data, TextureStreamingResults& results)
    {
        const size_t count = results.textureResults.size();
        results.sortOrder.resize_uninitialized(count);
        for (size_t i = 0; i < count; ++i)
        {
            TextureStreamingTextureResult& entry = results.textureResults[i];
            // 16777215 is the largest 24-bit value; anything farther ties there and cannot spill
            // into the priority bits. NaN is caught first because clamp would pass it through and
            // its conversion to an integer is undefined.
            const float distance = std::isnan(entry.distanceSq) ? 16777215.0f : std::clamp(entry.distanceSq, 0.0f, 16777215.0f);
            // 127 minus a signed 8-bit priority gives 0 to 255, with high priorities first.
            // Priority 5 at squared distance 1 yields 122 in the top byte and 1 below, which sorts
            // after any priority 6 texture, whose top byte is 121. Fractions are dropped, so
            // squared distances 1.2 and 1.9 tie.
            entry.sortKey = (uint32_t(127 - int(data.textures[i].priority)) << 24) | uint32_t(distance);
            results.sortOrder[i] = int32_t(i);
        }
        // Equal keys keep index order, so runs repeat exactly.
        std::stable_sort(results.sortOrder.begin(), results.sortOrder.end(),
            [&results](int32_t a, int32_t b) { return results.textureResults[size_t(a)].sortKey < results.textureResults[size_t(b)].sortKey; });
    }

    // True when the budget grants more detail than is loaded and no change is pending. A requested
    // level that differs from the loaded one means a change is in flight, and such a texture must
    // not be listed again. The masks leave out the flag that shares the byte with the level.
    bool NeedsRaise(const TextureStreamingData& data, const TextureStreamingResults& results, int32_t index)
    {
        const TextureStreamingTexture& texture = data.textures[size_t(index)];
        return SlotUsed(data, index) && (texture.requestedMip & 0x7F) == (texture.loadedMip & 0x7F)
            && int(results.textureResults[size_t(index)].budgetedMip) < texture.LoadedLevel();
    }

    bool NeedsDrop(const TextureStreamingData& data, const TextureStreamingResults& results, int32_t index)
    {
        const TextureStreamingTexture& texture = data.textures[size_t(index)];
        return SlotUsed(data, index) && (texture.requestedMip & 0x7F) == (texture.loadedMip & 0x7F)
            && int(results.textureResults[size_t(index)].budgetedMip) > texture.LoadedLevel();
    }

    // Bytes a texture changes by when its loaded level becomes the budgeted one (positive for
    // a raise to more detail).
    int64_t ChangeCost(const TextureStreamingData& data, const TextureStreamingResults& results, int32_t index)
    {
        const TextureStreamingTexture& texture = data.textures[size_t(index)];
        return int64_t(texture.LevelSize(results.textureResults[size_t(index)].budgetedMip)) - int64_t(texture.LevelSize(texture.LoadedLevel()));
    }
}

uint8_t InitialTextureWish(const TextureStreamingTexture& texture, int mipLimit, int maxLevelReduction)
{
    int level;
    if (texture.IsInUse() && texture.ForcedLevel() >= 0)
        level = texture.ForcedLevel();
    else
        level = texture.IsUsedByRenderer() ? 127 : mipLimit;
    return uint8_t(std::clamp(ClampLevel(level, mipLimit, maxLevelReduction), 0, 127));
}

float ComputeTextureStreamingMip(float distanceSq, float texelCount, float density, float rendererScale, float cameraScaleSq, float mipBias)
{
    // At or inside the bounds the answer is full detail, without the bias. This also keeps zero
    // out of the logarithm.
    if (distanceSq < 0.000001f)
        return 0.0f;
    float k = density * rendererScale;
    if (k < 0.000001f)
        k = 1.0f;
    return 0.5f * std::log2(distanceSq * texelCount / (k * cameraScaleSq)) + mipBias;
}

float TextureStreamingDistanceSq(const float position[3], const float center[3], const float extents[3])
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Only the part beyond the box counts on each axis. From the origin to a box centred at z
        // = 5 with half-size 1, x and y give 0 and z gives 4, so the sum is 16.
        const float outside = std::max(std::fabs(position[axis] - center[axis]) - extents[axis], 0.0f);
        sum += outside * outside;
    }
    return sum;
}

// Starts again from the initial wishes, so a texture that no slice covers still has a valid level.
// Other slices contribute whatever entries they currently hold.
void MergeJobResults(const TextureStreamingJobData& job, TextureStreamingResults& results)
{
    const TextureStreamingData& data = *job.data;
    const size_t count = data.textures.size();
    results.textureResults.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t wish = InitialTextureWish(data.textures[i], job.mipLimit, job.maxLevelReduction);
        results.textureResults[i] = TextureStreamingTextureResult{kNoDistance, wish, wish, 0};
    }
    for (const dynamic_array<TextureStreamingSliceEntry>& slice : results.sliceResults)
    {
        // A slice may have been filled for a different number of textures; only the indices both
        // sides have are merged.
        const size_t n = std::min(slice.size(), count);
        for (size_t i = 0; i < n; ++i)
        {
            TextureStreamingTextureResult& merged = results.textureResults[i];
            merged.distanceSq = std::min(merged.distanceSq, slice[i].distanceSq);
            merged.wantedMip = std::min(merged.wantedMip, slice[i].wantedMip);
            merged.budgetedMip = merged.wantedMip;
        }
    }
}

uint64_t SumLoadedLevelSizes(const TextureStreamingData& data)
{
    uint64_t sum = 0;
    for (const TextureStreamingTexture& texture : data.textures)
        if (texture.IsInUse())
            sum += texture.LevelSize(std::max(texture.LoadedLevel(), 0));
    return sum;
}

void AssignLevelsWithinBudget(TextureStreamingJobData& job, TextureStreamingResults& results)
{
    const TextureStreamingData& data = *job.data;
    uint64_t full = 0;
    uint64_t wished = 0;
    for (size_t i = 0; i < data.textures.size(); ++i)
    {
        const TextureStreamingTexture& texture = data.textures[i];
        if (!texture.IsInUse())
            continue;
        full += texture.LevelSize(0);
        wished += texture.LevelSize(results.textureResults[i].wantedMip);
    }
    // Non-streamed memory is added to every total, so the totals compare directly with the budget.
    // If it alone exceeds the budget, the reduction pass takes textures as far down as it may.
    const uint64_t nonStreamed = job.nonStreamedMemory;
    job.outNonStreamedMemory = nonStreamed;
    job.outMemoryBudget = job.memoryBudget;
    job.outCurrentTotal = SumLoadedLevelSizes(data) + nonStreamed;
    job.outWishedTotal = wished + nonStreamed;
    job.outAssignedTotal = wished + nonStreamed;
    job.outFullTotal = full + nonStreamed;

    // Both budget passes and the change list walk this order, so it has to exist before them.
    SortByPriorityAndDistance(data, results);
    // With force-reduce and wishes inside the budget neither pass changes anything: textures
    // then do not keep more detailed requested levels.
    if (job.forceReduce != 0 || job.outWishedTotal > job.memoryBudget)
        job.outAssignedTotal = ReduceLevelsToBudget(data, results, job.outWishedTotal, job.memoryBudget, job.maxLevelReduction);
    else
        job.outAssignedTotal = KeepRequestedLevels(data, results, job.outWishedTotal, job.memoryBudget);
}

// Takes detail from low priorities first. The threshold starts at the lowest priority present and
// rises by one per sweep, so with priorities 0 and 2 the second texture is first touched in the
// third sweep, after the first may have dropped two levels. Within a sweep the farthest of the
// lowest priority goes first, and the pass stops as soon as the total fits.
uint64_t ReduceLevelsToBudget(const TextureStreamingData& data, TextureStreamingResults& results, uint64_t total, uint64_t budget, int maxLevelReduction)
{
    int threshold = 256;
    for (const TextureStreamingTexture& texture : data.textures)
        threshold = std::min(threshold, int(texture.priority));
    const int count = int(results.sortOrder.size());
    while (total > budget)
    {
        const uint64_t before = total;
        bool skipped = false;
        for (int position = count - 1; position >= 0; --position)
        {
            const size_t index = size_t(results.sortOrder[size_t(position)]);
            TextureStreamingTextureResult& entry = results.textureResults[index];
            const TextureStreamingTexture& texture = data.textures[index];
            // Stopping at level 8 keeps the lookup of the next level's size within the levels that
            // exist.
            if (entry.budgetedMip > 7 || !texture.IsInUse())
                continue;
            if (int(texture.priority) > threshold)
            {
                skipped = true;
                continue;
            }
            if (int(entry.budgetedMip) >= maxLevelReduction)
                continue;
            // The minimum makes the saving zero if the next level is listed as larger, so the
            // unsigned subtraction cannot wrap.
            const uint64_t freed = uint64_t(texture.LevelSize(entry.budgetedMip)) - std::min(texture.LevelSize(entry.budgetedMip + 1), texture.LevelSize(entry.budgetedMip));
            total -= std::min(freed, total);
            ++entry.budgetedMip;
            if (total <= budget)
                break;
        }
        // A sweep that freed nothing ends the pass, unless a texture was held back by its
        // priority. In that case the threshold has to keep rising until that texture becomes
        // eligible.
        if (total == before && !skipped)
            break;
        ++threshold;
    }
    return total;
}

// Avoids dropping detail that was already asked for when there is room for it. Only textures whose
// budgeted level is coarser than their requested one are touched.
uint64_t KeepRequestedLevels(const TextureStreamingData& data, TextureStreamingResults& results, uint64_t total, uint64_t budget)
{
    for (const int32_t index : results.sortOrder)
    {
        const TextureStreamingTexture& texture = data.textures[size_t(index)];
        TextureStreamingTextureResult& entry = results.textureResults[size_t(index)];
        const int requested = texture.RequestedLevel();
        if (!texture.IsInUse() || requested < 0 || int(entry.budgetedMip) <= requested)
            continue;
        const uint64_t candidate = total - texture.LevelSize(entry.budgetedMip) + texture.LevelSize(requested);
        // The first texture that does not fit ends the pass, so a smaller one further down the
        // order cannot take the room ahead of it.
        if (candidate > budget)
            break;
        entry.budgetedMip = uint8_t(requested);
        total = candidate;
    }
    return total;
}

int FindNextRaise(const TextureStreamingData& data, const TextureStreamingResults& results, int start)
{
    for (int position = std::max(start, 0); position < int(results.sortOrder.size()); ++position)
        if (NeedsRaise(data, results, results.sortOrder[size_t(position)]))
            return position;
    return -1;
}

int FindPreviousDrop(const TextureStreamingData& data, const TextureStreamingResults& results, int start)
{
    for (int position = std::min(start, int(results.sortOrder.size()) - 1); position >= 0; --position)
        if (NeedsDrop(data, results, results.sortOrder[size_t(position)]))
            return position;
    return -1;
}

// Merges two walks over the order: raises from the front, where priority is highest, and drops
// from the back. Needs the budgeted levels, the order and the current total from the budget step.
void BuildChangeList(const TextureStreamingJobData& job, TextureStreamingResults& results)
{
    const TextureStreamingData& data = *job.data;
    // What the budget leaves once the changes in flight complete.
    int64_t inFlight = 0;
    for (const TextureStreamingTexture& texture : data.textures)
        if (texture.IsInUse() && (texture.requestedMip & 0x7F) != (texture.loadedMip & 0x7F))
            inFlight += int64_t(texture.LevelSize(texture.RequestedLevel())) - int64_t(texture.LevelSize(texture.LoadedLevel()));
    // Pending changes count as done: a texture going from level 4 to 2 already takes the
    // difference of the two sizes. The value is signed because it falls below zero when memory is
    // over budget.
    int64_t headroom = int64_t(job.memoryBudget) - int64_t(job.outCurrentTotal) - inFlight;

    const int capacity = std::max(results.updateListCapacity, int32_t(0));
    const int limit = std::min(int(data.textures.size()), capacity);
    results.updateList.resize_uninitialized(size_t(limit));
    int raise = FindNextRaise(data, results, 0);
    int drop = FindPreviousDrop(data, results, int(results.sortOrder.size()) - 1);
    int64_t raiseCost = raise >= 0 ? ChangeCost(data, results, results.sortOrder[size_t(raise)]) : 0;
    int written = 0;
    // Fullness is tested before each entry: a capacity of 0 gives an empty list.
    while (written < limit && (raise >= 0 || drop >= 0))
    {
        // A raise goes first if it fits; otherwise a drop is listed to make room. With headroom 0,
        // a raise costing 100 and a drop freeing 150, the drop is written, headroom becomes 150,
        // then the raise leaves 50. Once no drops remain, raises are listed even without headroom.
        if (raise >= 0 && (headroom >= raiseCost || drop < 0))
        {
            results.updateList[size_t(written++)] = results.sortOrder[size_t(raise)];
            headroom -= raiseCost;
            raise = FindNextRaise(data, results, raise + 1);
            raiseCost = raise >= 0 ? ChangeCost(data, results, results.sortOrder[size_t(raise)]) : 0;
        }
        else
        {
            const int32_t index = results.sortOrder[size_t(drop)];
            results.updateList[size_t(written++)] = index;
            // A drop frees what its texture holds above the budgeted level.
            headroom -= ChangeCost(data, results, index);
            drop = FindPreviousDrop(data, results, drop - 1);
        }
    }
    // Entries past this length were never written, so readers must stop here.
    results.updateListLength = written;
}

void RunTextureStreamingJob(void* userData)
{
    TextureStreamingJobData& job = *static_cast<TextureStreamingJobData*>(userData);
    if (job.data != nullptr && job.results != nullptr)
    {
        TextureStreamingResults& results = *job.results;
        // Clamped only to fit the byte fields of the results; the steps below use the job's own
        // values.
        results.textureMipLimit = uint8_t(std::clamp(job.mipLimit, 0, 255));
        results.maxLevelReduction = uint8_t(std::clamp(job.maxLevelReduction, 0, 255));
        ComputeSliceWishes(job, *job.data, results);
        MergeJobResults(job, results);
        AssignLevelsWithinBudget(job, results);
        BuildChangeList(job, results);
    }
    // The reference goes only after the last step that reads the snapshot, and also when the work
    // was skipped for lack of results. Clearing the pointer keeps the record from naming a
    // snapshot it no longer holds.
    TextureStreamingData::Release(job.data);
    job.data = nullptr;
}
