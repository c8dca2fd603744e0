/*
 * Holds the keyword variants of one shader stage and picks the best one for a requested keyword
 * set. A search goes through the cache, then scores the live variants, then has the winner create
 * its device program; sets that fail are remembered and skipped by later searches. One read-write
 * lock guards the variants, their keywords, the cache and the failed sets. Removed variants are
 * retired, not destroyed, so pointers already handed out stay valid as long as this object lives.
 */
#include "Runtime/Shaders/GpuPrograms/ShaderStageProgram.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgram.h"

#include <xxhash.h>

namespace
{
    constexpr uint32_t kKeywordHashSeed = 0x8f37154bu;
    // Keywords "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE".
    constexpr int kFirstShadowKeyword = 5;
    constexpr int kLastShadowKeyword = 7;

    // A missing device counts as a null one. There, an unusable program is not treated as a failed
    // variant.
    bool OnNullDevice()
    {
        const GfxDevice* device = GetUncheckedGfxDevice();
        return device == nullptr || device->GetRenderer() == GfxDeviceRenderer::kNull;
    }
}

bool ContainsKeywordSet(const dynamic_array<ShaderKeywordSet>& sets, const ShaderKeywordSet& set)
{
    for (const ShaderKeywordSet& entry : sets)
        if (entry == set)
            return true;
    return false;
}

uint32_t HashKeywordSet(const ShaderKeywordSet& set)
{
    // The hash covers the raw bytes of the words, so the assert catches a change in their size.
    static_assert(sizeof(set.words) == 40, "a keyword set is 40 bytes");
    return XXH32(set.words, sizeof(set.words), kKeywordHashSeed);
}

// Rewards shared keywords and punishes those the request lacks. For a request {1, 2}, variant {1}
// scores 1, {} scores 0 and {1, 2, 3} scores 2 - 16 = -14, so a variant that misses a keyword
// normally beats one that adds an unwanted one.
int32_t ScoreVariant(const ShaderKeywordSet& request, const ShaderKeywordSet& variant)
{
    int32_t both = 0;
    int32_t extra = 0;
    for (int i = 0; i < kShaderKeywordWords; ++i)
    {
        both += __builtin_popcountll(request.words[i] & variant.words[i]);
        extra += __builtin_popcountll(variant.words[i] & ~request.words[i]);
    }
    return both - 16 * extra;
}

ShaderStageProgram::ShaderStageProgram(MemLabelId label, int expectedVariants, int32_t stage)
    : m_Label(label), m_Variants(label), m_VariantKeywords(label), m_Retired(label), m_Cache(32), m_FailedKeywords(label), m_Stage(stage)
{
    if (expectedVariants > 0)
    {
        m_Variants.reserve(size_t(expectedVariants), true);
        m_VariantKeywords.reserve(size_t(expectedVariants), true);
    }
}

// Retired variants are owned too and are freed here at the latest.
ShaderStageProgram::~ShaderStageProgram()
{
    for (ShaderSubProgram* variant : m_Variants)
        DestroyShaderSubProgram(variant);
    for (ShaderSubProgram* variant : m_Retired)
        DestroyShaderSubProgram(variant);
}

void ShaderStageProgram::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier writes visible before deletion.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TRELM_DELETE(this, m_Label);
}

// Takes ownership: the variant is either stored or destroyed, so the caller must not use it
// afterwards without knowing which.
void ShaderStageProgram::AddVariant(ShaderSubProgram* variant)
{
    if (variant == nullptr)
        return;
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    m_HasVariants = true;
    const GpuProgram* program = variant->GetDeviceProgram();
    // A variant with no device program yet is kept; FindVariant has it created on first use.
    if (program != nullptr && !program->IsSupported() && !OnNullDevice())
    {
        if (!ContainsKeywordSet(m_FailedKeywords, variant->GetKeywords()))
            m_FailedKeywords.push_back(variant->GetKeywords());
        DestroyShaderSubProgram(variant);
        return;
    }
    // The two arrays run in parallel: index i in one describes index i in the other.
    m_Variants.push_back(variant);
    m_VariantKeywords.push_back(variant->GetKeywords());
}

// Takes no lock itself; the caller must hold m_Lock for reading or writing.
bool ShaderStageProgram::IsFailedLocked(const ShaderKeywordSet& set) const
{
    return ContainsKeywordSet(m_FailedKeywords, set);
}

