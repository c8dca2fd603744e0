/*
 * Interns property names as 32-bit ids and turns ids back into text. Init looks in the registry's
 * map first, then in the device's built-in tables, and only then hands out the next ordinary
 * number; GetName goes by the top two bits of the id, to a built-in table or to the registry's
 * list. Names get ids only once StaticInitialize has built the registry, which also replays the
 * names queued by Init until then. StaticCleanup frees the registry with its texts, so pointers
 * from GetName must not be kept past it.
 */
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>
#include <map>

#define TRELM_LOG_SOURCE "Runtime/Shaders/ShaderImpl/FastPropertyName.cpp"

// The linker's bounds of the program's initialised and zeroed data (end(3)).
extern "C" char _etext;
extern "C" char _end;

namespace
{
    const char* const kNotInitialized = "<noninit>";
    // The top two bits tell the kind and the other 30 the position, so vector 75 is 0x4000004B.
    // Matrix and texture ids are negative as int32_t: only -1 means no id, and a test for less
    // than zero would reject valid ones.
    constexpr int32_t kVectorBits = 0x40000000;
    constexpr int32_t kMatrixBits = int32_t(0x80000000u);
    constexpr int32_t kTextureBits = int32_t(0xC0000000u);
    constexpr int32_t kPositionMask = 0x3FFFFFFF;
    constexpr size_t kDeferredCapacity = 500;

    struct TextLess
    {
        bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
    };

    // Keys are private copies (label Shader, 16-byte aligned); ordinary id n is names[n].
    struct PropertyNameRegistry
    {
        // Built-in names enter this map too once they have been asked for, so a repeated lookup
        // skips the tables; the list below has just the ordinary ones.
        std::map<const char*, int32_t, TextLess> ids;
        dynamic_array<const char*> names { kMemDynamicArray };
        int32_t nextOrdinary = 0;
    };

    struct DeferredInit
    {
        // Neither pointer is owned: the object and the text both have to last until
        // StaticInitialize reads them, as a string literal does.
        FastPropertyName* target;
        const char* name;
    };

    // This pointer, the queue and its count need no constructor to run, so static constructors of
    // other source files can call Init before this file's own have run.
    PropertyNameRegistry* s_Registry = nullptr;
    ReadWriteSpinLock s_RegistryLock;
    DeferredInit s_Deferred[kDeferredCapacity];
    size_t s_DeferredCount = 0;

    RegisterRuntimeInitializeAndCleanup s_PropertyNamesNode([](void*) { FastPropertyName::StaticInitialize(); },
                                                            [](void*) { FastPropertyName::StaticCleanup(); });

    int32_t BuiltinId(const char* name, bool& builtin)
    {
        int position = 0;
        builtin = true;
        if (FindBuiltinVectorParam(name, &position))
            return kVectorBits | position;
        if (FindBuiltinMatrixParam(name, &position))
            return kMatrixBits | position;
        if (FindBuiltinTextureParam(name, &position))
            return kTextureBits | position;
        builtin = false;
        return -1;
    }

    // Only an object of static storage outlives the queue for sure: a local or heap one may be
    // gone when StaticInitialize writes its id.
    bool HasStaticStorage(const void* address)
    {
        const char* at = static_cast<const char*>(address);
        return at >= &_etext && at < &_end;
    }

    char* CopyName(const char* name)
    {
        const size_t length = strlen(name);
        char* copy = static_cast<char*>(TRELM_MALLOC_ALIGNED(kMemShader, length + 1, 16));
        memcpy(copy, name, length + 1);
        return copy;
    }
}

