/*
 * Decides whether a script field takes part in serialization and reports object nesting that goes
 * too deep. ShouldTransferField first applies the rules that exclude a field whatever its
 * visibility, then the depth limit, and last the rules that admit it: public access or one of
 * three attributes. The list passed in remembers whether the depth warning was given. The
 * hierarchy in that warning comes from the parent pointers of the descriptors, which must
 * therefore still be alive.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstdio>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ShouldTransferField"

namespace
{
    constexpr uint16_t kFieldStatic = 0x10;
    constexpr uint16_t kFieldInitOnly = 0x20;
    constexpr uint16_t kFieldNotSerialized = 0x80;
    // Access is a three-bit number and not a set of flags, so it has to be masked and compared as
    // a whole. A public static field, 0x16, gives 0x16 & 0x7 = 0x6.
    constexpr uint16_t kFieldAccessMask = 0x7;
    constexpr uint16_t kFieldPublic = 0x6;
    constexpr int32_t kTypeCodeClass = 0x12;
    constexpr int32_t kTypeCodeArray = 0x1d;

    // "Namespace::Class.field", or "Class.field" in the global namespace.
    core::string FieldPathName(const SerializationFieldDescriptor& field)
    {
        const char* nameSpace = Scripting::GetClassNamespace(field.declaringClass);
        const char* className = Scripting::GetClassName(field.declaringClass);
        // snprintf cuts a longer path at 511 characters and still terminates it, so very long
        // names are shortened in the message.
        char text[512];
        if (nameSpace[0] != '\0')
            snprintf(text, sizeof(text), "%s::%s.%s", nameSpace, className, field.name);
        else
            snprintf(text, sizeof(text), "%s.%s", className, field.name);
        return core::string(text, kMemTempAlloc);
    }

    // The script asset of the class, for the log record; the script list is the main thread's.
    int32_t DeclaringScriptInstanceID(ScriptingClassPtr klass)
    {
        // On other threads the manager is not touched and the result is 0, so the warning is
        // logged without a script asset.
        ScriptingManager* manager = IsMainThread() ? GetMonoManagerPtr() : nullptr;
        MonoScript* script = manager != nullptr ? FindMonoScriptByClass(manager->GetScripts(), klass) : nullptr;
        return script != nullptr ? script->GetInstanceID() : 0;
    }

    void ReportDepthLimit(const SerializationFieldDescriptor& field)
    {
        core::string hierarchy(kMemTempAlloc);
        for (const SerializationFieldDescriptor* at = &field; at != nullptr; at = at->parent)
        {
            // A path has at most 511 characters, so depth, separator and line break fit into 600
            // without cutting the line.
            char line[600];
            snprintf(line, sizeof(line), "%i: %s\n", at->depth, FieldPathName(*at).c_str());
            hierarchy.append(line, strlen(line));
        }
        TRELM_WARNING_AT_LINE(128, DeclaringScriptInstanceID(field.declaringClass),
                                "Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one or "
                                "more of your serialized classes.\n\nSerialization hierarchy:\n%s",
                                kSerializationDepthLimit, FieldPathName(field).c_str(), hierarchy.c_str());
    }
}

bool ShouldTransferField(SerializationCommandList& list, ScriptingClassPtr declaringClass, int32_t depth, SerializationFieldDescriptor& field)
{
    // Comes before every return, so no flags from earlier use survive, even on a rejected field.
    field.metaFlags = 0;
    if ((field.attributeFlags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    if (IsCorlibGenericClass(field.fieldClass, "Dictionary`2"))
        return false;

    const SerializationClasses& classes = GetSerializationClasses();
    if (field.typeCode == kTypeCodeClass)
    {
        if (classes.multicastDelegate != nullptr && Scripting::HasParentClass(field.fieldClass, classes.multicastDelegate))
            return false;
        // A field of its own class nests without end unless it is an engine-object reference.
        if (field.fieldClass == declaringClass &&
            (classes.object == nullptr || !Scripting::HasParentClass(declaringClass, classes.object)))
            return false;
    }

    // Ends longer cycles, such as A holding B holding A, which the own-class rule above does not
    // catch. Arrays are recognized by type code because fieldClass holds their element class.
    if (depth > kSerializationDepthLimit &&
        (field.typeCode == kTypeCodeClass || field.typeCode == kTypeCodeArray || IsCorlibGenericClass(field.fieldClass, "List`1")))
    {
        if (!list.depthWarningReported)
        {
            ReportDepthLimit(field);
            list.depthWarningReported = true;
        }
        return false;
    }

    // Stands before the access checks, so a dotted name excludes even a public field.
    if (strchr(field.name, '.') != nullptr)
        return false;

    if ((field.attributeFlags & kFieldAccessMask) == kFieldPublic)
        return true;
    // From here on the field is not public and needs an attribute on its class or on itself. An
    // attribute class that was not found counts as not applied.
    if (classes.serializePrivateVariables != nullptr && Scripting::ClassHasAttribute(declaringClass, classes.serializePrivateVariables))
        return true;
    if (classes.serializeField != nullptr && Scripting::FieldHasAttribute(field.field, classes.serializeField))
        return true;
    return classes.serializeReference != nullptr && Scripting::FieldHasAttribute(field.field, classes.serializeReference);
}
