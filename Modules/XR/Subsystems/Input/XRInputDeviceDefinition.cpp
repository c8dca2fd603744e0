/*
 * Checks every value handed to a device definition before storing it, so a refused call changes
 * nothing. The text setters share one helper, and AddFeatureWithUsage is AddFeature followed by
 * AddUsage. A feature's index is its position in inputFeatures; nothing here removes or reorders
 * features, so an index stays valid and also names the feature's slot in the device state. Add all
 * features before the state is built, because its layout is made once.
 */
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"

#include "Runtime/Logging/LogTiers.h"

#include <cstring>

// Recorded as the source of the warnings and compared by the tests, so the two strings change
// together.
#define TRELM_LOG_SOURCE "Modules/XR/Subsystems/Input/XRInputDeviceDefinition"

namespace
{
    constexpr size_t kMaxTextLength = 128; // a NUL within the first 128 bytes

    // The search is bounded, so a text without a NUL is given up after 128 bytes. A text of 127
    // characters passes, one of 128 does not; an empty one passes.
    bool IsValidText(const char* text)
    {
        return text != nullptr && memchr(text, 0, kMaxTextLength) != nullptr;
    }

    void Warn(const char* message)
    {
        TRELM_LOG_MODE(LogMode::kWarningNoStackTrace, __LINE__, 0, "%s", message);
    }

    // The caller passes its whole warning text, which names the setter. strlen runs only after the
    // check has found a NUL.
    int32_t SetText(core::string& field, const char* text, const char* failure)
    {
        if (!IsValidText(text))
        {
            Warn(failure);
            return 2;
        }
        field.assign(text, strlen(text));
        return 0;
    }
}

int32_t TrelmXRInputDeviceDefinition::SetName(const char* text)
{
    return SetText(deviceName, text, "XRInput Plugin SDK: XRInputDeviceDefinition::SetName Failed. deviceName was invalid.");
}

int32_t TrelmXRInputDeviceDefinition::SetRole(int32_t role)
{
    // The cast folds both bounds into one test: -1 becomes 0xFFFFFFFF and fails like any role that
    // is too large.
    if (uint32_t(role) >= kTrelmXRInputDeviceRoleCount)
    {
        Warn("XRInput Plugin SDK: XRInputDeviceDefinition::SetRole Failed. deviceRole was out of range. See TrelmXRInputDeviceRole.");
        return 2;
    }
    deviceRole = role;
    return 0;
}

int32_t TrelmXRInputDeviceDefinition::SetManufacturer(const char* text)
{
    return SetText(manufacturer, text, "XRInput Plugin SDK: XRInputDeviceDefinition::SetManufacturer Failed. manufacturer was invalid.");
}

int32_t TrelmXRInputDeviceDefinition::SetSerialNumber(const char* text)
{
    return SetText(serialNumber, text, "XRInput Plugin SDK: XRInputDeviceDefinition::SetSerialNumber Failed. serialNumber was invalid.");
}

uint32_t TrelmXRInputDeviceDefinition::AddFeature(const char* name, int32_t type)
{
    // Only -1 is refused. Other unknown types are stored and later take no bytes in the state.
    if (uint32_t(type) == kXRInputInvalidIndex)
    {
        Warn("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed.  featureType was out of range. See TrelmXRInputFeatureType.");
        return kXRInputInvalidIndex;
    }
    if (!IsValidText(name))
    {
        Warn("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed. The name was invalid.");
        return kXRInputInvalidIndex;
    }
    // Read before the feature is appended, so the old count is the new feature's index.
    const uint32_t index = GetFeatureCount();
    XRInputFeature& feature = inputFeatures.emplace_back();
    feature.name.assign(name, strlen(name));
    feature.featureType = type;
    return index;
}

uint32_t TrelmXRInputDeviceDefinition::AddCustomFeature(const char* name, uint32_t size)
{
    // The size is tested first, so a call with both a bad size and a bad name logs only the size
    // warning. A size of 0 is accepted.
    if (size > kXRInputMaxCustomFeatureSize)
    {
        TRELM_LOG_MODE(LogMode::kWarningNoStackTrace, __LINE__, 0,
                       "XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed.  Size was too big, max size is %i bytes.",
                       int(kXRInputMaxCustomFeatureSize));
        return kXRInputInvalidIndex;
    }
    if (!IsValidText(name))
    {
        Warn("XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed. The name was invalid.");
        return kXRInputInvalidIndex;
    }
    const uint32_t index = GetFeatureCount();
    XRInputFeature& feature = inputFeatures.emplace_back();
    feature.name.assign(name, strlen(name));
    feature.featureType = kTrelmXRInputFeatureTypeCustom;
    feature.customSize = size;
    return index;
}

uint32_t TrelmXRInputDeviceDefinition::AddFeatureWithUsage(const char* name, int32_t type, const char* usage)
{
    const uint32_t index = AddFeature(name, type);
    // The feature stays and its index is returned whatever AddUsage answers.
    if (index != kXRInputInvalidIndex)
        AddUsage(index, usage);
    return index;
}

int32_t TrelmXRInputDeviceDefinition::AddUsage(uint32_t featureIndex, const char* usage)
{
    // A usage name is a text like the others: a null or unterminated one is refused.
    if (featureIndex >= GetFeatureCount() || !IsValidText(usage))
        return 2;
    inputFeatures[featureIndex].usageHints.push_back(XRInputFeatureUsage(usage));
    return 0;
}

// Only the hashed ids are compared. If two features carry the same usage, the one added first
// wins.
uint32_t TrelmXRInputDeviceDefinition::FindFeatureByUsage(const XRInputFeatureUsage& usage) const
{
    for (uint32_t i = 0; i < GetFeatureCount(); ++i)
        for (const XRInputFeatureUsage& hint : inputFeatures[i].usageHints)
            if (hint.id == usage.id)
                return i;
    return kXRInputInvalidIndex;
}

int32_t TrelmXRInputDeviceDefinition::GetFeatureType(uint32_t index) const
{
    return index < GetFeatureCount() ? inputFeatures[index].featureType : -1;
}