void FastPropertyName::Init(const char* name)
{
    if (s_Registry == nullptr)
    {
        // The queue is the design's limit for names interned by static constructors. Any other
        // object keeps -1: it has no id while there is no registry.
        if (!HasStaticStorage(this))
            return;
        if (s_DeferredCount < kDeferredCapacity)
            s_Deferred[s_DeferredCount++] = DeferredInit { this, name };
        else
            TRELM_ERROR("Too many property names before start-up: one is left uninitialised");
        return;
    }
    // The placeholder text is not interned, so what GetName returns for -1 maps back to -1.
    if (strcmp(name, kNotInitialized) == 0)
    {
        index = -1;
        return;
    }
    {
        // A name already known needs just the shared lock, which is released at the end of this
        // block, before the write lock is asked for.
        ReadWriteSpinLock::AutoReadLock lock(s_RegistryLock);
        auto found = s_Registry->ids.find(name);
        if (found != s_Registry->ids.end())
        {
            index = found->second;
            return;
        }
    }
    bool builtin = false;
    int32_t id = BuiltinId(name, builtin);
    // Copying before the write lock is taken keeps the allocation out of it. On a successful
    // insert the map keeps the copy as its key.
    char* copy = CopyName(name);
    ReadWriteSpinLock::AutoWriteLock lock(s_RegistryLock);
    if (!builtin)
        id = s_Registry->nextOrdinary++;
    // emplace leaves an existing entry alone, so a thread that lost the race takes the winner's
    // id. It also gives its number back under the same lock: with 5 as the next id the counter
    // goes to 6 and back to 5, and ordinary ids stay equal to positions in names.
    auto inserted = s_Registry->ids.emplace(copy, id);
    if (inserted.second)
    {
        if (!builtin)
            s_Registry->names.push_back(copy);
    }
    else
    {
        // Another thread interned it since the lookup above.
        TRELM_FREE(kMemShader, copy);
        if (!builtin)
            --s_Registry->nextOrdinary;
        id = inserted.first->second;
    }
    index = id;
}

const char* FastPropertyName::GetName() const
{
    // This has to come before the decoding, because the bits of -1 would read as texture position
    // 0x3FFFFFFF.
    if (index == -1)
        return kNotInitialized;
    const int32_t position = index & kPositionMask;
    switch (uint32_t(index) >> 30)
    {
        case 1: return GetBuiltinVectorParamName(position);
        case 2: return GetBuiltinMatrixParamName(position);
        case 3: return GetBuiltinTextureParamName(position);
        default: break;
    }
    ReadWriteSpinLock::AutoReadLock lock(s_RegistryLock);
    if (s_Registry == nullptr || size_t(index) >= s_Registry->names.size())
        return kNotInitialized;
    return s_Registry->names[size_t(index)];
}

void FastPropertyName::StaticInitialize()
{
    if (s_Registry != nullptr)
        return;
    InitBuiltinShaderParamNames();
    s_Registry = TRELM_NEW(PropertyNameRegistry, kMemShader)();
    // The empty name goes in ahead of the queue to take id 0. The registry is already set at this
    // point, so this Init and the replayed ones intern instead of queueing again.
    FastPropertyName empty;
    empty.Init("");
    for (size_t i = 0; i < s_DeferredCount; ++i)
        s_Deferred[i].target->Init(s_Deferred[i].name);
    s_DeferredCount = 0;
}

void FastPropertyName::StaticCleanup()
{
    if (s_Registry == nullptr)
        return;
    ReadWriteSpinLock::AutoWriteLock lock(s_RegistryLock);
    // The map's keys own the text and names merely points at the same copies, so each is freed
    // once, here. Destroying the map afterwards compares no keys.
    for (auto& entry : s_Registry->ids)
        TRELM_FREE(kMemShader, const_cast<char*>(entry.first));
    TRELM_DELETE(s_Registry, kMemShader);
    s_Registry = nullptr;
    CleanupBuiltinShaderParamNames();
}

uint32_t ComputePropertyNameHash(const char* name)
{
    return CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), name, strlen(name))) & 0x0FFFFFFFu;
}

void FindPropertyIdByNameHash(uint32_t hash, int32_t& id)
{
    id = -1;
    ReadWriteSpinLock::AutoReadLock lock(s_RegistryLock);
    if (s_Registry == nullptr)
        return;
    // Hashes are not stored, so each call computes the CRC of every interned name. The loop goes
    // on after a match, which lets the last one in name order win.
    for (const auto& entry : s_Registry->ids)
        if (ComputePropertyNameHash(entry.first) == hash)
            id = entry.second;
}

int32_t GetPropertyId(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}
