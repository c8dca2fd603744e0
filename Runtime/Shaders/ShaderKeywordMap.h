#pragma once
// Keyword maps: keyword names to indices. The one global map hands out 0-255 and is shared by
// every thread (its own lock); each shader's local map hands out 256-319 and belongs to the
// thread that loads or edits that shader. Indices are dense in creation order and never reused.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

#include <cstdint>
#include <map>

// Keyword types: 2 built-in, 10 built-in of the lightmap, fog, instancing and stereo families,
// 6 registered by an engine module, 16 met in data (requested as 1).
enum ShaderKeywordType : int32_t
{
    kShaderKeywordRequested = 1,
    kShaderKeywordBuiltin = 2,
    kShaderKeywordModule = 6,
    kShaderKeywordBuiltinFamily = 10,
    kShaderKeywordUser = 16,
};

class ShaderKeywordMap
{
public:
    ShaderKeywordMap(int32_t start, int32_t end);
    ~ShaderKeywordMap();
    ShaderKeywordMap(const ShaderKeywordMap&) = delete;
    ShaderKeywordMap& operator=(const ShaderKeywordMap&) = delete;

    int32_t Create(const char* name) { return Create(name, kShaderKeywordRequested); }
    // The name's index, added when new; -1 (and the overflow error, once per text) when full.
    virtual int32_t Create(const char* name, int32_t type);
    virtual int32_t Find(const char* name) const;
    // The name of index, null when none; valid while the map lives.
    virtual const char* GetName(int32_t index) const;
    virtual int32_t GetType(int32_t index) const;
    virtual void SetCount(int32_t count);

    int32_t GetStart() const { return m_Start; }
    int32_t GetEnd() const { return m_End; }
    const ShaderKeywordSet& GetIndexMask() const { return m_IndexMask; }

protected:
    // Create without the lock or the message; -1 when full.
    int32_t CreateUnlocked(const char* name, int32_t type);
    // The overflow error's text; logged by the caller, outside any lock (log receivers may come
    // back to the map).
    core::string OverflowMessage(const char* scope, const char* name) const;

private:
    struct TextLess
    {
        bool operator()(const char* a, const char* b) const;
    };
    struct Entry
    {
        int32_t index;
        int32_t type;
    };

    std::map<const char*, Entry, TextLess> m_KeywordMap;
    ShaderKeywordSet m_IndexMask;
    int32_t m_Start;
    int32_t m_End;
};

// The process-wide map, 0-255: Create and SetCount write-locked, the queries read-locked.
class ShaderGlobalKeywordMap final : public ShaderKeywordMap
{
public:
    ShaderGlobalKeywordMap() : ShaderKeywordMap(0, 256) {}

    int32_t Create(const char* name, int32_t type) override;
    using ShaderKeywordMap::Create;
    int32_t Find(const char* name) const override;
    const char* GetName(int32_t index) const override;
    int32_t GetType(int32_t index) const override;
    void SetCount(int32_t count) override;

private:
    alignas(64) mutable ReadWriteSpinLock m_Lock;
};

// One shader's own keywords, 256-319; no lock.
class ShaderLocalKeywordMap : public ShaderKeywordMap
{
public:
    ShaderLocalKeywordMap() : ShaderKeywordMap(256, 320) {}

    int32_t Create(const char* name, int32_t type) override;
    using ShaderKeywordMap::Create;
};

// Start-up: the global map with the 33 built-in keywords at 0-32. Cleanup destroys it.
void InitShaderKeywords();
void CleanupShaderKeywords();
// The global map; null outside start-up and cleanup.
ShaderGlobalKeywordMap* GetShaderGlobalKeywordMap();
