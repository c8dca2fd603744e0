#pragma once
// The sub-records of the connected-service settings: one per service (crash reporting,
// analytics, advertising, performance reporting), each with its own enable switch and a pointer
// to the settings that own it. Data only; main thread.

#include <cstdint>

class TrelmConnectSettings;

class BaseConnectSettings
{
public:
    BaseConnectSettings() = default;
    BaseConnectSettings(const BaseConnectSettings&) = delete;
    BaseConnectSettings& operator=(const BaseConnectSettings&) = delete;
    virtual ~BaseConnectSettings() = default;

    // Remembers the owner; every record does only this.
    virtual void InitializeSettings(TrelmConnectSettings* owner) { m_Owner = owner; }
    // The record's defaults (see each record for what it keeps).
    virtual void ResetToDefaults() { m_Enabled = false; }
    // While the owner is destroyed; nothing to release here.
    virtual void Release() {}
    // Stores the value only when it differs.
    virtual void SetEnabled(bool enabled) { SetEnabledDirect(enabled); }
    // The same store; never overridden.
    void SetEnabledDirect(bool enabled)
    {
        if (m_Enabled != enabled)
            m_Enabled = enabled;
    }
    void SetEnabledRaw(bool enabled) { m_Enabled = enabled; }

    bool IsEnabled() const { return m_Enabled; }
    TrelmConnectSettings* GetOwner() const { return m_Owner; }

    bool m_Enabled = false;

private:
    TrelmConnectSettings* m_Owner = nullptr;
};
