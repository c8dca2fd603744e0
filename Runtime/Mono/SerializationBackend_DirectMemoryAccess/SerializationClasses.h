#pragma once
// The script classes the command builder recognises, looked up once when the transfer tables
// are built (main thread) and read on any thread afterwards.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

struct SerializationClasses
{
    ScriptingImagePtr corlib = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr fixedBufferAttribute = nullptr;
    ScriptingClassPtr object = nullptr; // TrelmEngine.Object
    ScriptingClassPtr monoBehaviour = nullptr;
    ScriptingClassPtr scriptableObject = nullptr;
    ScriptingClassPtr callbackReceiver = nullptr; // ISerializationCallbackReceiver
    ScriptingMethodPtr onBeforeSerialize = nullptr;
    ScriptingMethodPtr onAfterDeserialize = nullptr;
    ScriptingClassPtr serializeField = nullptr;
    ScriptingClassPtr formerlySerializedAs = nullptr; // its former name in the string field "m_oldName"
    ScriptingClassPtr serializePrivateVariables = nullptr;
    ScriptingClassPtr serializeReference = nullptr;
    ScriptingClassPtr exposedReference = nullptr;
};

const SerializationClasses& GetSerializationClasses();
void RefreshSerializationClasses();

// The core library's generic class of that metadata name ("List`1", "Dictionary`2"), or an
// instance of it.
bool IsCorlibGenericClass(ScriptingClassPtr klass, const char* metadataName);
