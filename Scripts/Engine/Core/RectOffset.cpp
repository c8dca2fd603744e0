/*
 * Wraps a native record of four edge values in a script object. The edges are not cached here: the
 * accessors pass the object itself to the engine, and m_Ptr holds the record. m_OwnerStyle decides
 * ownership: while it is null, the finalizer destroys the record; otherwise the record is left to
 * its owner. A constructor must therefore set m_Ptr before any accessor is used.
 */
#include "Scripts/Engine/Core/RectOffset.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>

namespace TrelmEngine
{
namespace
{
using Getter = int32_t(RectOffset*);
using Setter = void(RectOffset*, int32_t);
// Create and destroy work on the bare record pointer, whereas the accessors below take the
// RectOffset as first argument. The script signatures leave that receiver out.
Tarnix::InternalCallSite<void*()> s_InternalCreate("TrelmEngine.RectOffset::InternalCreate()");
Tarnix::InternalCallSite<void(void*)> s_InternalDestroy("TrelmEngine.RectOffset::InternalDestroy(System.IntPtr)");
Tarnix::InternalCallSite<Getter> s_GetLeft("TrelmEngine.RectOffset::get_left()");
Tarnix::InternalCallSite<Setter> s_SetLeft("TrelmEngine.RectOffset::set_left(System.Int32)");
Tarnix::InternalCallSite<Getter> s_GetRight("TrelmEngine.RectOffset::get_right()");
Tarnix::InternalCallSite<Setter> s_SetRight("TrelmEngine.RectOffset::set_right(System.Int32)");
Tarnix::InternalCallSite<Getter> s_GetTop("TrelmEngine.RectOffset::get_top()");
Tarnix::InternalCallSite<Setter> s_SetTop("TrelmEngine.RectOffset::set_top(System.Int32)");
Tarnix::InternalCallSite<Getter> s_GetBottom("TrelmEngine.RectOffset::get_bottom()");
Tarnix::InternalCallSite<Setter> s_SetBottom("TrelmEngine.RectOffset::set_bottom(System.Int32)");
Tarnix::InternalCallSite<Getter> s_GetHorizontal("TrelmEngine.RectOffset::get_horizontal()");
Tarnix::InternalCallSite<Getter> s_GetVertical("TrelmEngine.RectOffset::get_vertical()");
// The rectangle goes in by pointer and the result comes back through the last argument, matching
// the two by-reference parameters in the signature.
Tarnix::InternalCallSite<void(RectOffset*, const Rect*, Rect*)> s_Remove(
    "TrelmEngine.RectOffset::Remove_Injected(TrelmEngine.Rect&,TrelmEngine.Rect&)");
} // namespace

// Creates a record for this object and leaves m_OwnerStyle untouched; Finalize releases the record
// only while that field is null.
void RectOffset::Ctor() { m_Ptr = InternalCreate(); }

void RectOffset::Ctor(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    // Has to come first: it stores the new record in m_Ptr before the setters hand this object to
    // the engine.
    Ctor();
    SetLeft(left);
    SetRight(right);
    SetTop(top);
    SetBottom(bottom);
}

// Adopts an existing record instead of creating one. With a non-null ownerStyle the record is
// borrowed and Finalize leaves it alone; with null this object takes it over and Finalize destroys
// it.
void RectOffset::Ctor(Tarnix::Object* ownerStyle, void* source)
{
    m_OwnerStyle = ownerStyle;
    m_Ptr = source;
}

RectOffset* RectOffset::New()
{
    auto* offset = static_cast<RectOffset*>(StaticClass()->NewObject());
    // A failed allocation is thrown as bad_alloc before Ctor runs, so no native record is created
    // without an object to hold it.
    if (offset == nullptr)
        throw std::bad_alloc();
    offset->Ctor();
    return offset;
}

void RectOffset::Finalize()
{
    // Destroying a borrowed record here would leave its owner with a dangling pointer.
    if (m_OwnerStyle == nullptr)
        DestroyNative();
}

// Does not look at m_OwnerStyle; that check is in Finalize, so a direct caller must know that the
// record belongs to this object.
void RectOffset::DestroyNative()
{
    if (m_Ptr == nullptr)
        return;
    InternalDestroy(m_Ptr);
    // Clearing the pointer makes a second call do nothing, so a finalizer that runs after an
    // explicit DestroyNative does not free the record twice.
    m_Ptr = nullptr;
}

void* RectOffset::InternalCreate() { return s_InternalCreate(); }
void RectOffset::InternalDestroy(void* record) { s_InternalDestroy(record); }

int32_t RectOffset::GetLeft() { return s_GetLeft(this); }
void RectOffset::SetLeft(int32_t value) { s_SetLeft(this, value); }
int32_t RectOffset::GetRight() { return s_GetRight(this); }
void RectOffset::SetRight(int32_t value) { s_SetRight(this, value); }
int32_t RectOffset::GetTop() { return s_GetTop(this); }
void RectOffset::SetTop(int32_t value) { s_SetTop(this, value); }
int32_t RectOffset::GetBottom() { return s_GetBottom(this); }
void RectOffset::SetBottom(int32_t value) { s_SetBottom(this, value); }
// The engine is asked for this total and for the vertical one; neither is added up from the edge
// getters here.
int32_t RectOffset::GetHorizontal() { return s_GetHorizontal(this); }
int32_t RectOffset::GetVertical() { return s_GetVertical(this); }

// rect is a by-value copy, so passing it on by reference cannot change the caller's rectangle. The
// zeroed local receives the engine's answer.
Rect RectOffset::Remove(Rect rect)
{
    Rect result{};
    Remove_Injected(rect, result);
    return result;
}

void RectOffset::Remove_Injected(Rect& rect, Rect& result) { s_Remove(this, &rect, &result); }

Tarnix::String* RectOffset::ToString()
{
    // Reads the edges through four separate internal calls, in the order of the four-integer
    // constructor: left 1, right 2, top 3 and bottom 4 print as "RectOffset (l:1 r:2 t:3 b:4)".
    return InvariantText::Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", {BoxInt32(GetLeft()), BoxInt32(GetRight()), BoxInt32(GetTop()), BoxInt32(GetBottom())});
}

void RegisterRectOffset(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // Scripts see m_Ptr under the name m_NativeOffset and as an IntPtr, which is why it needs
    // FieldAs with an explicit type. The three constructors share the name .ctor and are told
    // apart by the signature given to Member. The Finalizer entry ties Finalize to the class.
    ClassBuilder<RectOffset>(coreModule, "TrelmEngine", "RectOffset", TypeAttributes::Public | TypeAttributes::Serializable)
        .FieldAs("m_NativeOffset", &RectOffset::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Field("m_OwnerStyle", &RectOffset::m_OwnerStyle, FieldAttributes::Private)
        .Method(".ctor", Member<RectOffset, void()>(&RectOffset::Ctor), kConstructor)
        .Method(".ctor", Member<RectOffset, void(int32_t, int32_t, int32_t, int32_t)>(&RectOffset::Ctor), kConstructor)
        .Method(".ctor", Member<RectOffset, void(Tarnix::Object*, void*)>(&RectOffset::Ctor), kConstructor)
        .Method("get_left", &RectOffset::GetLeft)
        .Method("set_left", &RectOffset::SetLeft)
        .Method("get_right", &RectOffset::GetRight)
        .Method("set_right", &RectOffset::SetRight)
        .Method("get_top", &RectOffset::GetTop)
        .Method("set_top", &RectOffset::SetTop)
        .Method("get_bottom", &RectOffset::GetBottom)
        .Method("set_bottom", &RectOffset::SetBottom)
        .Method("get_horizontal", &RectOffset::GetHorizontal)
        .Method("get_vertical", &RectOffset::GetVertical)
        .Method("Remove", &RectOffset::Remove)
        .Method("ToString", &RectOffset::ToString, kOverride)
        .Method("DestroyNative", &RectOffset::DestroyNative, kInternal)
        .Method("InternalCreate", &RectOffset::InternalCreate, kInternal)
        .Method("InternalDestroy", &RectOffset::InternalDestroy, kInternal)
        .Method("Remove_Injected", &RectOffset::Remove_Injected, kInternal)
        .Finalizer<&RectOffset::Finalize>();
}
} // namespace TrelmEngine
