#pragma once
// What only the Metal device sets in GraphicsCaps (its sub-record metal); the meanings other
// devices share live in GraphicsCaps' own fields. Filled by InitMetalGraphicsCaps.

#include <cstdint>

struct GraphicsCapsMetal
{
    // The device name holds the vendor's name (any case).
    bool vendorAMD = false;
    bool vendorApple = false;
    bool vendorIntel = false;
    bool vendorNVIDIA = false;
    int32_t max3DTextureSize = 0;
    // OS version above 99,999 (iOS 10 or later).
    bool isOS10OrLater = false;
    bool hasMemorylessOnOS10 = false;
    bool hasWideColor = false;
    bool displayP3Active = false;
    bool hasDeferredStoreActions = false;
    bool hasMultisampleDepthResolve = false;
    bool hasDrawIndirect = false;
    bool hasStageInputCompute = false;
    // GPU family 3 v2 and family 2 v1 feature sets.
    bool isFamily3v2 = false;
    bool isFamily2v1 = false;
    bool needsLoadActionWorkaround = false;
    bool hasFunctionLabels = false;
    bool hasFences = false;
    bool hasHeaps = false;
    // Commit the command buffer at render-target changes ("TRELM_METAL_SPLITTING_CB_COMMITS").
    bool splitCommandBufferCommits = false;
    bool hasOptimizeContentsForGPUAccess = false;
};
