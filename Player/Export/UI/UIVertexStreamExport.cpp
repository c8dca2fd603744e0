// The canvas renderer's three vertex-stream calls over script lists: one list of UIVertex
// records split into channel lists and an index list, or the records rebuilt from them. Every
// list is checked before anything is written: a null one raises argument-null naming its
// parameter, an index at or beyond a source list's size argument-out-of-range.
#include "Player/Export/UI/UIVertexStreamExport.h"

#include "Modules/TextRendering/Public/TextRenderingScriptingClasses.h"
#include "Modules/TextRendering/Public/UITextRecords.h"
#include "Player/Export/Marshalling/ListResult.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstring>

namespace
{
    // The channel lists in the calls' argument order.
    enum Channel
    {
        // The values index the lists arrays in both calls as well as kChannelNames, so all of them
        // must keep this order. Moving one entry alone would check or name the wrong list.
        kPositions,
        kColors,
        kUV0,
        kUV1,
        kUV2,
        kUV3,
        kNormals,
        kTangents,
        kChannelCount
    };
    // Parameter names as they appear in the exceptions; a null second UV list, for example, is
    // reported as uv1S.
    const char* const kChannelNames[kChannelCount] = { "positions", "colors", "uv0S", "uv1S", "uv2S", "uv3S", "normals", "tangents" };

    // Returns the element count that is usable for reading, limited to between 0 and the backing
    // array's length. With an array of 3, a stored size of 5 gives 3 and a stored size of -1 gives
    // 0.
    int32_t ListSize(ScriptingObjectPtr list)
    {
        int32_t size;
        // The count is copied from its fixed byte offset in the list object, because the list
        // arrives as an untyped reference.
        std::memcpy(&size, reinterpret_cast<const char*>(list) + Marshalling::kListCountOffset, sizeof(size));
        // A size past the backing array reads only what the array holds.
        const int32_t capacity = Marshalling::GetListCapacity(list);
        return size < 0 ? 0 : (size < capacity ? size : capacity);
    }

    // Gives the address of the first element, viewed as T, which must have the same layout as the
    // list's script element type. A list without elements in its array gives null, so callers
    // index the result only within bounds taken from ListSize.
    template<class T>
    const T* ListElements(ScriptingObjectPtr list)
    {
        ScriptingArrayPtr items = Marshalling::GetListItems(list);
        return items != nullptr && Scripting::GetArrayLength(items) > 0 ? static_cast<const T*>(Scripting::GetArrayElementAddress(items, 0, int(sizeof(T)))) : nullptr;
    }

    // Raises for a null list. Later code reads the list without testing it again, so it depends on
    // the raise leaving the call.
    void RequireList(ScriptingObjectPtr list, const char* name)
    {
        if (list == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException(name));
    }

    ScriptingClassPtr CoreClass(size_t slot) { return GetCoreScriptingClasses().GetClass(slot); }

    // Picks the script element class that matches a channel's native type; the store needs it
    // alongside the element size. The default case serves the four UV channels.
    ScriptingClassPtr ChannelClass(Channel channel)
    {
        switch (channel)
        {
            case kPositions:
            case kNormals:
                return CoreClass(CoreScriptingClassSlot::kVector3);
            case kColors:
                return CoreClass(CoreScriptingClassSlot::kColor32);
            case kTangents:
                return CoreClass(CoreScriptingClassSlot::kVector4);
            default:
                return CoreClass(CoreScriptingClassSlot::kVector2);
        }
    }

    // The list helper returns its exception instead of raising it, so this turns a failed store
    // into a raise. The list's former contents are replaced, not appended to, and a count of 0
    // empties it.
    void Store(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const void* values, size_t elementSize, size_t count)
    {
        if (ScriptingExceptionPtr exception = Marshalling::StoreValuesInList(list, elementClass, values, elementSize, count))
            Scripting::RaiseManagedException(exception);
    }