// Returns null when every variant is marked failed or none exists. The strict comparison gives
// ties to the variant at the lower index.
ShaderSubProgram* ShaderStageProgram::FindBestVariantLocked(const ShaderKeywordSet& request) const
{
    ShaderSubProgram* best = nullptr;
    int32_t bestScore = INT32_MIN;
    for (size_t i = 0; i < m_Variants.size(); ++i)
    {
        if (IsFailedLocked(m_VariantKeywords[i]))
            continue;
        const int32_t score = ScoreVariant(request, m_VariantKeywords[i]);
        if (best == nullptr || score > bestScore)
        {
            best = m_Variants[i];
            bestScore = score;
        }
    }
    return best;
}

ShaderSubProgram* ShaderStageProgram::FindVariant(const ShaderKeywordSet& request, ShaderKeywordSet& failedKeywords, int32_t& status)
{
    status = kVariantFound;
    const CacheKey key = {request, HashKeywordSet(request)};
    ShaderSubProgram* variant = nullptr;
    {
        ReadWriteLock::AutoReadLock lock(m_Lock);
        // This null return leaves status at kVariantFound, unlike the one after a failed search.
        if (gpuProgramID == -1 && m_Variants.empty())
            return nullptr;
        auto hit = m_Cache.find(key);
        if (hit != m_Cache.end())
            return hit->second;
        variant = FindBestVariantLocked(request);
    }
    if (variant == nullptr)
    {
        status = kVariantFailed;
        return nullptr;
    }

    // Runs after the read lock is released, since the failure path below takes the write lock
    // through AddFailedKeywordSet.
    variant->EnsureDeviceProgram();
    if (!variant->HasUsableDeviceProgram() && !OnNullDevice())
    {
        // Both sets are marked: the variant's own set keeps later searches from choosing it again,
        // and the request's set records what was asked for.
        AddFailedKeywordSet(request);
        AddFailedKeywordSet(variant->GetKeywords());
        failedKeywords = variant->GetKeywords();
        status = kVariantFailed;
        // The result is non-null although it failed, so callers must check status and not just the
        // pointer.
        return variant;
    }

    ReadWriteLock::AutoWriteLock lock(m_Lock);
    // A removal since the search may have retired the variant: it stays valid but is not cached.
    for (ShaderSubProgram* live : m_Variants)
        if (live == variant)
        {
            m_Cache.emplace(key, variant);
            break;
        }
    return variant;
}

void ShaderStageProgram::AddFailedKeywordSet(const ShaderKeywordSet& set)
{
    // The check and the append share one write lock, so two threads cannot add the same set twice.
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    if (!IsFailedLocked(set))
        m_FailedKeywords.push_back(set);
}

// Appends to what out already holds and skips duplicates, so the sets of several stages can be
// gathered in one list.
void ShaderStageProgram::CopyFailedKeywordSets(dynamic_array<ShaderKeywordSet>& out) const
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    for (const ShaderKeywordSet& set : m_FailedKeywords)
        if (!ContainsKeywordSet(out, set))
            out.push_back(set);
}

bool ShaderStageProgram::HasVariantIn(const dynamic_array<ShaderKeywordSet>& sets) const
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    for (const ShaderKeywordSet& set : m_VariantKeywords)
        if (ContainsKeywordSet(sets, set))
            return true;
    return false;
}

void ShaderStageProgram::RemoveFailedVariants(const dynamic_array<ShaderKeywordSet>& sets)
{
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    // Cached entries may point at variants about to be retired, so the whole cache goes and later
    // searches refill it.
    m_Cache.clear();
    for (const ShaderKeywordSet& failed : sets)
    {
        for (size_t i = 0; i < m_Variants.size();)
        {
            if (!(m_VariantKeywords[i] == failed))
            {
                ++i;
                continue;
            }
            // Another thread may still be using this pointer from FindVariant, so the variant is
            // set aside instead of destroyed.
            m_Retired.push_back(m_Variants[i]);
            // The last element fills the gap in both arrays and i stays put so that it is checked
            // too: removing A from A, B, C leaves C, B, and index 0 is tested again.
            m_Variants[i] = m_Variants.back();
            m_VariantKeywords[i] = m_VariantKeywords.back();
            m_Variants.pop_back();
            m_VariantKeywords.pop_back();
        }
    }
}

int ShaderStageProgram::GetVariantCount() const
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return int(m_Variants.size());
}

// An index outside the range gives null. A removal can reorder the variants, so an index may name
// another variant later.
ShaderSubProgram* ShaderStageProgram::GetVariant(int index) const
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return index >= 0 && size_t(index) < m_Variants.size() ? m_Variants[size_t(index)] : nullptr;
}

// Looks at the keywords of live variants; retired ones no longer count.
bool ShaderStageProgram::HasShadowVariants() const
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    for (const ShaderKeywordSet& set : m_VariantKeywords)
        for (int keyword = kFirstShadowKeyword; keyword <= kLastShadowKeyword; ++keyword)
            if (set.IsEnabled(keyword))
                return true;
    return false;
}
