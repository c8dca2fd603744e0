#pragma once
// ShaderStageProgram: the compiled variants of one stage of a pass, one per keyword combination,
// and the choice of the best one for the keywords of a draw (scored, then cached). Keyword sets
// whose device programs fail are recorded and never chosen again. Shared by reference count.
//
// Any thread may select: one reader/writer lock guards the variant lists, the cache and the
// failed sets. Variants removed as failed are kept until the program dies, so a thread still
// holding one never follows a freed variant.

#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>

class ShaderSubProgram;

bool ContainsKeywordSet(const dynamic_array<ShaderKeywordSet>& sets, const ShaderKeywordSet& set);
// xxHash32 of the 40 bytes of a keyword set (seed 0x8f37154b).
uint32_t HashKeywordSet(const ShaderKeywordSet& set);
// Bits set in both, minus 16 for each bit set in the variant but not in the request.
int32_t ScoreVariant(const ShaderKeywordSet& request, const ShaderKeywordSet& variant);

enum ShaderVariantStatus : int32_t
{
    kVariantFound = 0,
    kVariantFailed = 2,
};

class ShaderStageProgram
{
public:
    ShaderStageProgram(MemLabelId label, int expectedVariants, int32_t stage);
    // Through Release only (a public destructor for the allocator).
    ~ShaderStageProgram();
    ShaderStageProgram(const ShaderStageProgram&) = delete;
    ShaderStageProgram& operator=(const ShaderStageProgram&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release destroys every variant and the program.
    void Release();

    // Takes the variant; one whose device program is already unsupported is recorded as failed
    // and destroyed instead (except on the null device).
    void AddVariant(ShaderSubProgram* variant);
    // The variant for the request, its device program made; null with status 2 and the failed
    // variant's keywords in failedKeywords when none can run.
    ShaderSubProgram* FindVariant(const ShaderKeywordSet& request, ShaderKeywordSet& failedKeywords, int32_t& status);
    void AddFailedKeywordSet(const ShaderKeywordSet& set);
    // Appends the failed sets not yet in out.
    void CopyFailedKeywordSets(dynamic_array<ShaderKeywordSet>& out) const;
    // Whether some variant's keyword set is in sets.
    bool HasVariantIn(const dynamic_array<ShaderKeywordSet>& sets) const;
    // Empties the cache and removes every variant whose keyword set is in sets.
    void RemoveFailedVariants(const dynamic_array<ShaderKeywordSet>& sets);

    int GetVariantCount() const;
    // The variant at index (build order); null past the end.
    ShaderSubProgram* GetVariant(int index) const;
    bool HasVariants() const { return m_HasVariants; }
    bool HasShadowVariants() const;
    int32_t GetStage() const { return m_Stage; }
    int32_t gpuProgramID = -1;

private:
    ShaderSubProgram* FindBestVariantLocked(const ShaderKeywordSet& request) const;
    bool IsFailedLocked(const ShaderKeywordSet& set) const;

    struct CacheKey
    {
        ShaderKeywordSet set;
        uint32_t hash;
        bool operator==(const CacheKey& other) const { return hash == other.hash && set == other.set; }
    };
    struct CacheKeyHash
    {
        size_t operator()(const CacheKey& key) const { return key.hash; }
    };

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
    mutable ReadWriteLock m_Lock;
    dynamic_array<ShaderSubProgram*> m_Variants;
    dynamic_array<ShaderKeywordSet> m_VariantKeywords;
    dynamic_array<ShaderSubProgram*> m_Retired;
    std::unordered_map<CacheKey, ShaderSubProgram*, CacheKeyHash> m_Cache;
    dynamic_array<ShaderKeywordSet> m_FailedKeywords;
    int32_t m_Stage;
    bool m_HasVariants = false;
};
