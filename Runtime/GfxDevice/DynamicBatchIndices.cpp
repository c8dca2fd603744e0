/*
 * Counts and writes the 16-bit indices of one mesh at a time. Both functions choose by the same
 * topologies and must change together, since the count states how far the writer moves its output
 * pointer.
 */
#include "Runtime/GfxDevice/DynamicBatchIndices.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

uint32_t CountBatchedIndices(int topology, uint32_t indexCount, bool firstInBatch)
{
    if (indexCount == 0)
        return 0;
    switch (topology)
    {
    case kPrimitiveQuads:
        return indexCount / 4 * 6;
    case kPrimitiveTriangleStrip:
        // A strip of 5 that joins an earlier one takes 5 + 1 for padding + 2 for the join = 8; as
        // the first strip it takes 6.
        return indexCount + (indexCount & 1) + (firstInBatch ? 0 : 2);
    default:
        return indexCount;
    }
}

uint16_t* WriteBatchedIndices(uint16_t* out, const uint16_t* indices, uint32_t indexCount, int topology, int32_t shift, bool firstInBatch)
{
    if (indexCount == 0)
        return out;
    // The sum is made in 32 bits, so shifts may be negative (5 with shift -2 gives 3), but the
    // result is cut to 16 bits: the caller keeps it within 0 to 65535.
    auto shifted = [shift](uint16_t index) { return uint16_t(int32_t(index) + shift); };
    switch (topology)
    {
    case kPrimitiveQuads:
        for (uint32_t q = 0; q + 4 <= indexCount; q += 4)
        {
            const uint16_t a = shifted(indices[q]), b = shifted(indices[q + 1]), c = shifted(indices[q + 2]), d = shifted(indices[q + 3]);
            *out++ = a;
            *out++ = b;
            *out++ = c;
            *out++ = a;
            *out++ = c;
            *out++ = d;
        }
        return out;
    case kPrimitiveTriangleStrip:
        if (!firstInBatch)
        {
            const uint16_t previous = out[-1];
            *out++ = previous;
            *out++ = shifted(indices[0]);
        }
        for (uint32_t i = 0; i < indexCount; ++i)
            *out++ = shifted(indices[i]);
        if ((indexCount & 1) != 0)
        {
            *out = out[-1];
            ++out;
        }
        return out;
    default:
        for (uint32_t i = 0; i < indexCount; ++i)
            *out++ = shifted(indices[i]);
        return out;
    }
}
