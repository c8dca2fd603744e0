/*
 * Checks and stores which mesh source feeds which shader target. Bind keeps one channel per target
 * and collects source bits in m_SourceMap, while GetSourceMask works its bits out afresh from the
 * stored channels.
 */
#include "Runtime/Shaders/SerializedShader.h"

#include "Runtime/Shaders/ShaderErrorSet.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

bool ValidateChannelBinding(int32_t source, int32_t target, ShaderErrorSet* errors)
{
    // Target -1 and targets 13 to 28 take any source; the rest are tied to a range or a single
    // partner. So 5 to 12 passes, but 12 to 12 fails, as source 12 otherwise goes only to 29.
    const bool valid = (source == 0 && target == 0) || target == -1 || (target >= 13 && target <= 28) || (source >= 1 && source <= 3 && target == source)
        || (source >= 4 && source <= 11 && target >= 4 && target <= 12) || (source == 12 && target == 29) || (source == 13 && target == 30);
    if (!valid && errors != nullptr)
        errors->Add(Format("Invalid channel binding (%d to %d)", source, target).c_str(), 0, 0);
    return valid;
}

bool ShaderChannelBindings::Bind(int32_t source, int32_t target, bool validate, ShaderErrorSet* errors)
{
    if (validate && !ValidateChannelBinding(source, target, errors))
        return false;
    // Valid targets are few (-1..30), so a scan of the bound ones stays short.
    if (target != -1)
    {
        // Binding a target again replaces its source, so a target is listed once.
        auto bound = std::find_if(m_Channels.begin(), m_Channels.end(), [target](const ShaderBindChannel& channel) { return channel.target == target; });
        if (bound != m_Channels.end())
            bound->source = source;
        else
            m_Channels.push_back(ShaderBindChannel{source, target});
    }
    // Bits are only added here: rebinding target 4 from source 4 to 5 leaves both bits set,
    // whereas GetSourceMask then gives only that of 5. A target of -1 stores no channel but still
    // adds its source's bit.
    m_SourceMap |= SourceMapBit(source);
    return true;
}

int32_t ShaderChannelBindings::GetSourceMask() const
{
    int32_t mask = 0;
    for (const ShaderBindChannel& channel : m_Channels)
        if (channel.target != -1)
            mask |= SourceMapBit(channel.source);
    return mask;
}
