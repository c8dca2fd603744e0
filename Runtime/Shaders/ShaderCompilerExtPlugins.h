#pragma once
// What shader-compiler extension plug-ins tell the engine: the configure object they reserve
// keywords and program-type masks through, the list of such plug-ins (empty: this build registers
// none) and the queries variant selection asks of them. Main thread.

#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <cstdint>
#include <vector>

// A binary interface: the slot order stays as it is.
class ITrelmShaderCompilerExtPluginConfigure
{
public:
    virtual ~ITrelmShaderCompilerExtPluginConfigure() {}
    // Creates or finds the keyword in the global map and reserves its bit; null does nothing.
    virtual void ReserveKeywordByName(const char* name) = 0;
    virtual void AddToFirstMask(uint32_t mask) = 0;
    virtual void AddToSecondMask(uint32_t mask) = 0;
};

class TrelmShaderCompilerExtPluginConfigure final : public ITrelmShaderCompilerExtPluginConfigure
{
public:
    void ReserveKeywordByName(const char* name) override;
    void AddToFirstMask(uint32_t mask) override { m_FirstMask |= mask; }
    void AddToSecondMask(uint32_t mask) override { m_SecondMask |= mask; }

    const ShaderKeywordSet& GetReservedKeywords() const { return m_ReservedKeywords; }
    uint32_t GetFirstMask() const { return m_FirstMask; }
    uint32_t GetSecondMask() const { return m_SecondMask; }

private:
    ShaderKeywordSet m_ReservedKeywords;
    uint32_t m_FirstMask = 0;
    uint32_t m_SecondMask = 0;
};

// The one configure object, made on first use.
TrelmShaderCompilerExtPluginConfigure& GetShaderCompilerExtPluginConfigure();

struct ShaderCompilerExtPluginEntry
{
    uint32_t firstMask;  // shader program types
    uint32_t secondMask;
};
std::vector<ShaderCompilerExtPluginEntry>& GetShaderCompilerExtPlugins();

// Whether the set holds a keyword some plug-in reserved.
bool UsesPluginReservedKeywords(const ShaderKeywordSet& keywords);
// Whether some plug-in's first (second) mask has bit n mod 32.
bool AnyShaderCompilerPluginWithFirstMaskBit(uint32_t n);
bool AnyShaderCompilerPluginWithSecondMaskBit(uint32_t n);
