#pragma once
// ManagedAttributeManager: the three engine rules that scripts set with class attributes
// (one instance per game object, required components, default execution order), answered once
// per script class and cached until the script classes change (ClearCaches). Underneath,
// AttributeSearch walks a class's custom attributes for a filter of attribute classes, each
// searched by the usage rules the attribute class declares. The caches are locked: script
// caches, which ask for the execution order, are built on loading threads too.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct AttributeUsageInfo
{
    uint8_t allowMultiple;
    uint8_t inherited;
    int32_t targets; // 4 class, 8 struct, 16 enum, 32 constructor, 64 method, 1024 interface; -1 all
};

struct AttributeFilter
{
    static constexpr uint32_t kMaxClasses = 16;
    enum Mode : int32_t
    {
        kClassAttributes = 1,
        kMethodAttributes = 2
    };

    explicit AttributeFilter(int32_t mode_) : mode(mode_) {}
    // Also reads the class's usage rules. False (nothing added) when the filter is full.
    bool Add(ScriptingClassPtr attributeClass);
    // The mode without the kinds no entry's targets permit.
    int32_t EffectiveMode() const;

    int32_t mode;
    uint8_t flags[2] = {};
    uint32_t count = 0;
    ScriptingClassPtr classes[kMaxClasses] = {};
    AttributeUsageInfo usage[kMaxClasses] = {};
};

// The usage rules an attribute class declares for itself (defaults: single, inherited, all
// targets).
AttributeUsageInfo GetAttributeUsage(ScriptingClassPtr attributeClass);

// One search over the class attributes of a class; each Next reports the following match.
class AttributeSearch
{
public:
    AttributeSearch();
    ~AttributeSearch();
    AttributeSearch(const AttributeSearch&) = delete;
    AttributeSearch& operator=(const AttributeSearch&) = delete;

    // The filter must outlive the search.
    void Begin(ScriptingClassPtr klass, const AttributeFilter& filter);
    // This search with the result set, or null when no further match exists.
    AttributeSearch* Next();
    // The n-th constructed attribute of the result counting only the matched class and its
    // subclasses; null past the end. Builds the objects on first use.
    ScriptingObjectPtr GetInstance(int n);
    int GetInstanceCount();

    // Field n of the result's n-th object; 0 or null for a null field or a missing object.
    int32_t ReadIntField(ScriptingFieldPtr field, int n);
    ScriptingObjectPtr ReadObjectField(ScriptingFieldPtr field, int n);

    bool found = false;
    ScriptingClassPtr matchedClass = nullptr;
    ScriptingAttributeInfoPtr matchedInfo = nullptr;
    ScriptingClassPtr carryingClass = nullptr;

private:
    void ReleaseResult();
    void FreeCollected();
    void ConstructInstances();

    enum State
    {
        kIdle,
        kFirstStep,
        kEntries,
        kFinished
    };

    ScriptingClassPtr m_StartClass = nullptr;
    const AttributeFilter* m_Filter = nullptr;
    ScriptingClassPtr m_Class = nullptr;
    ScriptingAttributeInfoPtr m_Info = nullptr;
    dynamic_array<ScriptingAttributeInfoPtr> m_Collected;
    uint32_t m_NextEntry = 0;
    State m_State = kIdle;
    ScriptingGCHandle m_Instances;
    bool m_InstancesBuilt = false;
    int m_InstanceCount = 0;
};

class alignas(16) ManagedAttributeManager
{
public:
    // Engine initialisation without graphics / shut-down.
    static void Create();
    static void Destroy();

    // The most-base class of the chain from klass that carries "DisallowMultipleComponent".
    static ScriptingClassPtr GetDisallowMultipleClass(ScriptingClassPtr klass);
    // Cleared first; a requirement of a base class appears once per class from klass to it.
    static void GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& classes);
    // "m_Order" of its "DefaultExecutionOrder" attribute, else 0.
    static int32_t GetDefaultExecutionOrder(ScriptingClassPtr klass);
    static void ClearCaches();
};

// Null before Create and after Destroy.
ManagedAttributeManager* GetManagedAttributeManager();
