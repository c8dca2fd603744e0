// libFuzzer target: JSON text read into script objects through the JSON utility. Byte 0 selects
// the script class (a field and an array of every member row; nested values, engine-object
// references and their arrays; callbacks; SerializeReference fields and the references
// section; GUI styles as the GUI module's style class); the rest is the text, read into a new object and over an existing one, which is
// then written back out. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/JSONSerialize/JSONSerializeModule.h"
#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    StartObjectModel(&ScriptingTest::RegisterScriptingNativeTestTypes);
    SerializationTest::StartSerializationTestScripting();
    SetIIMGUI(&SerializationTest::GetStyleOnlyGUIModule());
    InitializeJSONSerializeModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    if (size < 1)
        return 0;
    Tarnix::Class* const classes[] = { SerializationTest::AllRows::StaticClass(), SerializationTest::Composite::StaticClass(),
                                       SerializationTest::WithCallbacks::StaticClass(), SerializationTest::Zoo::StaticClass(),
                                       SerializationTest::Dog::StaticClass(), SerializationTest::WithStyles::StaticClass() };
    Tarnix::Class* klass = classes[size_t(data[0]) % (sizeof(classes) / sizeof(classes[0]))];
    const core::string text(reinterpret_cast<const char*>(data + 1), size - 1, kMemTempAlloc);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr created = JSONUtility::FromJSON(text, nullptr, klass, &exception);
    ScriptingObjectPtr existing = klass->NewObject();
    exception = nullptr;
    JSONUtility::FromJSON(text, existing, nullptr, &exception);
    JSONUtility::ObjectToJSON(existing, false);
    if (created != nullptr)
        JSONUtility::ObjectToJSON(created, true);
    return 0;
}
