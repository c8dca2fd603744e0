/*
 * Builds the runtime classes behind the generic view and its nested enumerator.
 * RegisterNativeBuffer creates the two open definitions and keeps them in file-level statics; the
 * StaticClass of an element type then instantiates both from those statics on first use, so
 * registration has to run first. The enumerator's class is filled in as a side effect of building
 * the view's, so a request for either one leads through NativeBuffer<T>::StaticClass.
 */
#include "Scripts/Engine/Core/NativeBuffer.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/BatchVisibility.h"
#include "Scripts/Engine/Core/CoreTexts.h"
#include "Scripts/Engine/Core/Plane.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace Trelm::Collections
{
namespace
{
constexpr const char* kNamespace = "Trelm.Collections";
constexpr const char* kUnsafeNamespace = "Trelm.Collections.LowLevel.Unsafe";
// Both are null until RegisterNativeBuffer sets them, and the getters hand out that null before
// then.
Tarnix::Class* s_BufferDefinition = nullptr;
Tarnix::Class* s_EnumeratorDefinition = nullptr;
} // namespace

Tarnix::Class* GetNativeBufferDefinition() { return s_BufferDefinition; }
Tarnix::Class* GetNativeBufferEnumeratorDefinition() { return s_EnumeratorDefinition; }

void RaiseEnumerationOutside()
{
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), TrelmEngine::CoreTexts::kEnumerationOutside);
}

template<class T>
Tarnix::Class* NativeBuffer<T>::StaticClass()
{
    using namespace Tarnix;
    using namespace TrelmEngine::RegistrationHelpers;
    // The lambda runs once for an element type and its result is kept for good, so a definition
    // read too early would not be picked up later.
    static Class* const s_Class = [] {
        Class* element = ClassOf<T>();
        Class* view = ClassBuilder<NativeBuffer>(s_BufferDefinition, {element})
                          .FieldAs("buffer", &NativeBuffer::m_Buffer, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
                          .Field("length", &NativeBuffer::m_Length, FieldAttributes::Private)
                          .Field("allocator", &NativeBuffer::m_Allocator, FieldAttributes::Private)
                          .Get();
        // The nested class exists before the method that makes it.
        Enumerator::s_Class = ClassBuilder<Enumerator>(s_EnumeratorDefinition, {element}, view)
            .FieldAs("view", &Enumerator::m_View, GetClassType(view), FieldAttributes::Private)
            .Field("index", &Enumerator::m_Index, FieldAttributes::Private)
            .Enumerator()
            .Get();
        // The class is handed on as view, not fetched through StaticClass, whose static is still
        // being initialised here; re-entering that on the same thread is undefined behaviour.
        ClassBuilder<NativeBuffer>::Extend(view)
            .Method("get_Length", &NativeBuffer::GetLength, kAccessor)
            .Method("Equals", &NativeBuffer::Equals, kOverride)
            .Method("GetEnumerator", &NativeBuffer::GetEnumerator)
            .template Interface<IEnumerable>();
        return view;
    }();
    return s_Class;
}

template<class T>
Tarnix::Class* NativeBufferEnumerator<T>::StaticClass()
{
    // Called for its side effect: building the view's class sets s_Class.
    if (!s_Class)
        NativeBuffer<T>::StaticClass();
    return s_Class;
}

void RegisterNativeBuffer(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace TrelmEngine::RegistrationHelpers;
    ClassBuilder<Allocator>(coreModule, kNamespace, "Allocator");
    s_BufferDefinition = ClassFactory::CreateGenericDefinition(coreModule, kNamespace, "NativeBuffer`1", 1, kValueType);
    // Nested in the definition made just above, so the two lines cannot be swapped.
    s_EnumeratorDefinition = ClassFactory::CreateNestedGenericDefinition(s_BufferDefinition, "Enumerator", 1,
                                                                         TypeAttributes::NestedPublic | TypeAttributes::SequentialLayout | TypeAttributes::Sealed);
    ClassBuilder<LowLevel::Unsafe::UnsafeUtility>(coreModule, kUnsafeNamespace, "UnsafeUtility", kStaticClass)
        .GenericMethodDefinition<Tarnix::Object*(IntPtr, int32_t)>("ReadElement");
    ClassBuilder<LowLevel::Unsafe::NativeBufferUtility>(coreModule, kUnsafeNamespace, "NativeBufferUtility", kStaticClass)
        .GenericMethodDefinition<Tarnix::Object*(IntPtr, int32_t, Allocator)>("WrapExisting");
    // Needs both definitions in place, since this instantiates view and enumerator at once.
    NativeBuffer<int32_t>::StaticClass();
    NativeBuffer<TrelmEngine::Plane>::StaticClass();
}

// The StaticClass bodies live in this source file, so a new element type needs a line here for the
// view and one for the enumerator before other sources can link against them.
template struct NativeBuffer<int32_t>;
template struct NativeBuffer<TrelmEngine::Plane>;
template struct NativeBuffer<TrelmEngine::Rendering::BatchVisibility>;
template struct NativeBufferEnumerator<int32_t>;
template struct NativeBufferEnumerator<TrelmEngine::Plane>;
template struct NativeBufferEnumerator<TrelmEngine::Rendering::BatchVisibility>;
} // namespace Trelm::Collections
