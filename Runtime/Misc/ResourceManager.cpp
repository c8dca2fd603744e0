/*
 * Keeps a sorted array of built-in resources and a multimap from project paths to objects with a
 * dependency list beside it. Filling the array only works out instance IDs; GetResource finds an
 * entry by binary search and loads its object when it is not in memory yet. The project side is
 * filled by Transfer or by the Add methods, and PreloadDependencies walks the dependency list to
 * load what an object needs. Both binary searches, over the resources and over the dependencies,
 * rely on their arrays having been sorted first.
 */
#include "Runtime/Misc/ResourceManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/Misc/ResourceManager.cpp"

TRELM_IMPLEMENT_OBJECT_CLASS(ResourceManager)

namespace
{
    // Instance IDs are made from this path and a local identifier, so it is part of the identity
    // of each entry.
    const char* const kBuiltinResourcePath = "Library/trelm default resources";

    // The class is held as text because it is looked up at run time and may be absent. Name and
    // class together form the key: "Arial.ttf" stands in the table as a Material, a Font and a
    // Texture2D.
    struct BuiltinResourceDefinition
    {
        int64_t localIdentifier;
        const char* name;
        const char* className;
        uint8_t flag;
    };

    // Registration order.
    const BuiltinResourceDefinition kBuiltinResources[] = {
        { 17, "Internal-ErrorShader.shader", "Shader", 0 },
        { 68, "Internal-Clear.shader", "Shader", 0 },
        { 69, "Internal-Colored.shader", "Shader", 0 },
        { 300, "Internal-Skinning.compute", "ComputeShader", 0 },
        { 301, "Internal-BlendShape.compute", "ComputeShader", 0 },
        { 10001, "Soft.psd", "Texture2D", 0 },
        { 10100, "Arial.ttf", "Material", 0 },
        { 10101, "Font.shader", "Shader", 1 },
        { 10102, "Arial.ttf", "Font", 1 },
        { 10103, "Arial.ttf", "Texture2D", 0 },
        { 10202, "Cube.fbx", "Mesh", 1 },
        { 10206, "New-Cylinder.fbx", "Mesh", 1 },
        { 10207, "New-Sphere.fbx", "Mesh", 1 },
        { 10208, "New-Capsule.fbx", "Mesh", 1 },
        { 10209, "New-Plane.fbx", "Mesh", 1 },
        { 10210, "Quad.fbx", "Mesh", 1 },
        { 10211, "icosphere.fbx", "Mesh", 0 },
        { 10212, "icosahedron.fbx", "Mesh", 0 },
        { 10213, "pyramid.fbx", "Mesh", 0 },
        { 10200, "Sphere.fbx", "Mesh", 0 },
        { 10203, "Cylinder.fbx", "Mesh", 0 },
        { 10204, "Plane.fbx", "Mesh", 0 },
        { 10205, "Capsule.fbx", "Mesh", 0 },
        { 10401, "EscToExit_back.png", "Texture2D", 0 },
        { 10402, "EscToExit_text.png", "Texture2D", 0 },
        { 10411, "WarningSign.psd", "Texture2D", 0 },
        { 10403, "TrelmSplash-cube.png", "Texture2D", 0 },
        { 10404, "TrelmSplash-cube.png", "Sprite", 0 },
        { 11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour", 0 },
        { 11001, "GameSkin/box.png", "Texture2D", 0 },
        { 11002, "GameSkin/button active.png", "Texture2D", 0 },
        { 11003, "GameSkin/button hover.png", "Texture2D", 0 },
        { 11004, "GameSkin/button on hover.png", "Texture2D", 0 },
        { 11005, "GameSkin/button on.png", "Texture2D", 0 },
        { 11006, "GameSkin/button.png", "Texture2D", 0 },
        { 11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D", 0 },
        { 11008, "GameSkin/horizontal scrollbar.png", "Texture2D", 0 },
        { 11009, "GameSkin/horizontalslider.png", "Texture2D", 0 },
        { 11010, "GameSkin/slider thumb active.png", "Texture2D", 0 },
        { 11011, "GameSkin/slider thumb.png", "Texture2D", 0 },
        { 11012, "GameSkin/slidert humb hover.png", "Texture2D", 0 },
        { 11013, "GameSkin/toggle active.png", "Texture2D", 0 },
        { 11014, "GameSkin/toggle hover.png", "Texture2D", 0 },
        { 11015, "GameSkin/toggle on hover.png", "Texture2D", 0 },
        { 11016, "GameSkin/toggle on.png", "Texture2D", 0 },
        { 11017, "GameSkin/toggle on active.png", "Texture2D", 0 },
        { 11018, "GameSkin/toggle.png", "Texture2D", 0 },
        { 11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D", 0 },
        { 11020, "GameSkin/vertical scrollbar.png", "Texture2D", 0 },
        { 11021, "GameSkin/verticalslider.png", "Texture2D", 0 },
        { 11022, "GameSkin/window on.png", "Texture2D", 0 },
        { 11023, "GameSkin/window.png", "Texture2D", 0 },
        { 11024, "GameSkin/textfield.png", "Texture2D", 0 },
        { 11025, "GameSkin/textfield on.png", "Texture2D", 0 },
        { 11026, "GameSkin/textfield hover.png", "Texture2D", 0 },
        { 11993, "TemplateAsset", "MonoScript", 0 },
        { 11995, "VisualTreeAsset", "MonoScript", 0 },
        { 11998, "StyleSheet", "MonoScript", 0 },
        { 12001, "GUISkin", "MonoScript", 0 },
        { 15000, "VR/TrelmSplash-HolographicTrackingLoss.png", "Texture2D", 0 },
        { 13312, "Tile", "MonoScript", 0 },
        { 13313, "TileBase", "MonoScript", 0 },
    };

    RuntimeStatic<BuiltinResourceManager> s_BuiltinResources(kMemResource, "Misc", "BuiltinResourceManager");
    // Kept outside the manager so that it can be read without touching the manager object.
    bool s_BuiltinResourcesInitialized = false;

    // Name (strcmp), then class: no class first, else by persistent type ID.
    bool ResourceBefore(const BuiltinResourceManager::Resource& a, const char* name, const TypeRecord* type)
    {
        // Takes a name and a type instead of a second Resource, so that sorting and searching
        // share one order. The "Arial.ttf" entries tie here and are separated by class ID.
        const int order = strcmp(a.name, name);
        if (order != 0)
            return order < 0;
        // Two null types must compare as equal, hence false for that pair; a strict order may not
        // put either one first.
        if (a.type == nullptr || type == nullptr)
            return a.type == nullptr && type != nullptr;
        return a.type->classID < type->classID;
    }

    bool ResourceOrder(const BuiltinResourceManager::Resource& a, const BuiltinResourceManager::Resource& b)
    {
        return ResourceBefore(a, b.name, b.type);
    }

    // These names only get past the open check in GetResource. The look-up still goes through the
    // table, and without an entry it continues with instance ID 0.
    bool IsOpenBeforeTableBuilt(const char* name)
    {
        return strcmp(name, "Soft.psd") == 0 || strcmp(name, "Default-Material.mat") == 0;
    }
    // Only A-Z: the bytes of multi-byte UTF-8 characters stay as they are.
    core::string LowerCaseASCII(std::string_view text)
    {
        // "UI/Icon" becomes "ui/icon". The copy is in temporary memory and meant for a single
        // look-up.
        core::string lower(text, kMemTempAlloc);
        for (char& c : lower)
        {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        return lower;
    }

    // Compares the object alone, so two entries for one object count as equal whatever they list.
    bool ByObjectID(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
    {
        return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
    }

    // One "m_Container" element.
    struct ResourceContainerPair
    {
        core::string first{kMemResource};
        PPtr<Object> second;
    };

    // "m_Container" as stored: a "map" holding the pairs in container order.
    struct ResourceContainerArray
    {
        dynamic_array<ResourceContainerPair> pairs{kMemTempAlloc};

        static const char* GetTypeString() { return "map"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.TransferSTLStyleArray(pairs); }
    };

    // Asks a loaded object directly and otherwise the persistent manager, so a class can be learnt
    // without loading the object. The result may be null, which PreloadPass checks.
    const TypeRecord* ClassOfInstanceID(int32_t instanceID)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            return object->GetType();
        return GetPersistentManager().GetClassOfInstanceID(instanceID);
    }
}

// Describes one pair to the serializer: path first, then object. The names and their order belong
// to the stored form.
template<>
struct SerializeTraits<ResourceContainerPair>
{
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    static void Transfer(ResourceContainerPair& pair, TransferFunction& transfer)
    {
        transfer.Transfer(pair.first, "first");
        transfer.Transfer(pair.second, "second");
    }
};

// --- BuiltinResourceManager ------------------------------------------------------------------------

BuiltinResourceManager& GetBuiltinResourceManager()
{
    return *s_BuiltinResources;
}

bool AreBuiltinResourcesInitialized()
{
    return s_BuiltinResourcesInitialized;
}

BuiltinResourceManager::BuiltinResourceManager(MemLabelId label)
    : m_Resources(label)
    , m_ResourcePath(label)
    , m_Open(false)
{
    // The flag outlives any one manager, so a new one, whose table is empty, has to reset it.
    s_BuiltinResourcesInitialized = false;
}

BuiltinResourceManager::~BuiltinResourceManager()
{
    s_BuiltinResourcesInitialized = false;
}

// Appends to whatever the table holds, so it expects an empty one; a second run without emptying
// it would enter each resource twice.
void BuiltinResourceManager::RegisterBuiltinResources()
{
    // Must come before the loop, because RegisterResource builds the instance IDs from this path.
    m_ResourcePath = kBuiltinResourcePath;
    m_Open = true;
    for (const BuiltinResourceDefinition& definition : kBuiltinResources)
    {
        // Classes this build does not register yet (shaders, fonts, meshes...) have no entry.
        const TypeRecord* type = GetTypeManager().FindTypeByName(definition.className);
        if (type != nullptr)
            RegisterResource(definition.localIdentifier, definition.name, type, definition.flag);
    }
    // The definitions are not listed by name, and Find's binary search needs them in this order.
    // The flag is raised only after the sort, when look-ups can work.
    std::sort(m_Resources.begin(), m_Resources.end(), &ResourceOrder);
    s_BuiltinResourcesInitialized = true;
}

// Keeps the name pointer without copying the text, so the string must live as long as the entry.
// An entry added after the table was sorted has to belong at its end, or Find cannot rely on the
// order.
int32_t BuiltinResourceManager::RegisterResource(int64_t localIdentifier, const char* name, const TypeRecord* type, uint8_t flag)
{
    const int32_t instanceID = GetPersistentManager().GetInstanceIDFromPathAndLocalID(m_ResourcePath.c_str(), localIdentifier);
    m_Resources.push_back(Resource { name, type, localIdentifier, instanceID, flag });
    return instanceID;
}

// The result points into the array, so it holds only until an entry is added or the table is
// emptied.
const BuiltinResourceManager::Resource* BuiltinResourceManager::Find(const TypeRecord* type, const char* name) const
{
    auto found = std::lower_bound(m_Resources.begin(), m_Resources.end(), name,
        [type](const Resource& resource, const char* key) { return ResourceBefore(resource, key, type); });
    // lower_bound gives the first entry not before the key, which may be another name or another
    // class of the same name. The type must match exactly: a base class of Texture2D does not find
    // "Soft.psd".
    if (found == m_Resources.end() || strcmp(found->name, name) != 0 || found->type != type)
        return nullptr;
    return found;
}

int32_t BuiltinResourceManager::GetResourceInstanceID(const TypeRecord* type, const char* name) const
{
    const Resource* resource = Find(type, name);
    return resource != nullptr ? resource->instanceID : 0;
}

Object* BuiltinResourceManager::GetResource(const TypeRecord* type, const char* name)
{
    if (!m_Open && !IsOpenBeforeTableBuilt(name))
        return nullptr;
    const int32_t instanceID = GetResourceInstanceID(type, name);
    // An object already in memory is reused; only when there is none is it loaded by its ID.
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = Object::LoadFromPersistentManager(instanceID);
    // The null tests come first because IsDerivedFrom needs both an object and a type. With the
    // table open, a script class without a native type also ends here, since GetBuiltinResource
    // then passes a null type.
    if (object == nullptr || type == nullptr || !object->IsDerivedFrom(type))
    {
        core::string message("The resource ", kMemTempAlloc);
        message += name;
        message += " could not be loaded from the resource file!";
        TRELM_ERROR("%s", message.c_str());
        return nullptr;
    }
    return object;
}

// The entry stays in the table, so a later GetResource looks for the object again under the same
// ID.
void BuiltinResourceManager::UnloadResource(const TypeRecord* type, const char* name)
{
    if (const Resource* resource = Find(type, name))
        Object::DeleteObject(Object::IDToPointer(resource->instanceID));
}

void BuiltinResourceManager::DestroyAllLoaded()
{
    // By ID, each looked up at its turn: destroying one may destroy another.
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    for (const Resource& resource : m_Resources)
        instanceIDs.push_back(resource.instanceID);
    // Emptied before anything is destroyed, so code that runs during the destruction finds no
    // entry for an object about to go. The open state is left alone; Close resets it.
    m_Resources.clear();
    for (int32_t instanceID : instanceIDs)
        Object::DestroyObject(Object::IDToPointer(instanceID));
}

// The path is kept, as RegisterBuiltinResources sets it anew. Afterwards GetResource is silent
// again for all but the two early names.
void BuiltinResourceManager::Close()
{
    DestroyAllLoaded();
    m_Open = false;
    s_BuiltinResourcesInitialized = false;
}

ScriptingObjectPtr GetBuiltinResource(ScriptingClassPtr klass, std::string_view path)
{
    if (path.empty())
        Scripting::RaiseArgumentException("Invalid path");
    ScriptingManager* scripting = GetMonoManagerPtr();
    const TypeRecord* type = scripting != nullptr && klass != nullptr ? scripting->GetNativeTypeForClass(klass) : nullptr;
    // A string_view need not end in a zero, while GetResource takes a C string, so the text is
    // copied.
    const core::string name(path, kMemTempAlloc);
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(GetBuiltinResourceManager().GetResource(type, name.c_str()));
    // Matching the native class is not enough: "GameSkin/GameSkin.guiskin" is natively a
    // MonoBehaviour, and many script classes share that one. The wrapper's own class decides.
    if (wrapper == nullptr || !Scripting::IsSubclassOf(Scripting::GetObjectClass(wrapper), klass))
        return nullptr;
    return wrapper;
}

// --- ResourceManager -------------------------------------------------------------------------------

ResourceManager* GetResourceManager()
{
    return static_cast<ResourceManager*>(GetManagerFromContext(ManagerContext::kResourceManager));
}

bool ResourceManager::PathLess::operator()(const core::string& a, const core::string& b) const
{
    // Two paths are the same key when neither comes before the other, which is how the multimap
    // groups the objects of one path.
    return core::string::Compare(a, b, false) < 0;
}

ResourceManager::ResourceManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_DependentAssets(kMemResource)
    , m_NeedsReload(true)
{
}

// An unknown path gives two equal iterators, an empty range. The iterators point into m_Container,
// so they must not be kept across a read, which clears it.
ResourceManager::Range ResourceManager::GetPathRange(std::string_view path) const
{
    return m_Container.equal_range(LowerCaseASCII(path));
}

// Only the query is lower-cased in GetPathRange, so an entry stored as "UI/Icon" would not match
// the "ui/icon" searched for.
void ResourceManager::AddResource(std::string_view path, PPtr<Object> object)
{
    // A multimap inserts behind the entries of an equal key: one path keeps its order.
    m_Container.emplace(core::string(path, kMemResource), object);
}

// Sorts after each addition so that FindDependency works at once. This moves entries, so pointers
// to them do not survive the call.
void ResourceManager::AddDependency(const ResourceManager_Dependency& dependency)
{
    m_DependentAssets.push_back(dependency);
    SortDependentAssets();
}

// The sort is stable, so of two entries for one object the one added first stays in front, and
// that is the one FindDependency returns.
void ResourceManager::SortDependentAssets()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), &ByObjectID);
}

// The comparison takes whole entries, so a key carrying only the ID is made. With entries for 4, 8
// and 12, a search for 9 stops at 12, whose ID differs, and gives null; a search for 13 reaches
// the end.
const ResourceManager_Dependency* ResourceManager::FindDependency(int32_t instanceID) const
{
    ResourceManager_Dependency key;
    key.m_Object.SetInstanceID(instanceID);
    auto found = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, &ByObjectID);
    return found != m_DependentAssets.end() && found->m_Object.GetInstanceID() == instanceID ? found : nullptr;
}

