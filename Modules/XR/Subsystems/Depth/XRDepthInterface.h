#pragma once
// The depth kind's C records and interface as plug-ins see them. Binary interface: layouts and
// orders stay as they are.

#include "Modules/XR/XRLifecycle.h"

#include <cstdint>

// Opaque to plug-ins: the point cloud of one frame's update, filled through the allocation entries.
struct XRPointCloudAllocator;

struct XRDepthProvider
{
    void* userData;
    // Runs on a job worker thread; fills the cloud through the allocator.
    int32_t (*GetPointCloud)(XRSubsystemHandle handle, void* userData, XRPointCloudAllocator* allocator);
};

struct XRDepthInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    // 2 for a null handle or record; without GetPointCloud the default comes back and 2.
    int32_t (*RegisterDepthProvider)(XRSubsystemHandle handle, const XRDepthProvider* provider);
    // count points (three floats each) and count confidences, all zero; 2 for a null allocator
    // or more points than a cloud may hold (the arrays then stay as they were).
    int32_t (*SetPointCount)(XRPointCloudAllocator* allocator, uint32_t count);
    // The first position, or null for a null allocator (or an empty cloud).
    float* (*GetPositions)(XRPointCloudAllocator* allocator);
    float* (*GetConfidences)(XRPointCloudAllocator* allocator);
};
