// libFuzzer target: the methods-run-on-load manager read from stored bytes, the plain way and
// the type-tree-checked way. Whatever the bytes, every list entry left after the read must
// resolve to a method, a class, an assembly and a namespace. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

namespace
{
    // The running layout, for the checked read; kept for the whole run.
    TypeTree* s_Tree = nullptr;

    template<class T>
    bool InRange(const dynamic_array<T>& table, int32_t index)
    {
        return index >= 0 && size_t(index) < table.size();
    }

    void CheckEveryEntryResolves(RuntimeInitializeOnLoadManager& manager)
    {
        for (int phase = kPhaseAfterSceneLoad; phase <= kPhaseBeforeSplashScreen; ++phase)
        {
            for (bool engine : { true, false })
            {
                for (int32_t index : *manager.GetMethodList(phase, engine))
                {
                    if (!InRange(manager.GetClassMethodInfos(), index))
                        __builtin_trap();
                    const int32_t classIndex = manager.GetClassMethodInfos()[index].m_ClassIndex;
                    if (!InRange(manager.GetClassInfos(), classIndex))
                        __builtin_trap();
                    const ClassInfo& info = manager.GetClassInfos()[classIndex];
                    if (!InRange(manager.GetAssemblyNames(), info.m_AssemblyNameIndex) || !InRange(manager.GetNamespaceNames(), info.m_NamespaceIndex))
                        __builtin_trap();
                }
            }
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterMiscTypes);
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<RuntimeInitializeOnLoadManager>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);

    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<RuntimeInitializeOnLoadManager>(); }, CheckEveryEntryResolves);
    return 0;
}
