// The plug-in records against the layout table plug-ins are built to: each field's offset and
// width.
#include "Modules/VR/VRDeviceRecords.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // One field's measured layout beside the layout expected of it. offset and size come from the
    // compiler through the ROW macro, while expectedOffset and expectedSize are typed in by hand,
    // so a change to a record shows up as a mismatch rather than moving both sides together.
    struct Row
    {
        const char* field;
        size_t offset;
        size_t size;
        size_t expectedOffset;
        size_t expectedSize;
    };
// Takes the field name once and turns it into the label, the offsetof and the sizeof, so the three
// can't drift apart. sizeof(Record::field) needs no object and gives the whole array for array
// fields: libraryNames is 5 names of 64 bytes, hence 320.
#define ROW(Record, field, offset, size) {#field, offsetof(Record, field), sizeof(Record::field), offset, size}

    // Rows must stay in ascending offset order, because ExpectTable takes the following row's
    // offset as the limit of the current one. Reserved bytes have no row; subsystemKinds ends at
    // 456 and the next row starts at 785.
    const Row kDefinition[] = {
        ROW(VRDeviceDefinition, deviceName, 0, 64),       ROW(VRDeviceDefinition, deviceAlias, 64, 64),
        ROW(VRDeviceDefinition, libraryNames, 128, 320),  ROW(VRDeviceDefinition, libraryCount, 448, 4),
        ROW(VRDeviceDefinition, subsystemKinds, 452, 4),  ROW(VRDeviceDefinition, capabilityA, 785, 1),
        ROW(VRDeviceDefinition, perEyeBackBuffer, 786, 1), ROW(VRDeviceDefinition, capabilityB, 787, 1),
        ROW(VRDeviceDefinition, capabilityC, 788, 1),     ROW(VRDeviceDefinition, fixedSplash, 789, 1),
        ROW(VRDeviceDefinition, capabilityD, 790, 1),     ROW(VRDeviceDefinition, initialize, 792, 8),
        ROW(VRDeviceDefinition, shutdown, 800, 8),        ROW(VRDeviceDefinition, isConnected, 808, 8),
        ROW(VRDeviceDefinition, checkGraphicsAdapter, 816, 8), ROW(VRDeviceDefinition, getAudioOutputId, 824, 8),
        ROW(VRDeviceDefinition, getAudioInputId, 832, 8), ROW(VRDeviceDefinition, extensionA, 840, 8),
        ROW(VRDeviceDefinition, extensionB, 848, 8),
    };

    // Same ordering rule as kDefinition. Nested records count as one field: mirrorViewports is two
    // rectangles of four floats, 32 bytes, and trackingValues is 24.
    const Row kContext[] = {
        ROW(VRDeviceContext, deviceModel, 0, 64),         ROW(VRDeviceContext, fieldOfView, 64, 4),
        ROW(VRDeviceContext, aspectRatio, 68, 4),         ROW(VRDeviceContext, mirrorViewports, 72, 32),
        ROW(VRDeviceContext, refreshRate, 104, 4),        ROW(VRDeviceContext, frameIndex, 108, 4),
        ROW(VRDeviceContext, supportedLayouts, 112, 4),   ROW(VRDeviceContext, eyeTextureWidth, 116, 4),
        ROW(VRDeviceContext, eyeTextureHeight, 120, 4),   ROW(VRDeviceContext, eyeTextureCount, 124, 4),
        ROW(VRDeviceContext, deviceFlags, 136, 1),        ROW(VRDeviceContext, mirrorEye, 152, 4),
        ROW(VRDeviceContext, mirrorEyeLocked, 156, 1),    ROW(VRDeviceContext, ownsPresentPacing, 164, 1),
        ROW(VRDeviceContext, ownsPresent, 165, 1),        ROW(VRDeviceContext, gpuSyncMode, 168, 4),
        ROW(VRDeviceContext, metalFrameHooks, 172, 4),    ROW(VRDeviceContext, noCameraEffects, 176, 1),
        ROW(VRDeviceContext, swapEyeOffsets, 177, 1),     ROW(VRDeviceContext, eyePosesFromTracking, 178, 1),
        ROW(VRDeviceContext, ownsFieldOfView, 179, 1),    ROW(VRDeviceContext, ownsAspect, 180, 1),
        ROW(VRDeviceContext, ownsStereoSeparation, 181, 1), ROW(VRDeviceContext, hasMirrorViewports, 182, 1),
        ROW(VRDeviceContext, noPauseHandling, 183, 1),    ROW(VRDeviceContext, ownsPause, 184, 1),
        ROW(VRDeviceContext, cannotUnload, 185, 1),       ROW(VRDeviceContext, updateWhileInactive, 186, 1),
        ROW(VRDeviceContext, trackingValues, 188, 24),    ROW(VRDeviceContext, initialRenderScaleOffset, 212, 4),
        ROW(VRDeviceContext, inputTableA, 216, 8),        ROW(VRDeviceContext, inputTableB, 224, 8),
        ROW(VRDeviceContext, compositorLayerCount, 232, 4), ROW(VRDeviceContext, compositorBuffersPerLayer, 236, 4),
        ROW(VRDeviceContext, onEvent, 240, 8),            ROW(VRDeviceContext, onRenderThreadEvent, 248, 8),
        ROW(VRDeviceContext, refreshDeviceInfo, 264, 8),  ROW(VRDeviceContext, submitEyeTexture, 272, 8),
        ROW(VRDeviceContext, acquireEyeTarget, 280, 8),   ROW(VRDeviceContext, setClipPlanes, 288, 8),
        ROW(VRDeviceContext, overrideEyeProjection, 296, 8), ROW(VRDeviceContext, overrideCullingProjection, 304, 8),
        ROW(VRDeviceContext, isPauseRequested, 312, 8),   ROW(VRDeviceContext, shouldQuit, 320, 8),
        ROW(VRDeviceContext, waitWhilePaused, 328, 8),    ROW(VRDeviceContext, getOcclusionMesh, 336, 8),
        ROW(VRDeviceContext, onOcclusionMaskScaleChanged, 360, 8), ROW(VRDeviceContext, onOcclusionPass, 368, 8),
        ROW(VRDeviceContext, showSplash, 392, 8),         ROW(VRDeviceContext, onSplashFinished, 400, 8),
        ROW(VRDeviceContext, needsRestart, 424, 8),       ROW(VRDeviceContext, extensionE, 432, 8),
        ROW(VRDeviceContext, extensionF, 440, 8),         ROW(VRDeviceContext, extensionG, 448, 8),
        ROW(VRDeviceContext, getUserPresence, 456, 8),    ROW(VRDeviceContext, getBoundaryDimensions, 464, 8),
        ROW(VRDeviceContext, isBoundaryConfigured, 472, 8), ROW(VRDeviceContext, setBoundaryVisible, 480, 8),
        ROW(VRDeviceContext, getBoundaryGeometry, 488, 8), ROW(VRDeviceContext, isBoundaryVisible, 496, 8),
        ROW(VRDeviceContext, extensionH, 504, 8),         ROW(VRDeviceContext, sendHapticImpulse, 512, 8),
        ROW(VRDeviceContext, sendHapticBuffer, 520, 8),   ROW(VRDeviceContext, stopHaptics, 528, 8),
        ROW(VRDeviceContext, getHapticCapabilities, 544, 8), ROW(VRDeviceContext, getHapticBufferState, 552, 8),
        ROW(VRDeviceContext, getEyeViewport, 560, 8),     ROW(VRDeviceContext, extensionI, 568, 8),
        ROW(VRDeviceContext, onLayersRegistered, 576, 8), ROW(VRDeviceContext, submitCompositorLayers, 584, 8),
    };
