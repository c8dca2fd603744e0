/*
 * Whole-set operations on the 64-bit words, and an iterator that works on its own copy split into
 * 32-bit halves, so changing the set during a walk does not affect the walk.
 */
#include "Runtime/Shaders/ShaderKeywordSet.h"

bool ShaderKeywordSet::IsEmpty() const
{
    uint64_t any = 0;
    for (uint64_t word : words)
        any |= word;
    return any == 0;
}

ShaderKeywordSet& ShaderKeywordSet::operator|=(const ShaderKeywordSet& other)
{
    for (int i = 0; i < kShaderKeywordWords; ++i)
        words[i] |= other.words[i];
    return *this;
}

bool operator==(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
{
    for (int i = 0; i < kShaderKeywordWords; ++i)
        if (a.words[i] != b.words[i])
            return false;
    return true;
}

ShaderKeywordSetIterator::ShaderKeywordSetIterator(const ShaderKeywordSet& set)
{
    for (int i = 0; i < kShaderKeywordWords; ++i)
    {
        m_Halves[2 * i] = uint32_t(set.words[i]);
        m_Halves[2 * i + 1] = uint32_t(set.words[i] >> 32);
    }
}

bool ShaderKeywordSetIterator::Next(int& index)
{
    while (m_Half < kShaderKeywordWords * 2 && m_Halves[m_Half] == 0)
        ++m_Half;
    if (m_Half == kShaderKeywordWords * 2)
        return false;
    uint32_t& half = m_Halves[m_Half];
    // The loop above stopped at a non-zero half, which __builtin_ctz needs: its result for 0 is
    // undefined.
    const int bit = __builtin_ctz(half);
    half &= half - 1;
    // Index 300 is bit 12 of half 9: 9 * 32 + 12.
    index = m_Half * 32 + bit;
    return true;
}
