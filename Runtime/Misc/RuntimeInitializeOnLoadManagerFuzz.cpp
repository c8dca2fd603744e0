// libFuzzer target: the methods-run-on-load manager read from stored bytes, the plain way and
// the type-tree-checked way. Whatever the bytes, every list entry left after the read must
// resolve to a method, a class, an assembly and a namespace. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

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
    RuntimeInitializeOnLoadManager* prototype = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
    s_Tree = TRELM_NEW(TypeTree, kMemTypeTree)();
    TypeTreeBuilder builder(0, *s_Tree, prototype, prototype->GetType()->size);
    builder.OpenField("Base", "RuntimeInitializeOnLoadManager", prototype, 0);
    prototype->TransferTypeTree(builder);
    builder.CloseField();
    Object::DestroyObject(prototype);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.resize_uninitialized(size);
    if (size != 0)
        memcpy(bytes.data(), data, size);

    RuntimeInitializeOnLoadManager* plain = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
    DeserializeObjectFromBytes(*plain, bytes, 0);
    CheckEveryEntryResolves(*plain);
    Object::DestroyObject(plain);

    RuntimeInitializeOnLoadManager* checked = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Start(s_Tree->Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(source, 0, bytes.size());
    reader.OpenField("Base", "RuntimeInitializeOnLoadManager", nullptr, true);
    checked->TransferSafeRead(reader);
    reader.CloseField();
    reader.End();
    CheckEveryEntryResolves(*checked);
    Object::DestroyObject(checked);
    return 0;
}
