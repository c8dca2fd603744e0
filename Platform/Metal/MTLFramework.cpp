/*
 * Answers class lookups from a fixed table that pairs each descriptor's name with a function that
 * makes one. Removing a class leaves the table as it is: the name goes into a set that the lookup
 * checks first, under the mutex that guards the set. The heap compatibility flag stands apart and
 * is atomic, so it takes no lock.
 */
#include "Platform/Metal/MTLFramework.h"

#include "Platform/Metal/MTLDescriptors.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace
{
    template<typename T> NSObject* Make() { return new T(); }
    template<typename T> constexpr MTLClass Class() { return {T::kClassName, &Make<T>}; }

    const MTLClass kClasses[] = {
        Class<MTLDepthStencilDescriptor>(), Class<MTLStencilDescriptor>(), Class<MTLRenderPipelineDescriptor>(),
        Class<MTLComputePipelineDescriptor>(), Class<MTLRenderPipelineColorAttachmentDescriptor>(), Class<MTLRenderPassDescriptor>(),
        Class<MTLRenderPassAttachmentDescriptor>(), Class<MTLRenderPassColorAttachmentDescriptor>(), Class<MTLRenderPassDepthAttachmentDescriptor>(),
        Class<MTLRenderPassStencilAttachmentDescriptor>(), Class<MTLSamplerDescriptor>(), Class<MTLVertexDescriptor>(),
        Class<MTLVertexAttributeDescriptor>(), Class<MTLVertexBufferLayoutDescriptor>(), Class<MTLTextureDescriptor>(),
        Class<MTLCompileOptions>(), Class<MTLStageInputOutputDescriptor>(), Class<MTLHeapDescriptor>(),
        Class<MTLBufferLayoutDescriptor>(), Class<MTLAttributeDescriptor>(),
    };

    std::mutex s_Mutex;
    // The transparent comparator lets count take a string_view without building a string.
    std::set<std::string, std::less<>> s_Removed; // under s_Mutex
    std::atomic<bool> s_HeapCompat{false};
}

MTLFrameworkBundle* MTLFrameworkBundle::metalBundle()
{
    // Not deleted, so the pointer stays good through static destruction.
    static MTLFrameworkBundle* bundle = new MTLFrameworkBundle();
    return bundle;
}

const MTLClass* MTLFrameworkBundle::classNamed(std::string_view name) const
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_Removed.count(name) != 0)
        return nullptr;
    // The entries are static, so a pointer handed out earlier still works after its class is
    // removed.
    for (const MTLClass& cls : kClasses)
        if (name == cls.name)
            return &cls;
    return nullptr;
}

void MTLStandInRemoveClass(std::string_view name)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    // Removing a name twice keeps one entry, so one restore is enough.
    s_Removed.emplace(name);
}

void MTLStandInRestoreClasses()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Removed.clear();
}

void MTLStandInAddHeapDescriptorCompat() { s_HeapCompat.store(true); }
bool MTLStandInHeapDescriptorCompatAdded() { return s_HeapCompat.load(); }
void MTLStandInResetHeapDescriptorCompat() { s_HeapCompat.store(false); }