// The first pass loads scripts only, so this walk asks for no other object before them. instanceID
// itself is not loaded unless something in the graph lists it.
void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    dynamic_array<int32_t> visited(kMemTempAlloc);
    PreloadPass(instanceID, true, visited);
    // The second pass walks the same graph; with the old list its first object would count as seen
    // and nothing would be loaded.
    visited.clear();
    PreloadPass(instanceID, false, visited);
}

void ResourceManager::PreloadPass(int32_t instanceID, bool scriptsOnly, dynamic_array<int32_t>& visited)
{
    const TypeRecord* scriptType = MonoScript::GetTypeStatic();
    // Depth first without recursion: each frame is an entry and the next dependency to take.
    // visited stays sorted. Loading may run awake code, so entries are found again by ID.
    struct Frame
    {
        int32_t objectID;
        size_t next;
    };
    dynamic_array<Frame> stack(kMemTempAlloc);
    // Starts a frame for an object that has an entry and was not seen in this pass. Objects
    // without an entry are not recorded, so one listed in two places is dereferenced at both.
    auto enter = [&](int32_t id) {
        if (FindDependency(id) == nullptr)
            return;
        auto position = std::lower_bound(visited.begin(), visited.end(), id);
        // This ends cycles: if A lists B and B lists A, the second arrival at A adds no frame.
        if (position != visited.end() && *position == id)
            return;
        visited.insert(position, id);
        stack.push_back(Frame { id, 0 });
    };
    enter(instanceID);
    while (!stack.empty())
    {
        // The reference is taken anew each round and not used after enter, whose push_back may
        // move the frames.
        Frame& frame = stack.back();
        const ResourceManager_Dependency* entry = FindDependency(frame.objectID);
        // Either the list is used up, or the entry has gone because code run by a load changed the
        // table.
        if (entry == nullptr || frame.next >= entry->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // The position moves on before the load, so the frame resumes at its next dependency. If A
        // lists B and C, and B lists D, the full pass takes B, D, C.
        const int32_t dependencyID = entry->m_Dependencies[frame.next++].GetInstanceID();
        if (!scriptsOnly)
            PPtrResolve::Dereference(dependencyID);
        else
        {
            // The class is asked for without loading, so the script pass can leave other objects
            // untouched. An unknown class counts as no script.
            const TypeRecord* type = ClassOfInstanceID(dependencyID);
            if (type != nullptr && type->IsNumbered() && scriptType->IsNumbered() && type->IsDerivedFrom(scriptType))
                PPtrResolve::Dereference(dependencyID);
        }
        // Also done for a dependency the script pass did not load, since scripts may lie further
        // down.
        enter(dependencyID);
    }
}

// --- Serialized form -------------------------------------------------------------------------------

template<class TransferFunction>
void ResourceManager_Dependency::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout, so reading and writing both go through this
    // one method.
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Align();
}

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    ResourceContainerArray container;
    // The multimap itself is not serialized; its pairs are copied to an array. The remapper needs
    // this step as well, because it changes the object references in that copy.
    if constexpr (TransferFunction::kIsWriting || std::is_same_v<TransferFunction, PPtrRemapper>)
    {
        container.pairs.reserve(m_Container.size());
        for (const auto& entry : m_Container)
        {
            ResourceContainerPair& pair = container.pairs.emplace_back();
            pair.first = entry.first;
            pair.second = entry.second;
        }
    }
    transfer.Transfer(container, "m_Container");
    transfer.Align();
    // Rebuilds the multimap from the array. For the remapper this carries the changed references
    // back; when only writing, the container is left as it is.
    if constexpr (TransferFunction::kIsReading || std::is_same_v<TransferFunction, PPtrRemapper>)
    {
        // Read in order: the entries of one path keep the order they were stored in.
        m_Container.clear();
        for (ResourceContainerPair& pair : container.pairs)
            m_Container.emplace(pair.first, pair.second);
    }
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    transfer.Align();
    // FindDependency needs the entries by instance ID, and the list as read may be in another
    // order.
    if constexpr (TransferFunction::kIsReading)
        SortDependentAssets();
}
TRELM_IMPLEMENT_SERIALIZE(ResourceManager)
