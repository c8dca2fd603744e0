/*
 * Carries out the engine's script operations on the runtime's own class, method, field and object
 * records. Handles are plain pointers to these records and are passed on unchanged, so a function
 * without a null check needs a valid one. Logic of its own is found mainly in the method search,
 * the description of arguments for a converting call, the constructor search and the shut-down
 * steps. Both searches go from a class up through its parents and stop at the first match, so the
 * most derived candidate wins.
 */
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/AsyncResult.h"
#include "Platform/Tarnix/AttributeSet.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassFactory.h"
#include "Platform/Tarnix/ClassOf.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Runtime.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Liveness.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/PendingMetadata.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/SynchronizationContext.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Platform/Tarnix/TypeRef.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/ScriptCallArguments.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdlib>
#include <cstring>

using namespace Tarnix;

namespace Scripting
{
    // --- Classes -----------------------------------------------------------------------------
    const char* GetClassName(ScriptingClassPtr klass) { return klass->GetName(); }
    const char* GetClassNamespace(ScriptingClassPtr klass) { return klass->GetNamespace(); }
    ScriptingClassPtr GetParentClass(ScriptingClassPtr klass) { return klass->GetParent(); }
    ScriptingClassPtr GetDeclaringClass(ScriptingClassPtr klass) { return klass->GetDeclaringClass(); }
    int GetClassInstanceSize(ScriptingClassPtr klass) { return klass->GetInstanceSize(); }
    bool IsValueType(ScriptingClassPtr klass) { return klass->IsValueType(); }
    bool IsEnum(ScriptingClassPtr klass) { return klass->IsEnum(); }
    bool IsInterface(ScriptingClassPtr klass) { return klass->IsInterface(); }
    bool IsAbstract(ScriptingClassPtr klass) { return klass->IsAbstract(); }
    bool IsGenericClass(ScriptingClassPtr klass) { return klass->IsGenericDefinition(); }
    bool IsGenericInstance(ScriptingClassPtr klass) { return klass->IsGenericInstance(); }
    uint32_t GetClassFlags(ScriptingClassPtr klass) { return klass->GetFlags(); }
    ScriptingImagePtr GetClassImage(ScriptingClassPtr klass) { return klass->GetImage(); }
    const char* GetClassAssemblyName(ScriptingClassPtr klass) { return klass->GetImage()->GetAssemblyName(); }

    ScriptingClassPtr GetEnumBaseType(ScriptingClassPtr klass)
    {
        // The conditional binds more loosely than the or, so enums and arrays both read the
        // element class: an enum of byte gives the byte class, an array of strings the string
        // class.
        return klass->IsEnum() || klass->IsArray() ? klass->GetElementClass() : nullptr;
    }

    int GetArrayElementSizeOfClass(ScriptingClassPtr klass)
    {
        // The step to the underlying class gives an enum the size of its integer, so an enum of
        // byte takes 1 byte; other classes are measured as they are.
        return klass->GetUnderlyingClass()->GetValueSize();
    }

    int GetArrayClassElementSize(ScriptingClassPtr arrayClass)
    {
        // Expects the array class, while GetArrayElementSizeOfClass expects the class of the
        // element; both are the same pointer type, so the compiler does not catch a mix-up.
        return arrayClass->GetElementClass()->GetValueSize();
    }

    ScriptingClassPtr GetArrayClass(ScriptingClassPtr elementClass, int rank)
    {
        return rank == 1 ? elementClass->GetArrayClass() : nullptr;
    }

    ScriptingTypePtr GetClassType(ScriptingClassPtr klass) { return klass->GetType(); }

    ScriptingObjectPtr GetClassTypeObject(ScriptingClassPtr klass)
    {
        return klass != nullptr ? klass->GetTypeObject() : nullptr;
    }

    ScriptingClassPtr GetClassFromTypeObject(ScriptingObjectPtr typeObject)
    {
        // Has no check of its own, unlike GetClassTypeObject: the runtime's function answers null
        // for null, and the tests hold it to that.
        return Tarnix::GetClassFromTypeObject(typeObject);
    }

