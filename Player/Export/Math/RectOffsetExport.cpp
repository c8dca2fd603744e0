/*
 * Gives script code access to four integer margins held in a native record. Each instance call
 * first turns the script object into its record through one shared helper, then reads or writes
 * the fields directly, so nothing is cached between calls. Creation hands out a raw pointer that
 * must come back to the destroy call to be freed. The sums wrap on overflow, and the rectangle
 * call passes its argument and result by address. A static table pairs each function with the
 * script signature it answers to, and the accessor at the end exposes that table.
 */
#include "Player/Export/Math/RectOffsetExport.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"

using Marshalling::CopyInjectedResult;
using Marshalling::ReadInjectedArgument;

namespace
{
    // Returns a reference into the record itself, so a setter's write is seen by every handle that
    // shares the record. The check happens here, before any field is touched.
    RectOffset& OffsetOf(ScriptingObjectPtr self) { return *static_cast<RectOffset*>(Marshalling::GetHandleBackedPtrOrRaise(self)); }

    // The caller owns the result. It is allocated under the same memory label that InternalDestroy
    // frees with, and the two must stay paired.
    void* Bind_RectOffset_InternalCreate() { return TRELM_NEW(RectOffset, kMemNewDelete)(); }

    void Bind_RectOffset_InternalDestroy(void* record)
    {
        // Zero is accepted and ignored, so a handle whose record has already been given up can be
        // destroyed again. The cast restores the type that the delete needs, since the script side
        // holds an untyped pointer.
        if (record != nullptr)
            TRELM_DELETE(static_cast<RectOffset*>(record), kMemNewDelete);
    }

    int32_t Bind_RectOffset_get_left(ScriptingObjectPtr self) { return OffsetOf(self).m_Left; }
    // Stored as given: negative margins are allowed and nothing is clamped, here or in the other
    // setters.
    void Bind_RectOffset_set_left(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).m_Left = value; }
    int32_t Bind_RectOffset_get_right(ScriptingObjectPtr self) { return OffsetOf(self).m_Right; }
    void Bind_RectOffset_set_right(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).m_Right = value; }
    int32_t Bind_RectOffset_get_top(ScriptingObjectPtr self) { return OffsetOf(self).m_Top; }
    void Bind_RectOffset_set_top(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).m_Top = value; }
    int32_t Bind_RectOffset_get_bottom(ScriptingObjectPtr self) { return OffsetOf(self).m_Bottom; }
    void Bind_RectOffset_set_bottom(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).m_Bottom = value; }

    // Wrapping sums, as the 32-bit script arithmetic does.
    int32_t WrappingSum(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
    // With left 2147483647 and right 1 the sum is -2147483648, where a plain signed addition would
    // be undefined behaviour.
    int32_t Bind_RectOffset_get_horizontal(ScriptingObjectPtr self)
    {
        const RectOffset& offset = OffsetOf(self);
        return WrappingSum(offset.m_Left, offset.m_Right);
    }
    int32_t Bind_RectOffset_get_vertical(ScriptingObjectPtr self)
    {
        const RectOffset& offset = OffsetOf(self);
        return WrappingSum(offset.m_Top, offset.m_Bottom);
    }

    void Bind_RectOffset_Remove_Injected(ScriptingObjectPtr self, const void* rect, void* result)
    {
        // The receiver is resolved first, so a refused call raises before the result is written.
        const RectOffset& offset = OffsetOf(self);
        CopyInjectedResult(offset.Remove(ReadInjectedArgument<Rectf>(rect)), result);
    }

    // The text omits the receiver, although each instance function takes it as its first
    // parameter. The compiler does not compare a signature with its function, so a change to one
    // has to be made in the other by hand.
    const InternalCallBinding kRectOffsetBindings[] = {
        {"TrelmEngine.RectOffset::InternalCreate()", BindingFunction(&Bind_RectOffset_InternalCreate)},
        {"TrelmEngine.RectOffset::InternalDestroy(System.IntPtr)", BindingFunction(&Bind_RectOffset_InternalDestroy)},
        {"TrelmEngine.RectOffset::get_left()", BindingFunction(&Bind_RectOffset_get_left)},
        {"TrelmEngine.RectOffset::set_left(System.Int32)", BindingFunction(&Bind_RectOffset_set_left)},
        {"TrelmEngine.RectOffset::get_right()", BindingFunction(&Bind_RectOffset_get_right)},
        {"TrelmEngine.RectOffset::set_right(System.Int32)", BindingFunction(&Bind_RectOffset_set_right)},
        {"TrelmEngine.RectOffset::get_top()", BindingFunction(&Bind_RectOffset_get_top)},
        {"TrelmEngine.RectOffset::set_top(System.Int32)", BindingFunction(&Bind_RectOffset_set_top)},
        {"TrelmEngine.RectOffset::get_bottom()", BindingFunction(&Bind_RectOffset_get_bottom)},
        {"TrelmEngine.RectOffset::set_bottom(System.Int32)", BindingFunction(&Bind_RectOffset_set_bottom)},
        {"TrelmEngine.RectOffset::get_horizontal()", BindingFunction(&Bind_RectOffset_get_horizontal)},
        {"TrelmEngine.RectOffset::get_vertical()", BindingFunction(&Bind_RectOffset_get_vertical)},
        {"TrelmEngine.RectOffset::Remove_Injected(TrelmEngine.Rect&,TrelmEngine.Rect&)", BindingFunction(&Bind_RectOffset_Remove_Injected)},
    };

    // The row count comes from the array's size, so a new row is counted without further edits.
    const InternalCallBindingTable kRectOffsetTable = {"Runtime/Export/Math/RectOffsetExport", kRectOffsetBindings,
                                                       sizeof(kRectOffsetBindings) / sizeof(kRectOffsetBindings[0])};
}

// The table has static storage, so the reference stays valid after the call.
const InternalCallBindingTable& GetRectOffsetBindings()
{
    return kRectOffsetTable;
}
