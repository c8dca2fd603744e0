// libFuzzer target: the script-field readers over outside bytes. Byte 0 bit 0 selects the other
// byte order, the bits above it the script class read into (a field and an array of every member
// row; nested values, engine-object references and their arrays; callbacks; SerializeReference
// fields; wrapped engine values; GUI styles as the GUI module's style class); then a type tree
// in the blob form of format version 19; the rest is an object's data, read first through the
// stored tree (checked read), then as plain stream data. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    StartObjectModel(&ScriptingTest::RegisterScriptingNativeTestTypes);
    // Before the script manager starts, which builds the kinds' rows.
    SetIIMGUI(&SerializationTest::GetStyleOnlyGUIModule());
    SerializationTest::StartSerializationTestScripting();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    if (size < 1)
        return 0;
    const bool swap = (data[0] & 1) != 0;
    const uint8_t* position = data + 1;
    const uint8_t* end = data + size;
    TypeTree tree;
    if (!TypeTree::ReadTypeTree(tree, position, end, 19, swap))
        return 0;
    dynamic_array<uint8_t> bytes;
    bytes.resize_uninitialized(size_t(end - position));
    if (!bytes.empty())
        memcpy(bytes.data(), position, bytes.size());

    Tarnix::Class* const classes[] = { SerializationTest::AllRows::StaticClass(), SerializationTest::Composite::StaticClass(),
                                       SerializationTest::WithCallbacks::StaticClass(), SerializationTest::Zoo::StaticClass(),
                                       SerializationTest::WithValues::StaticClass(), SerializationTest::WithStyles::StaticClass() };
    Tarnix::Class* klass = classes[size_t(data[0] >> 1) % (sizeof(classes) / sizeof(classes[0]))];
    Tarnix::Object* instance = klass->NewObject();
    {
        MemoryCacheReader source(bytes);
        SafeBinaryRead reader;
        reader.Start(tree.Root(), 0, bytes.size(), swap ? kSwapEndianess : 0, kMemDefault).InitRead(source, 0, bytes.size());
        if (reader.OpenField("Base", klass->GetName(), nullptr, true) != 0)
        {
            TransferScriptObjectSafeRead(reader, instance, klass);
            reader.CloseField();
        }
        reader.End();
    }
    {
        MemoryCacheReader source(bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, bytes.size());
        TransferScriptObjectStreamRead(reader, instance, klass);
        reader.GetCachedReader().End();
    }
    return 0;
}
