/*
 * Holds the one GlobalCallbacks record and checks its index layout at compile time. The event list
 * is expanded here again, to bare indices, so that two events sharing an array, or an event placed
 * among the renderer types' arrays, stop the build. Without that check, callbacks of different
 * signatures could end up in one array.
 */
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include "Runtime/Logging/LogAssert.h"

#include <iterator>

namespace
{
    // Every event has an array of its own, and none is one of the renderer types' arrays.
    constexpr int kEventIndices[] = {
#define TRELM_GLOBAL_CALLBACK(name, index, ...) index,
#include "Runtime/Core/Callbacks/GlobalCallbackList.h"
#undef TRELM_GLOBAL_CALLBACK
    };

    constexpr bool EventIndicesAreDistinctAndFree()
    {
        // 49 + 16 = 65, so indices 49 to 64 are taken and events may use 0 to 48 and 65 to 72.
        constexpr int kRendererTypeEnd = GlobalCallbacks::kRendererTypeBase + GlobalCallbacks::kRendererTypeCount;
        for (size_t i = 0; i < std::size(kEventIndices); ++i)
        {
            const int index = kEventIndices[i];
            if (index < 0 || index >= GlobalCallbacks::kArrayCount)
                return false;
            if (index >= GlobalCallbacks::kRendererTypeBase && index < kRendererTypeEnd)
                return false;
            for (size_t j = 0; j < i; ++j)
                if (kEventIndices[j] == index)
                    return false;
        }
        return kRendererTypeEnd <= GlobalCallbacks::kArrayCount;
    }
    static_assert(EventIndicesAreDistinctAndFree());
}

// Constant initialisation: the record is valid before any static constructor runs.
constinit GlobalCallbacks GlobalCallbacks::s_Instance;

GlobalCallbacks& GlobalCallbacks::Get()
{
    return s_Instance;
}

CallbackArrayRef<BaseRenderer* const*, int, const CullingCameraInfo&> GlobalCallbacks::RendererTypeVisible(int type)
{
    TRELM_ASSERT(type >= 0 && type < kRendererTypeCount);
    // The mask keeps the index inside the family even past the assert: type 17 gives 17 & 15 = 1,
    // array 50. It relies on the type count being a power of two.
    return CallbackArrayRef<BaseRenderer* const*, int, const CullingCameraInfo&>(m_Arrays[kRendererTypeBase + (type & (kRendererTypeCount - 1))]);
}

int GlobalCallbacks::GetRegisteredCount() const
{
    int count = 0;
    for (const CallbackArrayBase& array : m_Arrays)
        count += array.GetCount();
    return count;
}
