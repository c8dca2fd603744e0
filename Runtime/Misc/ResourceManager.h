#pragma once
// The two name tables of engine objects:
//   BuiltinResourceManager ... the objects of the engine's default-resources file by class and
//                              name ("Internal-ErrorShader.shader", "Arial.ttf", ...)
//   ResourceManager .......... the global manager of slot 12, loaded from the game data: the
//                              paths of the project's Resources folders to objects
//                              ("m_Container", several objects per path) and, per object, the
//                              objects to load before it ("m_DependentAssets"). Paths are stored
//                              in lower case; they sort byte by byte as unsigned values, and the
//                              entries of one path keep the order in which they were added (read).
// Main thread only.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <string_view>

// --- BuiltinResourceManager ------------------------------------------------------------------------

class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;
        const TypeRecord* type;
        int64_t localIdentifier;   // in the resource file
        int32_t instanceID;
        uint8_t flag;              // given at registration; nothing reads it
    };

    explicit BuiltinResourceManager(MemLabelId label);
    ~BuiltinResourceManager();

    // Fills the table from "Library/trelm default resources" and opens it. Entries whose class
    // is not registered in this build are left out. Sorted by name, then persistent type ID.
    void RegisterBuiltinResources();
    // Appends an entry (the table is not re-sorted); the instance ID of (resource file, local
    // identifier), without loading.
    int32_t RegisterResource(int64_t localIdentifier, const char* name, const TypeRecord* type, uint8_t flag);

    // The object of exactly this class and name, loaded on first use. A missing or wrongly typed
    // resource logs "The resource <name> could not be loaded from the resource file!" and gives
    // null. Before the table is open only "Soft.psd" and "Default-Material.mat" are looked up;
    // others give null silently.
    Object* GetResource(const TypeRecord* type, const char* name);
    // 0 when absent; no log, no load.
    int32_t GetResourceInstanceID(const TypeRecord* type, const char* name) const;
    // Deletes the entry's object when it is loaded.
    void UnloadResource(const TypeRecord* type, const char* name);
    // Destroys every loaded object of the table and empties it (graphics clean-up).
    void DestroyAllLoaded();
    // Empties the table as DestroyAllLoaded does and closes it, as it was before it was filled
    // (a table filled over a test's own files must not outlive them).
    void Close();

    bool IsOpen() const { return m_Open; }
    const core::string& GetResourcePath() const { return m_ResourcePath; }
    const dynamic_array<Resource>& GetResources() const { return m_Resources; }

private:
    const Resource* Find(const TypeRecord* type, const char* name) const;

    dynamic_array<Resource> m_Resources;
    core::string m_ResourcePath;
    bool m_Open;
};

BuiltinResourceManager& GetBuiltinResourceManager();
// Set once the table is built; cleared when it is created and at its clean-up.
bool AreBuiltinResourcesInitialized();

// The script API's look-up: the wrapper of the built-in resource of the native class that
// klass stands for, when its script class is klass or derives from it; else null. An empty
// path raises ArgumentException "Invalid path".
ScriptingObjectPtr GetBuiltinResource(ScriptingClassPtr klass, std::string_view path);

// --- ResourceManager -------------------------------------------------------------------------------

// One object and the objects to load before it.
struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    dynamic_array<PPtr<Object>> m_Dependencies{kMemResource};

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class ResourceManager : public GlobalGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager)
    TRELM_DECLARE_SERIALIZE(ResourceManager)
public:
    // Unsigned byte order; a prefix sorts before the longer path.
    struct PathLess
    {
        bool operator()(const core::string& a, const core::string& b) const;
    };
    typedef std::multimap<core::string, PPtr<Object>, PathLess, stl_allocator<std::pair<const core::string, PPtr<Object>>, kMemResourceId>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    explicit ResourceManager(MemLabelId label);

    // Answers true (the base answers false).
    bool SpecialQuery() const override { return true; }

    // The entries whose path equals path with A-Z lower-cased (other bytes, UTF-8 ones too,
    // compared as they are), in container order.
    Range GetPathRange(std::string_view path) const;
    // Loads what instanceID depends on: first every script the dependency graph reaches, then
    // everything. Each pass visits an object once; an object without an entry ends its branch.
    void PreloadDependencies(int32_t instanceID);

    // The data builder's side: path as given (callers pass it lower-cased).
    void AddResource(std::string_view path, PPtr<Object> object);
    // Sorted by object instance ID afterwards.
    void AddDependency(const ResourceManager_Dependency& dependency);
    const Container& GetContainer() const { return m_Container; }
    const dynamic_array<ResourceManager_Dependency>& GetDependentAssets() const { return m_DependentAssets; }

protected:
    ~ResourceManager() override {}

private:
    void SortDependentAssets();
    const ResourceManager_Dependency* FindDependency(int32_t instanceID) const;
    void PreloadPass(int32_t instanceID, bool scriptsOnly, dynamic_array<int32_t>& visited);

    dynamic_array<ResourceManager_Dependency> m_DependentAssets;
    Container m_Container;
    bool m_NeedsReload;
};

// Manager slot 12; null before the global managers are loaded.
ResourceManager* GetResourceManager();