#undef ROW

    // The rows in offset order, each within the record and clear of the next.
    void ExpectTable(const Row* rows, size_t count, size_t recordSize)
    {
        for (size_t i = 0; i < count; ++i)
        {
            // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports
            // every row that moved. The field name is streamed because all rows fail from the same
            // source line.
            EXPECT_EQ(rows[i].expectedOffset, rows[i].offset) << rows[i].field;
            EXPECT_EQ(rows[i].expectedSize, rows[i].size) << rows[i].field;
            // The last row has no successor, so the record's size is its limit; the test on i + 1
            // also keeps the read inside the array. In kContext the last row gives 584 + 8 = 592,
            // exactly the record size.
            const size_t end = i + 1 < count ? rows[i + 1].expectedOffset : recordSize;
            // Less-or-equal lets gaps for padding and reserved bytes pass, but rejects overlaps
            // and rows out of order. For example, libraryCount ends at 448 + 4 = 452, just where
            // subsystemKinds begins.
            EXPECT_LE(rows[i].expectedOffset + rows[i].expectedSize, end) << rows[i].field << " runs into the next field";
        }
    }
}

TEST(VRDeviceRecordsTests, EveryFieldSitsAtItsOffsetWithItsWidth)
{
    // The exact sizes need their own check: ExpectTable would accept a record that had grown at
    // its tail, since its last row would still fit.
    EXPECT_EQ(856u, sizeof(VRDeviceDefinition));
    EXPECT_EQ(592u, sizeof(VRDeviceContext));
    ExpectTable(kDefinition, std::size(kDefinition), sizeof(VRDeviceDefinition));
    ExpectTable(kContext, std::size(kContext), sizeof(VRDeviceContext));
}

TEST(VRDeviceRecordsTests, TrackingValuesAreReadWhereAPluginWritesThem)
{
    // A plug-in writes the bytes at the context's offsets; the record reads them back.
    unsigned char bytes[sizeof(VRDeviceContext)] = {};
    // 96.5 has an exact float representation, so the equality check below needs no tolerance.
    const float fieldOfView = 96.5f;
    const int32_t valueB = -7;
    memcpy(bytes + 64, &fieldOfView, 4);
    // trackingValues starts at 188, which puts hasB at byte 196. Its value follows at 200, not
    // 197, because an int32_t is aligned to four bytes.
    bytes[188 + 8] = 1;
    memcpy(bytes + 188 + 12, &valueB, 4);
    VRDeviceContext context;
    // Overwrites the whole uninitialized context. Copying, instead of casting the byte array to
    // the record type, avoids alignment and aliasing problems.
    memcpy(&context, bytes, sizeof(context));
    EXPECT_EQ(96.5f, context.fieldOfView);
    // Only the second value was written, so the first presence byte must still read zero.
    EXPECT_EQ(0, context.trackingValues.hasA);
    EXPECT_EQ(1, context.trackingValues.hasB);
    EXPECT_EQ(-7, context.trackingValues.valueB);
    EXPECT_EQ(nullptr, context.onEvent) << "zero bytes: not supported";
}
