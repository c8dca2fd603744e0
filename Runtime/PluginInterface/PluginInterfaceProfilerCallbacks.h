#pragma once
// The profiler-callbacks interface the engine registers for native plug-ins (at start-up, order
// -9, version 1 then version 2): category, marker-creation, marker-event, frame and
// thread-creation callbacks handed on to the profiler. Results: 0 for success, -1 for failure. A
// binary interface: the order and arguments stay as they are. Plug-ins call it from any thread.

#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <cstdint>

constexpr TrelmInterfaceGUID kPluginProfilerCallbacksGUID = {0x572FDB38CE3C4B1Full, 0xA6071A9A7C4F52D8ull};
constexpr TrelmInterfaceGUID kPluginProfilerCallbacksV2GUID = {0x5DEB59E88F2D4571ull, 0x81E8583069A5E33Cull};

// What a category callback is handed: 16 bytes.
struct TrelmProfilerCategoryDesc
{
    uint16_t id;
    uint16_t reserved; // 0
    uint32_t rgbaColor; // the category table's colour, r in the lowest byte
    const char* name;
};
static_assert(sizeof(TrelmProfilerCategoryDesc) == 16);

typedef void (*PluginProfilerCategoryCallback)(const TrelmProfilerCategoryDesc* category, void* userData);
typedef void (*PluginProfilerMarkerCreatedCallback)(const ProfilerMarker* marker, void* userData);
typedef ProfilerMarkerEventCallback* PluginProfilerMarkerEventCallback;
typedef void (*PluginProfilerFrameCallback)(void* userData);
typedef void (*PluginProfilerThreadCallback)(const void* thread, void* userData);

struct PluginProfilerCallbacksTable
{
    // At most four; -1 when full or without a profiler.
    int (*AddCategoryCreatedCallback)(PluginProfilerCategoryCallback callback, void* userData);
    // -1 when no slot holds exactly that pair.
    int (*RemoveCategoryCreatedCallback)(PluginProfilerCategoryCallback callback, void* userData);
    // At most four; -1 when full or without a profiler.
    int (*AddMarkerCreatedCallback)(PluginProfilerMarkerCreatedCallback callback, void* userData);
    // 0 also when nothing matched.
    int (*RemoveMarkerCreatedCallback)(PluginProfilerMarkerCreatedCallback callback, void* userData);
    // No limit; -1 without a profiler or a marker.
    int (*AddMarkerEventCallback)(const ProfilerMarker* marker, PluginProfilerMarkerEventCallback callback, void* userData);
    // marker null: every marker; userData null: any. For one marker the first match only. -1 when
    // nothing matched. The record is freed at the earliest a frame later.
    int (*RemoveMarkerEventCallback)(const ProfilerMarker* marker, PluginProfilerMarkerEventCallback callback, void* userData);
    int (*AddFrameCallback)(PluginProfilerFrameCallback callback, void* userData);
    int (*RemoveFrameCallback)(PluginProfilerFrameCallback callback, void* userData);
    // -1: this build has no thread registry.
    int (*AddThreadCreatedCallback)(PluginProfilerThreadCallback callback, void* userData);
    int (*RemoveThreadCreatedCallback)(PluginProfilerThreadCallback callback, void* userData);
};

struct PluginProfilerCallbacksTableV2
{
    PluginProfilerCallbacksTable v1;
    // They do nothing and answer 0.
    int (*Reserved0)(void* argument, void* userData);
    int (*Reserved1)(void* argument, void* userData);
};

// Its start-up and shutdown, registered beside the registry's own (order -9).
void CreatePluginProfilerCallbacks(void*);
void DestroyPluginProfilerCallbacks(void*);

const PluginProfilerCallbacksTable& GetPluginProfilerCallbacks();
const PluginProfilerCallbacksTableV2& GetPluginProfilerCallbacksV2();
// Marker-event records removed and not yet freed (tests).
int GetPluginProfilerPendingRecordCount();
