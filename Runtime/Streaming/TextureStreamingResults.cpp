/*
 * Creates, resizes, clears and frees the reference-counted results that carry each slice's wishes
 * from one streaming job to the next.
 */
#include "Runtime/Streaming/TextureStreamingResults.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <limits>

TextureStreamingResults::TextureStreamingResults(MemLabelId memLabel)
    : label(memLabel), refCount(1), sliceResults(memLabel), sortOrder(memLabel), textureResults(memLabel), updateList(memLabel)
{
    sliceResults.emplace_back(memLabel);
}

TextureStreamingResults* TextureStreamingResults::Create(MemLabelId label)
{
    return TRELM_NEW(TextureStreamingResults, label)(label);
}

void TextureStreamingResults::Release(TextureStreamingResults* results)
{
    if (results == nullptr)
        return;
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    if (results->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // Copied first, as the label is a member of the object being deleted.
    const MemLabelId memLabel = results->label;
    TRELM_DELETE(results, memLabel);
}

void TextureStreamingResults::SetRenderers(int32_t count, int32_t perSlice)
{
    rendererCount = std::max(count, int32_t(0));
    renderersPerSlice = std::max(perSlice, int32_t(1));
    // Rounds up, in 64 bits so the sum cannot overflow: 5 renderers at 2 per slice give 6 / 2 = 3.
    // No renderers still give one slice.
    sliceCount = std::max(int32_t((int64_t(rendererCount) + renderersPerSlice - 1) / renderersPerSlice), int32_t(1));
    while (int32_t(sliceResults.size()) > sliceCount)
        sliceResults.pop_back();
    while (int32_t(sliceResults.size()) < sliceCount)
        sliceResults.emplace_back(label);
}

void TextureStreamingResults::Reset()
{
    // Empties the slice arrays but keeps them, so their number still matches sliceCount.
    for (dynamic_array<TextureStreamingSliceEntry>& slice : sliceResults)
        slice.clear();
    textureResults.clear();
    sortOrder.clear();
    updateList.clear();
    updateListLength = 0;
}

void TextureStreamingResults::ForgetTexture(int32_t index)
{
    // A slice that has not run yet is empty, so the index is checked against each array's own
    // length.
    for (dynamic_array<TextureStreamingSliceEntry>& slice : sliceResults)
        if (index >= 0 && size_t(index) < slice.size())
            slice[size_t(index)] = TextureStreamingSliceEntry{std::numeric_limits<float>::max(), 0xFF};
}