    // Field k of every vertex into the channel list.
    template<class T>
    void StoreChannel(ScriptingObjectPtr list, Channel channel, const UIVertex* vertices, int32_t count, T (*field)(const UIVertex&))
    {
        // Gathers the scattered field into one contiguous temporary array, since the store takes a
        // single block of values. The array isn't initialised, so the loop has to fill every
        // element.
        dynamic_array<T> values(kMemTempAlloc);
        values.resize_uninitialized(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            values[size_t(i)] = field(vertices[i]);
        Store(list, ChannelClass(channel), values.data(), sizeof(T), values.size());
    }
}

namespace UIVertexStreamCalls
{
    // Writes the sequence 0 to count - 1, one index per vertex: three vertices give 0, 1, 2. Only
    // the vertex list's size matters; its records are never read.
    void Bind_CanvasRenderer_SplitIndicesStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr indices)
    {
        RequireList(vertices, "verts");
        RequireList(indices, "indices");
        const int32_t count = ListSize(vertices);
        dynamic_array<int32_t> values(kMemTempAlloc);
        values.resize_uninitialized(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            values[size_t(i)] = i;
        ScriptingManager* manager = GetMonoManagerPtr();
        Store(indices, manager != nullptr ? manager->GetCommonClasses().int32 : nullptr, values.data(), sizeof(int32_t), values.size());
    }

    void Bind_CanvasRenderer_SplitUIVertexStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                                          ScriptingObjectPtr uv0, ScriptingObjectPtr uv1, ScriptingObjectPtr uv2, ScriptingObjectPtr uv3,
                                                          ScriptingObjectPtr normals, ScriptingObjectPtr tangents)
    {
        RequireList(vertices, "verts");
        const ScriptingObjectPtr lists[kChannelCount] = { positions, colors, uv0, uv1, uv2, uv3, normals, tangents };
        // All lists are checked before the first channel is stored, so a null tangents list, the
        // last one, still leaves positions untouched.
        for (int c = 0; c < kChannelCount; ++c)
            RequireList(lists[c], kChannelNames[c]);
        const int32_t count = ListSize(vertices);
        // Null for an empty vertex list. The count is then 0 too, so no field is read and every
        // channel list is simply emptied.
        const UIVertex* source = ListElements<UIVertex>(vertices);
        // T is spelled out because it can't be deduced from a lambda. The lambdas capture nothing,
        // which lets them convert to the plain function pointer that StoreChannel takes.
        StoreChannel<Vector3f>(positions, kPositions, source, count, [](const UIVertex& v) { return v.position; });
        StoreChannel<ColorRGBA32>(colors, kColors, source, count, [](const UIVertex& v) { return v.color; });
        StoreChannel<Vector2f>(uv0, kUV0, source, count, [](const UIVertex& v) { return v.uv0; });
        StoreChannel<Vector2f>(uv1, kUV1, source, count, [](const UIVertex& v) { return v.uv1; });
        StoreChannel<Vector2f>(uv2, kUV2, source, count, [](const UIVertex& v) { return v.uv2; });
        StoreChannel<Vector2f>(uv3, kUV3, source, count, [](const UIVertex& v) { return v.uv3; });
        StoreChannel<Vector3f>(normals, kNormals, source, count, [](const UIVertex& v) { return v.normal; });
        StoreChannel<Vector4f>(tangents, kTangents, source, count, [](const UIVertex& v) { return v.tangent; });
    }

    // Builds one record per index by taking that element from all eight channels, so a repeated
    // index repeats the vertex. The vertex list is output only, and its size afterwards is the
    // number of indices.
    void Bind_CanvasRenderer_CreateUIVertexStreamInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                                          ScriptingObjectPtr uv0, ScriptingObjectPtr uv1, ScriptingObjectPtr uv2, ScriptingObjectPtr uv3,
                                                          ScriptingObjectPtr normals, ScriptingObjectPtr tangents, ScriptingObjectPtr indices)
    {
        RequireList(vertices, "verts");
        const ScriptingObjectPtr lists[kChannelCount] = { positions, colors, uv0, uv1, uv2, uv3, normals, tangents };
        for (int c = 0; c < kChannelCount; ++c)
            RequireList(lists[c], kChannelNames[c]);
        RequireList(indices, "indices");
        const int32_t count = ListSize(indices);
        const int32_t* order = ListElements<int32_t>(indices);
        // Sizes are kept per channel because script code can pass lists of different lengths.
        int32_t sizes[kChannelCount];
        for (int c = 0; c < kChannelCount; ++c)
            sizes[c] = ListSize(lists[c]);
        // Each index must be valid in all eight lists. With four positions but three uv1S
        // elements, index 3 is refused and uv1S is named. The first bad entry is reported, with
        // the first channel in order that can't supply it. An empty index list passes, whatever
        // the channels hold.
        for (int32_t k = 0; k < count; ++k)
            for (int c = 0; c < kChannelCount; ++c)
                if (order[k] < 0 || order[k] >= sizes[c])
                    Scripting::RaiseSystemException("ArgumentOutOfRangeException", "Index %d (entry %d of indices) is outside %s, which holds %d elements.",
                                                    order[k], k, kChannelNames[c], sizes[c]);

        // An empty channel list gives a null pointer here, which is never read: any index at all
        // would have been refused by the loop above.
        const Vector3f* position = ListElements<Vector3f>(positions);
        const ColorRGBA32* color = ListElements<ColorRGBA32>(colors);
        const Vector2f* uvs[4] = { ListElements<Vector2f>(uv0), ListElements<Vector2f>(uv1), ListElements<Vector2f>(uv2), ListElements<Vector2f>(uv3) };
        const Vector3f* normal = ListElements<Vector3f>(normals);
        const Vector4f* tangent = ListElements<Vector4f>(tangents);
        // Records are assembled in temporary memory, so the script's vertex list is touched only
        // by the final store, once every record is complete.
        dynamic_array<UIVertex> built(kMemTempAlloc);
        built.resize_uninitialized(size_t(count));
        for (int32_t k = 0; k < count; ++k)
        {
            const int32_t i = order[k];
            UIVertex& v = built[size_t(k)];
            // The new records are uninitialised memory, so all eight fields must be assigned. A
            // field added to UIVertex needs its own line here, or it would carry garbage into the
            // script list.
            v.position = position[i];
            v.normal = normal[i];
            v.tangent = tangent[i];
            v.color = color[i];
            v.uv0 = uvs[0][i];
            v.uv1 = uvs[1][i];
            v.uv2 = uvs[2][i];
            v.uv3 = uvs[3][i];
        }
        Store(vertices, TextRenderingScriptingClasses::GetClass(TextRenderingScriptingClasses::kUIVertex), built.data(), sizeof(UIVertex), built.size());
    }
}