    ScriptingClassPtr GetClassFromType(ScriptingTypePtr type) { return type->klass; }
    // The true is what makes interfaces count; HasParentClass is the choice when only base classes
    // should.
    bool IsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr candidateBase) { return klass->IsSubclassOf(candidateBase, true); }
    bool HasParentClass(ScriptingClassPtr klass, ScriptingClassPtr candidateAncestor) { return klass->HasParent(candidateAncestor); }
    bool ClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass) { return klass->HasAttribute(attributeClass); }

    // No image (corlib before the runtime is up) has no classes: the callers log what is missing.
    ScriptingClassPtr FindClassInImage(ScriptingImagePtr image, const char* nameSpace, const char* name)
    {
        return image != nullptr ? image->FindClass(nameSpace, name) : nullptr;
    }

    ScriptingClassPtr FindClassInAssembly(const char* assemblyFileName, const char* nameSpace, const char* name)
    {
        return Tarnix::FindClassInAssembly(assemblyFileName, nameSpace, name);
    }

    ScriptingImagePtr GetCorlibImage() { return Image::GetCorlib(); }
    // A null file name gives a null image, which FindClassInImage accepts, so the two can be
    // chained without a check between them.
    ScriptingImagePtr OpenAssemblyImage(const char* assemblyFileName) { return assemblyFileName != nullptr ? Image::Find(assemblyFileName) : nullptr; }
    bool InitializeRuntime() { return Tarnix::Initialize(); }
    bool IsRuntimeInitialized() { return Tarnix::IsInitialized(); }
    int GetImageClassCount(ScriptingImagePtr image) { return image->GetClassCount(); }
    ScriptingClassPtr GetImageClass(ScriptingImagePtr image, int index) { return image->GetClass(index); }
    void SetClassUserData(ScriptingClassPtr klass, void* data) { klass->SetUserData(data); }
    // Takes no class because one offset serves them all: added to a class pointer, it leads to the
    // slot that SetClassUserData fills.
    uint32_t GetClassUserDataOffset() { return Class::GetUserDataOffset(); }
    ScriptingClassPtr GetObjectClass(ScriptingObjectPtr object) { return object->GetClass(); }

    // --- Methods and fields ----------------------------------------------------------------------
    void GetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& methods)
    {
        for (const Method* method : klass->GetMethods())
            methods.push_back(method);
    }

    ScriptingMethodPtr NextMethod(ScriptingClassPtr klass, void** iterator)
    {
        // The iterator holds the index of the next method plus one (null: start).
        size_t next = reinterpret_cast<uintptr_t>(*iterator);
        // With two methods, null reads as 0, answers method 0 and stores 1; 1 answers method 1 and
        // stores 2; 2 is past the end. The iterator is left alone there, so further calls keep
        // answering null.
        if (next >= klass->GetMethods().size())
            return nullptr;
        *iterator = reinterpret_cast<void*>(next + 1);
        return klass->GetMethods()[next];
    }

    ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name, int argumentCount)
    {
        // With no filter bit set, static and instance methods both match and the base classes are
        // searched too.
        return FindMethodFiltered(klass, name, argumentCount, 0);
    }

    ScriptingMethodPtr FindMethodFiltered(ScriptingClassPtr klass, const char* name, int argumentCount, int filter)
    {
        // The first method that passes all the checks is answered, so a derived method hides a
        // base method only when it passes them itself. If a class declares F(int) and its base
        // F(), a search for F with count 0 skips the first and finds the base's.
        for (const Class* current = klass; current != nullptr; current = current->GetParent())
        {
            for (const Method* method : current->GetMethods())
            {
                if (strcmp(method->GetName(), name) != 0)
                    continue;
                // -1 switches this check off, and declaration order then decides between
                // overloads.
                if (argumentCount != -1 && method->GetParameterCount() != argumentCount)
                    continue;
                // An open generic method cannot be called until its type arguments are known, so
                // it is skipped even if name and count fit.
                if (method->IsGenericDefinition())
                    continue;
                // This bit and kInstanceOnly exclude each other: with both set, no method is left
                // to match.
                if ((filter & kStaticOnly) && method->IsInstance())
                    continue;
                if ((filter & kInstanceOnly) && method->IsStatic())
                    continue;
                // Works on top of argumentCount: with -1 it picks Pick() over Pick(int), while
                // with a count of 1 nothing can match.
                if ((filter & kNoArguments) && method->GetParameterCount() > 0)
                    continue;
                return method;
            }
            // Tested after the loop over the methods, so the starting class itself is searched in
            // full before the walk ends.
            if (filter & kDontSearchBaseClasses)
                return nullptr;
        }
        return nullptr;
    }

    const char* GetMethodName(ScriptingMethodPtr method) { return method->GetName(); }
    int GetMethodParamCount(ScriptingMethodPtr method) { return method->GetParameterCount(); }
    ScriptingTypePtr GetMethodParamType(ScriptingMethodPtr method, int index) { return method->GetParameterType(index); }
    ScriptingTypePtr GetMethodReturnType(ScriptingMethodPtr method) { return method->GetReturnType(); }
    ScriptingClassPtr GetMethodClass(ScriptingMethodPtr method) { return method->GetClass(); }
    bool IsInstanceMethod(ScriptingMethodPtr method) { return method->IsInstance(); }
    bool IsPlaceholderMethod(ScriptingMethodPtr method) { return Tarnix::IsPlaceholderMethod(method); }
    bool MethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass) { return method->HasAttribute(attributeClass); }
    bool FieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass) { return field->HasAttribute(attributeClass); }

    ScriptingMethodPtr GetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
    {
        // The search starts from the object's actual class, so a method declared by a base class
        // leads to the override that this object uses. The object must not be null, as its class
        // is read first.
        return Tarnix::GetVirtualMethod(object->GetClass(), method);
    }

    namespace
    {
        // What each argument cell holds, for the converting invoke; null marks a reference.
        Class* ArgumentClass(int type, ScriptingMethodPtr method, int index)
        {
            switch (type)
            {
                case ScriptCallArguments::kBoolean: return ClassOf<bool>();
                case ScriptCallArguments::kInt: return ClassOf<int32_t>();
                case ScriptCallArguments::kFloat: return ClassOf<float>();
                case ScriptCallArguments::kValue64:
                case ScriptCallArguments::kInt64: return ClassOf<int64_t>();
                // An enum's cell is described as a 32-bit integer, whatever integer type the
                // parameter's enum is based on.
                case ScriptCallArguments::kEnum: return ClassOf<int32_t>();
                case ScriptCallArguments::kIntPtr: return ClassOf<Tarnix::IntPtr>();
                case ScriptCallArguments::kUInt64: return ClassOf<uint64_t>();
                // A caller's struct or variable is what the parameter expects.
                case ScriptCallArguments::kStruct:
                case ScriptCallArguments::kOutReference:
                    // A record may hold more arguments than the method has parameters. With one
                    // parameter, index 1 gives null here instead of reading past the parameter
                    // list.
                    return index < method->GetParameterCount() ? method->GetParameterType(index)->klass : nullptr;
                // Kinds without a case are taken for references, so a new kind that is held by
                // value needs a case above, or its bytes would be treated as a pointer.
                default: return nullptr;
            }
        }
    }

    ScriptingObjectPtr InvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr target, const ScriptCallArguments& arguments,
                                    ScriptingExceptionPtr* exception, bool convert)
    {
        ScriptingExceptionPtr local = nullptr;
        // The runtime gets a place for the exception even when the caller passes null; the
        // exception is then dropped when this function returns.
        ScriptingExceptionPtr* slot = exception != nullptr ? exception : &local;
        // Without conversion the argument pointers go through untouched, so each must already
        // point at the exact type its parameter expects.
        if (!convert)
            return Invoke(method, target, arguments.GetArguments(), slot);
        // Left uninitialised, because the loop fills as many entries as the call below is told to
        // use. The record's count must stay within kMaxArguments.
        Class* classes[ScriptCallArguments::kMaxArguments];
        for (int i = 0; i < arguments.GetCount(); ++i)
            classes[i] = ArgumentClass(arguments.GetTypeAt(i), method, i);
        return InvokeWithConversion(method, target, arguments.GetArguments(), classes, arguments.GetCount(), slot);
    }

    void GetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& fields)
    {
        // Adds to what the list already holds, so a caller that reuses a list has to empty it
        // first.
        for (Field* field : klass->GetFields())
            fields.push_back(field);
    }

    void GetNestedClasses(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& classes)
    {
        // Returns before touching the list; entries from earlier calls stay in it.
        if (klass->IsGenericInstance())
            return;
        for (Class* nested : klass->GetNestedClasses())
            classes.push_back(nested);
    }

    ScriptingFieldPtr FindField(ScriptingClassPtr klass, const char* name) { return klass->FindField(name); }
    const char* GetFieldName(ScriptingFieldPtr field) { return field->GetName(); }
    ScriptingTypePtr GetFieldType(ScriptingFieldPtr field) { return field->GetType(); }
    ScriptingClassPtr GetFieldParentClass(ScriptingFieldPtr field) { return field->GetParent(); }
    uint16_t GetFieldFlags(ScriptingFieldPtr field) { return field->GetFlags(); }
    int GetFieldOffset(ScriptingFieldPtr field) { return field->GetOffset(); }

    // --- Types ------------------------------------------------------------------------------------
    int GetTypeKind(ScriptingTypePtr type) { return int(type->kind); }

    ScriptingClassPtr GetTypeClassOrElementClass(ScriptingTypePtr type)
    {
        // Only one array level is removed: string[] gives the string class, string[][] gives
        // string[], and a type that is no array gives its own class.
        return type->klass->IsArray() ? type->klass->GetElementClass() : type->klass;
    }

    bool IsTypeByRef(ScriptingTypePtr type) { return type->byRef; }
    bool IsOutParameter(ScriptingTypePtr type) { return type->IsOut(); }

    char* GetTypeName(ScriptingTypePtr type)
    {
        const char* name = type->klass->GetFullName();
        size_t length = strlen(name);
        // Allocated with malloc because FreeTypeName releases it with free. The extra byte is for
        // the terminator, which the copy below takes along: "Game.Outer" has 10 characters and
        // needs 11 bytes. The result is null when memory runs out.
        char* copy = static_cast<char*>(malloc(length + 1));
        if (copy != nullptr)
            memcpy(copy, name, length + 1);
        return copy;
    }

    // Accepts the null of a failed GetTypeName, as free ignores null.
    void FreeTypeName(char* name) { free(name); }

    core::string GetTypeAssemblyQualifiedName(ScriptingTypePtr type)
    {
        core::string name(type->klass->GetFullName());
        name += ", ";
        name += type->klass->GetImage()->GetAssemblyName();
        return name;
    }

    // --- Objects, strings and arrays ----------------------------------------------------------------
    ScriptingObjectPtr InstantiateObject(ScriptingClassPtr klass) { return klass->NewObject(); }

    bool RunConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
    {
        *exception = nullptr;
        // FindOwnMethod looks at one class only, so the loop climbs to the nearest class that
        // declares a parameterless constructor. A class without one thus gets its base's
        // constructor, run on the whole derived object.
        for (const Class* klass = object->GetClass(); klass != nullptr; klass = klass->GetParent())
        {
            if (const Method* constructor = klass->FindOwnMethod(".ctor", 0))
            {
                Invoke(constructor, object, nullptr, exception);
                // Ends the walk after one constructor. A script constructor calls its base's
                // constructor itself, so going on to the parents would run theirs twice.
                return *exception == nullptr;
            }
        }
        // No class in the chain declares such a constructor; this counts as success and leaves the
        // object's fields as they were.
        return true;
    }

    ScriptingObjectPtr InstantiateAndConstruct(ScriptingClassPtr klass, ScriptingExceptionPtr* exception)
    {
        *exception = nullptr;
        ScriptingObjectPtr object = klass->NewObject();
        // Skipped when allocation failed. A null object with a null exception therefore means no
        // memory, while an object with an exception means that its constructor threw. The returned
        // bool is not needed, as the exception tells the same.
        if (object != nullptr)
            RunConstructor(object, exception);
        return object;
    }

    void* Unbox(ScriptingObjectPtr boxed) { return Tarnix::Unbox(boxed); }
    void RaiseManagedException(ScriptingExceptionPtr exception) { Raise(exception); }
    ScriptingStringPtr NewString(const char* utf8) { return String::New(utf8); }
    // The length counts UTF-8 bytes, not characters: a single é counts as 2.
    ScriptingStringPtr NewStringWithLength(const char* utf8, size_t byteCount) { return String::NewWithLength(utf8, byteCount); }
    const char16_t* GetStringChars(ScriptingStringPtr string) { return string->GetChars(); }
    // Counts UTF-16 units, so a character stored as a surrogate pair counts as 2.
    int GetStringLength(ScriptingStringPtr string) { return string->GetLength(); }

    ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, int elementSize, int length)
    {
        (void)elementSize;
        return Array::NewOfElement(elementClass, length);
    }

    bool CanCreateArray(ScriptingClassPtr elementClass)
    {
        // A null element class gives a null array class, so the chain below stops before it
        // dereferences elementClass.
        Class* arrayClass = elementClass != nullptr ? elementClass->GetArrayClass() : nullptr;
        // The size test turns away classes that cannot be elements: void has size 0 and an open
        // generic definition -1.
        return arrayClass != nullptr && ClassFactory::GetEmplace(arrayClass) != nullptr && elementClass->GetValueSize() > 0;
    }

    int GetArrayLength(ScriptingArrayPtr array) { return array != nullptr ? array->GetLength() : 0; }

    void SetArrayVisibleLength(ScriptingArrayPtr array, int length) { array->SetVisibleLength(length); }

    void* GetArrayElementAddress(ScriptingArrayPtr array, int index, int elementSize)
    {
        return array->GetElementAddress(index, elementSize);
    }

    void SetArrayElement(ScriptingArrayPtr array, int index, ScriptingObjectPtr value)
    {
        // The store goes through Assign because an array element is heap memory holding a
        // reference. The step is the size of a pointer, so the array must hold references: in an
        // array of 4-byte integers, index 1 would land on element 2 and overwrite element 3 as
        // well. Neither the index nor the value's class is checked here.
        ScriptingReferenceWrapper::Assign(array->GetElementAddress(index, sizeof(void*)), value);
    }

    // --- Collector, threads and liveness -------------------------------------------------------------
    void CollectGarbage() { Collector::Collect(); }
    void CollectAndReleaseMemory() { Collector::CollectAndReleaseMemory(); }
    bool CollectIncrementalStep() { return Collector::CollectIncrementalStep(); }
    bool IsIncrementalCollection() { return Collector::IsIncremental(); }
    int64_t GetIncrementalTimeSlice() { return Collector::GetIncrementalTimeSlice(); }
    // The unit is nanoseconds, so a slice of 3 milliseconds is passed as 3000000.
    void SetIncrementalTimeSlice(int64_t nanoseconds) { Collector::SetIncrementalTimeSlice(nanoseconds); }
    size_t GetUsedHeapSize() { return Collector::GetUsedHeapSize(); }
    size_t GetHeapSize() { return Collector::GetHeapSize(); }
    int RunPendingFinalizers() { return Tarnix::IsInitialized() ? Tarnix::Finalizers::RunPending() : 0; }
    void ReleaseScriptObjectsAtShutdown()
    {
        if (!Tarnix::IsInitialized())
            return;
        // Dropped before the collection, so that objects which only the context kept alive are
        // found dead by it.
        Tarnix::SynchronizationContext::SetSynchronizationContext(nullptr);
        Collector::Collect();
        // Comes after the collection, since finalisers run for the objects that a collection has
        // found dead; the other way round, those found just now would be left over.
        Tarnix::Finalizers::RunPending();
    }
    void ShutdownThreadPool()
    {
        if (Tarnix::IsInitialized())
            Tarnix::ShutdownThreadPool();
    }
    int ReleaseUnusedScriptMemory() { return 0; }
    ScriptingDomainPtr GetDomain() { return Tarnix::GetDomain(); }
    // A null result means that the thread was not attached, which is how ScriptingThreadScope
    // reads it.
    ScriptingObjectPtr AttachCurrentThread(ScriptingDomainPtr domain) { return Tarnix::AttachCurrentThread(domain); }
    bool IsCurrentThreadAttached() { return Tarnix::IsCurrentThreadAttached(); }

    ScriptingLivenessStatePtr LivenessBegin(ScriptingClassPtr filter, int maxCount, LivenessReportCallback report, void* userData,
                                            LivenessCallback onEnd, LivenessCallback onBegin)
    {
        // onEnd comes before onBegin in this list, and both have the same type, so swapping them
        // would compile without a warning.
        return Tarnix::LivenessBegin(filter, maxCount, report, userData, onEnd, onBegin);
    }

    // The state comes from LivenessBegin, is shared by the passes from roots and from statics, and
    // goes to LivenessEnd last.
    void LivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessStatePtr state) { Tarnix::LivenessFromRoot(root, state); }
    void LivenessFromStatics(ScriptingLivenessStatePtr state) { Tarnix::LivenessFromStatics(state); }
    void LivenessEnd(ScriptingLivenessStatePtr state) { Tarnix::LivenessEnd(state); }

    // --- Custom attributes ------------------------------------------------------------------------------
    ScriptingAttributeInfoPtr GetClassAttributes(ScriptingClassPtr klass) { return klass->GetAttributes(); }
    ScriptingAttributeInfoPtr GetMethodAttributes(ScriptingMethodPtr method) { return method->GetAttributes(); }
    ScriptingAttributeInfoPtr GetFieldAttributes(ScriptingFieldPtr field) { return field->GetAttributes(); }
    // A member without attributes has a null info, and this function and the two below dereference
    // it, so callers have to test for null first.
    bool AttributesContain(ScriptingAttributeInfoPtr info, ScriptingClassPtr attributeClass) { return info->Contains(attributeClass); }
    ScriptingObjectPtr GetAttribute(ScriptingAttributeInfoPtr info, ScriptingClassPtr attributeClass) { return info->Construct(attributeClass); }
    ScriptingArrayPtr ConstructAttributes(ScriptingAttributeInfoPtr info) { return info->ConstructAll(); }
    void FreeAttributes(ScriptingAttributeInfoPtr info) { (void)info; }

    const char* GetDebuggerAgentOptions() { return ""; }
}
