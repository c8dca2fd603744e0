/*
 * Builds the table that maps script classes with built-in transfers to the functions that move
 * their values. A fixed list names each class, where to find it, its meta flags, its function set
 * and its native size. AppendScriptFieldRows walks that list in order and looks up each class in
 * the core library or in the engine's class table. The caller supplies the functions, so the same
 * list can serve different transfer kinds.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldValues.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#define TRELM_LOG_SOURCE "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldRows.cpp"

namespace ScriptFieldValues
{
// The digits are the index divided by 4 and its remainder: index 6 is "e12".
const char* const kMatrixElementNames[16] = { "e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                              "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33" };

namespace
{
    // The largest size_t value, kept apart from the engine class slots so that one field can tell
    // both origins.
    constexpr size_t kCorlib = SIZE_MAX;

    // One row of the table. It stays independent of the transfer kind, because functions is an
    // index and not a pointer.
    struct RowSpec
    {
        const char* name;
        size_t coreSlot; // kCorlib: System.<name>
        // Belongs to the row, not to the function set: Boolean and Byte are moved by the same
        // functions, but Boolean alone carries 0x100.
        uint32_t metaFlags;
        // Index into the set given to AppendScriptFieldRows. Classes with the same byte layout may
        // share one: Char and UInt16 both use kRowChar, as both are 2 bytes.
        int functions;
        // The size of one array element of the class, which for String is the 8 bytes of a
        // reference and not the length of the text. It must match what the row's functions move.
        int nativeSize;
    };

    // The member table in its fixed order. Rows 25 to 27 (curves, gradients, rect offsets) wrap
    // engine values in managed objects: ScriptFieldWrappedValues appends them; the style row
    // exists only with the immediate-mode GUI module.
    const RowSpec kRows[] = {
        { "Int32", kCorlib, 0, kRowInt32, 4 },
        { "Boolean", kCorlib, 0x100, kRowBoolean, 1 },
        { "Single", kCorlib, 0, kRowSingle, 4 },
        { "String", kCorlib, 0, kRowString, 8 },
        { "Vector3", CoreScriptingClassSlot::kVector3, 0, kRowVector3, 12 },
        { "Vector3Int", CoreScriptingClassSlot::kVector3Int, 0, kRowVector3Int, 12 },
        { "Vector2", CoreScriptingClassSlot::kVector2, 0, kRowVector2, 8 },
        { "Vector2Int", CoreScriptingClassSlot::kVector2Int, 0, kRowVector2Int, 8 },
        { "Quaternion", CoreScriptingClassSlot::kQuaternion, 0, kRowQuaternion, 16 },
        { "Color", CoreScriptingClassSlot::kColor, 0, kRowColor, 16 },
        { "Bounds", CoreScriptingClassSlot::kBounds, 0, kRowBounds, 24 },
        { "BoundsInt", CoreScriptingClassSlot::kBoundsInt, 0, kRowBoundsInt, 24 },
        { "Byte", kCorlib, 0, kRowBoolean, 1 },
        { "Int16", kCorlib, 0, kRowInt16, 2 },
        { "Int64", kCorlib, 0, kRowInt64, 8 },
        { "Char", kCorlib, 0x2000000, kRowChar, 2 },
        { "Vector4", CoreScriptingClassSlot::kVector4, 0, kRowVector4, 16 },
        { "Rect", CoreScriptingClassSlot::kRect, 0, kRowRect, 16 },
        { "RectInt", CoreScriptingClassSlot::kRectInt, 0, kRowRectInt, 16 },
        { "Matrix4x4", CoreScriptingClassSlot::kMatrix4x4, 0, kRowMatrix4x4, 64 },
        { "Color32", CoreScriptingClassSlot::kColor32, 0, kRowColor32, 4 },
        { "LayerMask", CoreScriptingClassSlot::kLayerMask, 0, kRowLayerMask, 4 },
        { "PropertyName", CoreScriptingClassSlot::kPropertyName, 0, kRowPropertyName, 4 },
        { "SphericalHarmonicsL2", CoreScriptingClassSlot::kSphericalHarmonicsL2, 0, kRowSphericalHarmonicsL2, 108 },
        { "SByte", kCorlib, 0, kRowSByte, 1 },
        { "UInt16", kCorlib, 0, kRowChar, 2 },
        { "UInt32", kCorlib, 0, kRowUInt32, 4 },
        { "UInt64", kCorlib, 0, kRowUInt64, 8 },
        { "Double", kCorlib, 0, kRowDouble, 8 },
    };
}

// The set is taken as a reference to an array of exactly kRowFunctionCount entries, so an array of
// another length does not compile.
void AppendScriptFieldRows(TransferScriptingTraits& traits, const RowFunctionSet (&set)[kRowFunctionCount])
{
    // Earlier entries are dropped, so rows that come from elsewhere have to be appended after this
    // call.
    traits.entries.clear_dealloc();
    const ScriptingClassTable& core = GetCoreScriptingClasses();
    ScriptingImagePtr corlib = Scripting::GetCorlibImage();
    for (const RowSpec& row : kRows)
    {
        ScriptingClassPtr klass = row.coreSlot == kCorlib ? Scripting::FindClassInImage(corlib, "System", row.name) : core.GetClass(row.coreSlot);
        // A class that is not found is left out without a message. The rows after it move up, so a
        // position in entries need not equal the position in kRows.
        if (klass == nullptr)
            continue;
        // The functions move the native layout's bytes: a class of another size would be overrun.
        if (Scripting::GetArrayElementSizeOfClass(klass) != row.nativeSize)
        {
            TRELM_ERROR("The script class %s has %d-byte values, not the %d its transfer moves",
                                    row.name, Scripting::GetArrayElementSizeOfClass(klass), row.nativeSize);
            // Only the mismatched class loses its row: if Vector3 had 16-byte values instead of
            // 12, it would be logged and skipped while the later rows are still added.
            continue;
        }
        const RowFunctionSet& functions = set[row.functions];
        // One entry serves a single field, an array and a fixed buffer of the class, all from the
        // same function set.
        traits.entries.push_back(TypeTransferEntry { klass, functions.single, functions.array, functions.fixedBuffer, row.metaFlags, false });
    }
}
} // namespace ScriptFieldValues
