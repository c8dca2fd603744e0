#pragma once
// ShaderKeywordSet: the enabled keywords of a draw, a material or a variant as 320 bits; keyword
// i is bit i % 64 of word i / 64. Global keywords are 0-255, a shader's own ones 256-319 (the
// keyword maps hand them out). A plain value: no lock, no allocation.

#include <cstdint>

constexpr int kShaderKeywordCount = 320;
constexpr int kShaderKeywordWords = kShaderKeywordCount / 64;

struct ShaderKeywordSet
{
    uint64_t words[kShaderKeywordWords] = {};

    bool IsEnabled(int index) const { return (words[index >> 6] >> (index & 63)) & 1u; }
    void Enable(int index) { words[index >> 6] |= uint64_t(1) << (index & 63); }
    void Disable(int index) { words[index >> 6] &= ~(uint64_t(1) << (index & 63)); }
    void Reset() { for (uint64_t& word : words) word = 0; }
    bool IsEmpty() const;

    ShaderKeywordSet& operator|=(const ShaderKeywordSet& other);
    friend bool operator==(const ShaderKeywordSet& a, const ShaderKeywordSet& b);
};

// Walks the set bits of a copy of a set in ascending order.
class ShaderKeywordSetIterator
{
public:
    explicit ShaderKeywordSetIterator(const ShaderKeywordSet& set);
    // The next index into index; false at the end.
    bool Next(int& index);

private:
    uint32_t m_Halves[kShaderKeywordWords * 2];
    int m_Half = 0;
};
