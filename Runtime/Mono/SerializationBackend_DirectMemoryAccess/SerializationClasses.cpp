/*
 * Keeps one process-wide table of the script classes and methods that serialization has to
 * recognise. RefreshSerializationClasses fills it, GetSerializationClasses hands out a reference
 * to it, and IsCorlibGenericClass compares against its corlib image, so a refresh has to come
 * before the other two give useful answers.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationClasses.h"

#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstring>

namespace
{
    SerializationClasses s_SerializationClasses;
}

const SerializationClasses& GetSerializationClasses()
{
    return s_SerializationClasses;
}

void RefreshSerializationClasses()
{
    using namespace CoreScriptingClassSlot;
    const ScriptingClassTable& core = GetCoreScriptingClasses();
    SerializationClasses& classes = s_SerializationClasses;
    // Has to come first: the two lookups below search this image.
    classes.corlib = Scripting::GetCorlibImage();
    classes.multicastDelegate = Scripting::FindClassInImage(classes.corlib, "System", "MulticastDelegate");
    classes.fixedBufferAttribute = Scripting::FindClassInImage(classes.corlib, "System.Runtime.CompilerServices", "FixedBufferAttribute");
    classes.object = core.GetClass(kObject);
    classes.monoBehaviour = core.GetClass(kMonoBehaviour);
    classes.scriptableObject = core.GetClass(kScriptableObject);
    classes.callbackReceiver = core.GetClass(kISerializationCallbackReceiver);
    classes.onBeforeSerialize = core.GetMethod(kISerializationCallbackReceiver_OnBeforeSerialize);
    classes.onAfterDeserialize = core.GetMethod(kISerializationCallbackReceiver_OnAfterDeserialize);
    classes.serializeField = core.GetClass(kSerializeField);
    classes.formerlySerializedAs = core.GetClass(kFormerlySerializedAsAttribute);
    classes.serializePrivateVariables = core.GetClass(kSerializePrivateVariables);
    classes.serializeReference = core.GetClass(kSerializeReference);
    classes.exposedReference = core.GetClass(kExposedReference_1);
}

bool IsCorlibGenericClass(ScriptingClassPtr klass, const char* metadataName)
{
    // The null test guards the calls after it. The image comparison keeps out a class of the same
    // name from another assembly, and the name must match whole: "List" does not match "List`1".
    // The namespace is not compared.
    return klass != nullptr && Scripting::GetClassImage(klass) == s_SerializationClasses.corlib &&
           strcmp(Scripting::GetClassName(klass), metadataName) == 0;
}
