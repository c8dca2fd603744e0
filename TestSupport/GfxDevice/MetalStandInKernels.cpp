#include "TestSupport/GfxDevice/MetalStandInKernels.h"

#include "Platform/Metal/MTLLibrary.h"

#include <cstdint>
#include <cstring>

void RegisterMetalStandInComputeKernel()
{
    MTLStandInRegisterKernel("computeMain", [](const MTLKernelInvocation& call) {
        // The device binds a compute buffer with its 4-byte counter header in front.
        const NSUInteger i = call.threadPositionInGrid.width;
        const uint32_t value = uint32_t(i * 2);
        // Element 3 writes the value 6 at byte 16, so the buffer must hold at least 20 bytes.
        if (call.buffers[0] != nullptr && call.bufferLengths[0] >= 4 + 4 * (i + 1))
            std::memcpy(call.buffers[0] + 4 + 4 * i, &value, 4);
    });
}

void UnregisterMetalStandInComputeKernel()
{
    MTLStandInRegisterKernel("computeMain", {});
}

void RegisterMetalStandInPatchKernel()
{
    MTLStandInRegisterKernel("patchKernel", [](const MTLKernelInvocation& call) {
        uint32_t patchCount = 0;
        uint16_t controlPoints = 0;
        if (call.buffers[26] == nullptr || call.bufferLengths[26] < 6)
            return;
        std::memcpy(&patchCount, call.buffers[26], 4);
        std::memcpy(&controlPoints, call.buffers[26] + 4, 2);
        const NSUInteger id = call.threadPositionInGrid.width;
        // With 3 control points and 2 patches, threads 0 and 3 write patches 0 and 1; thread 6 is
        // past the count.
        if (controlPoints == 0 || id % controlPoints != 0 || id / controlPoints >= patchCount)
            return;
        const NSUInteger patch = id / controlPoints;
        const uint16_t factors[4] = {0x4400, 0x4400, 0x4400, 0x4000}; // 4.0h x 3, 2.0h
        // Each patch takes four 2-byte halves, so patch 1 starts at byte 8.
        if (call.buffers[25] != nullptr && call.bufferLengths[25] >= 8 * (patch + 1))
            std::memcpy(call.buffers[25] + 8 * patch, factors, sizeof(factors));
    });
}

void UnregisterMetalStandInPatchKernel()
{
    MTLStandInRegisterKernel("patchKernel", {});
}
