/*
 * Runs a group's culling callback for the engine and registers the group's classes with the script
 * runtime. Control comes in through InvokeOnPerformCulling, which has RunCallback wrap the arrays
 * of the output record in views, invoke the delegate and unbox its job handle into the record's
 * fence. The script writes straight into engine memory through those views, so no results are
 * copied back. Disposal goes the other way, through an internal call that takes the native handle.
 */
#include "Scripts/Engine/Core/BatchRendererGroup.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine::Rendering
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace BatchRendererGroupCalls
{
// The text is the full script signature under which the engine's function is found, so it must
// change together with the engine's declaration.
Tarnix::InternalCallSite<void(void*)> s_Destroy("TrelmEngine.Rendering.BatchRendererGroup::Destroy(System.IntPtr)");

// Views over engine memory: kind 0, owning nothing.
template<class T>
Trelm::Collections::NativeBuffer<T> View(T* elements, int32_t count)
{
    return Trelm::Collections::LowLevel::Unsafe::NativeBufferUtility::WrapExisting<T>(elements, count, Trelm::Collections::Allocator{});
}

Trelm::Jobs::JobHandle RunCallback(BatchRendererGroup* group, BatchRendererCullingOutput& output, const LevelOfDetailParameters& lod)
{
    // Both pointers are checked before any view is made; a group without a callback is an error
    // here, not an empty cull.
    if (group == nullptr || group->m_PerformCulling == nullptr)
        Tarnix::Raise(nullptr);
    BatchCullingContext context{View(output.cullingPlanes, output.cullingPlanesCount), View(output.batchVisibility, output.batchVisibilityCount),
                                View(output.visibleIndices, output.visibleIndicesCount), lod};
    // The order follows the delegate's parameters. The group is an object and is passed as its own
    // pointer, while the context is a value type and is passed by address, so it has to stay alive
    // until Invoke returns.
    void* arguments[] = {group, &context};
    Tarnix::Object* handle = group->m_PerformCulling->Invoke(arguments, nullptr);
    // The callback's handle comes back boxed. A null result becomes a default JobHandle, which
    // leaves the engine with no job to wait for.
    return handle != nullptr ? Tarnix::UnboxAs<Trelm::Jobs::JobHandle>(handle) : Trelm::Jobs::JobHandle{};
}
} // namespace BatchRendererGroupCalls

void BatchRendererGroup::Destroy(void* groupHandle) { BatchRendererGroupCalls::s_Destroy(groupHandle); }

void BatchRendererGroup::Dispose()
{
    // The handle is cleared only after the call, which needs its value.
    Destroy(m_GroupHandle);
    m_GroupHandle = nullptr;
}

void BatchRendererGroup::InvokeOnPerformCulling(BatchRendererGroup* group, BatchRendererCullingOutput& cullingOutput, LevelOfDetailParameters& lodParameters)
{
    try
    {
        // The fence is assigned only when the callback returns. If it raises, the field keeps
        // whatever the engine had put there.
        cullingOutput.cullingJobsFence = BatchRendererGroupCalls::RunCallback(group, cullingOutput, lodParameters);
    }
    catch (...)
    {
        // C++ has no finally, so the scheduling call stands on both paths. Here it must come
        // before the rethrow, or jobs already queued by the callback would stay unscheduled.
        Trelm::Jobs::JobHandle::ScheduleBatchedJobs();
        throw;
    }
    Trelm::Jobs::JobHandle::ScheduleBatchedJobs();
}

void RegisterBatchRendererGroup(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using Trelm::Collections::NativeBuffer;
    constexpr const char* kNamespace = "TrelmEngine.Rendering";
    // Raw C++ pointers are declared to scripts as IntPtr, so the pointer fields go through FieldAs
    // with this type in place of their C++ type.
    const TypeRef* const pointer = GetClassType(ClassOf<IntPtr>());
    ClassBuilder<BatchVisibility>(core, kNamespace, "BatchVisibility", kValueType)
        .Field("offset", &BatchVisibility::offset, FieldAttributes::Public)
        .Field("instanceCount", &BatchVisibility::instanceCount, FieldAttributes::Public)
        .Field("visibleCount", &BatchVisibility::visibleCount, FieldAttributes::Public);
    ClassBuilder<BatchRendererCullingOutput>(core, kNamespace, "BatchRendererCullingOutput", kValueType)
        .Field("cullingJobsFence", &BatchRendererCullingOutput::cullingJobsFence, FieldAttributes::Public)
        .FieldAs("cullingPlanes", &BatchRendererCullingOutput::cullingPlanes, pointer, FieldAttributes::Public)
        .FieldAs("batchVisibility", &BatchRendererCullingOutput::batchVisibility, pointer, FieldAttributes::Public)
        .FieldAs("visibleIndices", &BatchRendererCullingOutput::visibleIndices, pointer, FieldAttributes::Public)
        .Field("cullingPlanesCount", &BatchRendererCullingOutput::cullingPlanesCount, FieldAttributes::Public)
        .Field("batchVisibilityCount", &BatchRendererCullingOutput::batchVisibilityCount, FieldAttributes::Public)
        .Field("visibleIndicesCount", &BatchRendererCullingOutput::visibleIndicesCount, FieldAttributes::Public);
    // InitOnly stops scripts from replacing a view or the level-of-detail values; the elements
    // behind a view can still be written.
    constexpr uint16_t kReadOnly = FieldAttributes::Public | FieldAttributes::InitOnly;
    ClassBuilder<BatchCullingContext>(core, kNamespace, "BatchCullingContext", kValueType)
        .FieldAs("cullingPlanes", &BatchCullingContext::cullingPlanes, GetClassType(NativeBuffer<Plane>::StaticClass()), kReadOnly)
        .FieldAs("batchVisibility", &BatchCullingContext::batchVisibility, GetClassType(NativeBuffer<BatchVisibility>::StaticClass()), kReadOnly)
        .FieldAs("visibleIndices", &BatchCullingContext::visibleIndices, GetClassType(NativeBuffer<int32_t>::StaticClass()), kReadOnly)
        .Field("lodParameters", &BatchCullingContext::lodParameters, kReadOnly);
    // The group is built in two steps. OnPerformCulling is nested in it and needs the class to
    // exist, and the m_PerformCulling field needs the delegate's type, so the members are added by
    // Extend after both are there.
    Class* group = ClassBuilder<BatchRendererGroup>(core, kNamespace, "BatchRendererGroup", TypeAttributes::Public | TypeAttributes::Sealed).Get();
    ClassBuilder<BatchRendererGroup::OnPerformCulling>(group, "OnPerformCulling", TypeAttributes::NestedPublic | TypeAttributes::Sealed);
    ClassBuilder<BatchRendererGroup>::Extend(group)
        .FieldAs("m_GroupHandle", &BatchRendererGroup::m_GroupHandle, pointer, FieldAttributes::Private)
        .Field("m_PerformCulling", &BatchRendererGroup::m_PerformCulling, FieldAttributes::Private)
        .Method("Dispose", &BatchRendererGroup::Dispose, kOverride)
        .Method("InvokeOnPerformCulling", &BatchRendererGroup::InvokeOnPerformCulling, kInternal)
        .Method("Destroy", &BatchRendererGroup::Destroy, kInternal)
        .Interface<IDisposable>();
}
} // namespace TrelmEngine::Rendering
