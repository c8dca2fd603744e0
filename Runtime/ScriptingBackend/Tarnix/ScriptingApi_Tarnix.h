#pragma once
// The engine's only road to the script runtime: each operation is one forward to Tarnix and
// fixes what engine code relies on (which inputs may be null, what "none" looks like, UTF-8 on
// the engine side and UTF-16 inside managed strings).
//
//   Classes ........ GetClassName .. GetObjectClass
//   Methods, fields  GetMethods .. GetFieldOffset
//   Types .......... GetTypeKind .. GetTypeAssemblyQualifiedName
//   Objects ........ InstantiateObject .. SetArrayElement
//   Collector ...... CollectGarbage .. LivenessEnd
//   Attributes ..... GetClassAttributes .. FreeAttributes
//   Internal calls . AddInternalCall, AddInternalCallObserver
//
// Null-safe operations say so; the others expect non-null handles. Results that are managed
// references come back as return values (caller's stack or registers, where the collector
// sees them); stores into other memory go through ScriptingReferenceWrapper::Assign.
// Main thread, or an engine thread attached to the runtime.

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

template<typename T> class dynamic_array;
class ScriptCallArguments;

namespace Scripting
{
    // --- Classes ---------------------------------------------------------------------------
    const char* GetClassName(ScriptingClassPtr klass);
    // "" for the global namespace.
    const char* GetClassNamespace(ScriptingClassPtr klass);
    ScriptingClassPtr GetParentClass(ScriptingClassPtr klass);
    ScriptingClassPtr GetDeclaringClass(ScriptingClassPtr klass);
    // Bytes including the 16-byte object header.
    int GetClassInstanceSize(ScriptingClassPtr klass);
    bool IsValueType(ScriptingClassPtr klass);
    bool IsEnum(ScriptingClassPtr klass);
    bool IsInterface(ScriptingClassPtr klass);
    bool IsAbstract(ScriptingClassPtr klass);
    bool IsGenericClass(ScriptingClassPtr klass);
    bool IsGenericInstance(ScriptingClassPtr klass);
    uint32_t GetClassFlags(ScriptingClassPtr klass);
    ScriptingImagePtr GetClassImage(ScriptingClassPtr klass);
    const char* GetClassAssemblyName(ScriptingClassPtr klass);
    // Enums: the underlying integer class; array classes: the element class; else null.
    ScriptingClassPtr GetEnumBaseType(ScriptingClassPtr klass);
    // Bytes of one value in a field or array element: 0 void, 1/2/4/8 primitives, the value
    // size for other value types (an enum its underlying type's), 8 for references; -1 when
    // the kind has no size.
    int GetArrayElementSizeOfClass(ScriptingClassPtr klass);
    int GetArrayClassElementSize(ScriptingClassPtr arrayClass);
    // Rank 1 only (the runtime has no multi-dimensional arrays): null otherwise.
    ScriptingClassPtr GetArrayClass(ScriptingClassPtr elementClass, int rank);
    ScriptingTypePtr GetClassType(ScriptingClassPtr klass);
    // Null-safe.
    ScriptingObjectPtr GetClassTypeObject(ScriptingClassPtr klass);
    // Null-safe.
    ScriptingClassPtr GetClassFromTypeObject(ScriptingObjectPtr typeObject);
    ScriptingClassPtr GetClassFromType(ScriptingTypePtr type);
    // Interfaces count.
    bool IsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr candidateBase);
    // The class itself or an ancestor; interfaces do not count.
    bool HasParentClass(ScriptingClassPtr klass, ScriptingClassPtr candidateAncestor);
    bool ClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
    ScriptingClassPtr FindClassInImage(ScriptingImagePtr image, const char* nameSpace, const char* name);
    // By assembly file name ("TrelmEngine.CoreModule.dll"); null when image or class is absent.
    ScriptingClassPtr FindClassInAssembly(const char* assemblyFileName, const char* nameSpace, const char* name);
    ScriptingImagePtr GetCorlibImage();
    // The compiled-in image of that assembly file ("TrelmEngine.CoreModule.dll"), or null.
    ScriptingImagePtr OpenAssemblyImage(const char* assemblyFileName);
    // Starts the runtime on the calling (main) thread; idempotent. False when it cannot start.
    bool InitializeRuntime();
    bool IsRuntimeInitialized();
    int GetImageClassCount(ScriptingImagePtr image);
    ScriptingClassPtr GetImageClass(ScriptingImagePtr image, int index);
    void SetClassUserData(ScriptingClassPtr klass, void* data);
    // Byte offset of the user-data slot in a class record (asked once at start-up).
    uint32_t GetClassUserDataOffset();
    ScriptingClassPtr GetObjectClass(ScriptingObjectPtr object);

    // --- Methods and fields -----------------------------------------------------------------
    // Appends the methods the class itself declares, in metadata order.
    void GetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& methods);
    // Next declared method after *iterator (start with null); null at the end.
    ScriptingMethodPtr NextMethod(ScriptingClassPtr klass, void** iterator);

    enum MethodFilter
    {
        kInstanceOnly = 1,
        kStaticOnly = 2,
        kNoArguments = 4,
        kDontSearchBaseClasses = 8
    };
    // argumentCount -1 = any. Open generic methods never match.
    ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name, int argumentCount);
    ScriptingMethodPtr FindMethodFiltered(ScriptingClassPtr klass, const char* name, int argumentCount, int filter);
    const char* GetMethodName(ScriptingMethodPtr method);
    int GetMethodParamCount(ScriptingMethodPtr method);
    ScriptingTypePtr GetMethodParamType(ScriptingMethodPtr method, int index);
    ScriptingTypePtr GetMethodReturnType(ScriptingMethodPtr method);
    ScriptingClassPtr GetMethodClass(ScriptingMethodPtr method);
    bool IsInstanceMethod(ScriptingMethodPtr method);
    // The placeholder of a script API whose subsystem is not built yet: calling it only raises
    // NotImplementedException, so the engine's calls into script code skip it. Null-safe (false).
    bool IsPlaceholderMethod(ScriptingMethodPtr method);
    bool MethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
    bool FieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
    ScriptingMethodPtr GetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);
    // Calls the method (target null for static ones) with the record's argument pointers; with
    // convert set each argument is first converted to its parameter's type. A script
    // exception lands in *exception (never propagates) and the result is null. Value results
    // come back boxed.
    ScriptingObjectPtr InvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr target, const ScriptCallArguments& arguments,
                                    ScriptingExceptionPtr* exception, bool convert);
    void GetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& fields);
    // Directly nested classes in declaration order; none for generic instances.
    void GetNestedClasses(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& classes);
    // The class's own field of that name, else the nearest base class's; null when none.
    ScriptingFieldPtr FindField(ScriptingClassPtr klass, const char* name);
    const char* GetFieldName(ScriptingFieldPtr field);
    ScriptingTypePtr GetFieldType(ScriptingFieldPtr field);
    ScriptingClassPtr GetFieldParentClass(ScriptingFieldPtr field);
    uint16_t GetFieldFlags(ScriptingFieldPtr field);
    // From the start of the object, header included.
    int GetFieldOffset(ScriptingFieldPtr field);

    // --- Types ------------------------------------------------------------------------------
    // Element-type code of the metadata.
    int GetTypeKind(ScriptingTypePtr type);
    ScriptingClassPtr GetTypeClassOrElementClass(ScriptingTypePtr type);
    bool IsTypeByRef(ScriptingTypePtr type);
    bool IsOutParameter(ScriptingTypePtr type);
    // "Namespace.Name"; the caller frees it with FreeTypeName.
    char* GetTypeName(ScriptingTypePtr type);
    void FreeTypeName(char* name);
    // "Namespace.Name, Assembly".
    core::string GetTypeAssemblyQualifiedName(ScriptingTypePtr type);

    // --- Objects, strings and arrays -------------------------------------------------------------
    // Zeroed fields, no constructor; null when allocation fails.
    ScriptingObjectPtr InstantiateObject(ScriptingClassPtr klass);
    // Allocates and runs the parameterless constructor; its exception lands in *exception and
    // the object is still answered. (The binding forms are in ScriptingWrapper.h.)
    ScriptingObjectPtr InstantiateAndConstruct(ScriptingClassPtr klass, ScriptingExceptionPtr* exception);
    // Runs the parameterless constructor on an existing object; false with *exception set
    // when it throws.
    bool RunConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
    void* Unbox(ScriptingObjectPtr boxed);
    // Raises into the managed caller; only from internal-call implementations.
    [[noreturn]] void RaiseManagedException(ScriptingExceptionPtr exception);
    ScriptingStringPtr NewString(const char* utf8);
    ScriptingStringPtr NewStringWithLength(const char* utf8, size_t byteCount);
    const char16_t* GetStringChars(ScriptingStringPtr string);
    int GetStringLength(ScriptingStringPtr string);
    // UTF-8 under the string label; null-safe (empty). Unpaired surrogates become U+FFFD.
    core::string StringToCoreString(ScriptingStringPtr string);
    // elementSize is ignored (the class knows it); elements zeroed.
    ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, int elementSize, int length);
    // Whether NewArray can make arrays of the class: the runtime makes only arrays whose C++
    // array type is compiled in (an element class no native code makes arrays of has none).
    bool CanCreateArray(ScriptingClassPtr elementClass);
    // Null-safe (0).
    int GetArrayLength(ScriptingArrayPtr array);
    // The length scripts see, at most the length the array was made with (the caller keeps it).
    void SetArrayVisibleLength(ScriptingArrayPtr array, int length);
    // Array start + 32 + index * elementSize; no bounds check.
    void* GetArrayElementAddress(ScriptingArrayPtr array, int index, int elementSize);
    void SetArrayElement(ScriptingArrayPtr array, int index, ScriptingObjectPtr value);

    // --- Collector, threads and liveness ----------------------------------------------------------
    // A full collection.
    void CollectGarbage();
    void CollectAndReleaseMemory();
    bool CollectIncrementalStep();
    bool IsIncrementalCollection();
    int64_t GetIncrementalTimeSlice();
    void SetIncrementalTimeSlice(int64_t nanoseconds);
    size_t GetUsedHeapSize();
    size_t GetHeapSize();
    // Runs the finalisers of the script objects the collections found dead (main thread); until
    // then those objects and what their finalisers release stay allocated. 0 before the runtime
    // starts. Answers how many objects were finalised.
    int RunPendingFinalizers();
    // At shut-down, main thread: drops the thread's synchronization context, collects and runs
    // the finalisers, so that what dead script objects hold outside the collector's heap (monitor
    // records, native operations) is freed. Nothing before the runtime starts.
    void ReleaseScriptObjectsAtShutdown();
    // First at shut-down, main thread: the runtime's thread-pool threads run what is queued to
    // them and end. Nothing before the runtime starts.
    void ShutdownThreadPool();
    // Nothing to release in this runtime: 0.
    int ReleaseUnusedScriptMemory();
    ScriptingDomainPtr GetDomain();
    ScriptingObjectPtr AttachCurrentThread(ScriptingDomainPtr domain);
    bool IsCurrentThreadAttached();

    typedef void (*LivenessReportCallback)(ScriptingObjectPtr* objects, int count, void* userData);
    typedef void (*LivenessCallback)();
    ScriptingLivenessStatePtr LivenessBegin(ScriptingClassPtr filter, int maxCount, LivenessReportCallback report, void* userData,
                                            LivenessCallback onEnd, LivenessCallback onBegin);
    void LivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessStatePtr state);
    void LivenessFromStatics(ScriptingLivenessStatePtr state);
    void LivenessEnd(ScriptingLivenessStatePtr state);

    // --- Custom attributes ---------------------------------------------------------------------
    // Null when the member carries none.
    ScriptingAttributeInfoPtr GetClassAttributes(ScriptingClassPtr klass);
    ScriptingAttributeInfoPtr GetMethodAttributes(ScriptingMethodPtr method);
    ScriptingAttributeInfoPtr GetFieldAttributes(ScriptingFieldPtr field);
    bool AttributesContain(ScriptingAttributeInfoPtr info, ScriptingClassPtr attributeClass);
    ScriptingObjectPtr GetAttribute(ScriptingAttributeInfoPtr info, ScriptingClassPtr attributeClass);
    ScriptingArrayPtr ConstructAttributes(ScriptingAttributeInfoPtr info);
    void FreeAttributes(ScriptingAttributeInfoPtr info);

    // The debugger-agent options handed to the runtime: always "", so no agent starts.
    const char* GetDebuggerAgentOptions();
}

// --- Internal calls -----------------------------------------------------------------------------
typedef void (*InternalCallObserver)(const char* name, const void* function);
// "Namespace.Class::Method": tells every observer (in registration order), then registers the
// pair with the runtime. Before the runtime initialises, main thread.
void AddInternalCall(const char* name, const void* function);
void AddInternalCallObserver(InternalCallObserver observer);
// Registered for a call whose native function is not written yet: script code calling it gets
// System.NotImplementedException "<name> is not implemented yet".
const void* GetNotImplementedInternalCall();
// Runtime clean-up: empties the observer list and frees it.
void ClearInternalCallObservers();
