#pragma once
// What a playing controller owns beside its shared constant: the memory kept from frame to frame
// (per-state-machine progress, layer weights, parameter values), the workspace reused every
// evaluation and the input (speed and pending per-layer play requests). Made from the constant
// when the controller playable binds to it, through the playable's orvane allocator.

#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Modules/Animation/orvane/StateMachineRecords.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace orvane
{
struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    uint32_t m_Updated = 0; // 0, then 1 on the first evaluation that advances time, then 2

    // The stored form (ControllerMemoryTransfer.cpp): reads allocate from the transfer's
    // allocator; a memory read from outside plays only once CheckControllerMemory accepts it.
    static const char* GetTypeString() { return "ControllerMemory"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(ControllerMemory) == 48);

struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspaces = nullptr;
    StateMachineOutput** m_StateMachineOutputs = nullptr;
    uint8_t* m_ConsumedTriggers = nullptr; // one per bool or trigger value; null when none
    uint32_t m_StateMachineCount = 0;
    float* m_SynchronizedWeights = nullptr; // the largest synchronized layer count
};
static_assert(sizeof(ControllerWorkspace) == 40);

// A play request: a fixed time stores 0 as the normalised time and the seconds as the fixed
// time, a normalised one the reverse.
struct LayerRequest
{
    int32_t m_StateID = 0;
    float m_NormalizedTime = 0;
    float m_FixedTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionProgress = 0;
    bool m_FixedDuration = false;
};
static_assert(sizeof(LayerRequest) == 24);

struct ControllerInput
{
    float m_Speed = 1;
    uint64_t m_Reserved[2] = { 0, 0 }; // read by nothing
    LayerRequest* m_Requests = nullptr; // one per layer
};
static_assert(sizeof(ControllerInput) == 32);

// Null when the memory cannot be had; destroys accept null.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, RuntimeBaseAllocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, RuntimeBaseAllocator& allocator);
ControllerInput* CreateControllerInput(const ControllerConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyControllerInput(ControllerInput* input, RuntimeBaseAllocator& allocator);

// count offsets, each pointing where pattern points; null for 0 or when the memory cannot be had.
template<class T>
OffsetPtr<T>* CreateOffsetPtrArray(RuntimeBaseAllocator& allocator, uint32_t count, const OffsetPtr<T>& pattern, size_t alignment)
{
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(size_t(count) * sizeof(OffsetPtr<T>), alignment);
    if (memory == nullptr)
        return nullptr;
    auto* slots = static_cast<OffsetPtr<T>*>(memory);
    for (uint32_t i = 0; i < count; ++i)
        new (&slots[i]) OffsetPtr<T>();
    for (uint32_t i = 0; i < count; ++i)
        slots[i].Set(pattern.Get());
    return slots;
}
} // namespace orvane
