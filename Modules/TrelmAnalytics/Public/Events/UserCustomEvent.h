#pragma once
// A script's custom event ("custom", plain flags): its parameters under "custom_params" (only
// when one was added), the time fields, then "name". Each adder refuses a key already present
// and adds the key's bytes plus the value's size to the total the limits check: a string's
// bytes, 4 for 32-bit numbers, 8 for 64-bit ones and doubles, 1 for a bool.
#include "Modules/TrelmAnalytics/Public/Events/AnalyticsEvent.h"

namespace TrelmEngine::Analytics
{
    class UserCustomEvent : public BaseAnalyticsEventWithParam
    {
    public:
        explicit UserCustomEvent(const char* customName);

        // Heap events for the script side; Destroy of null does nothing.
        static UserCustomEvent* Create(const char* customName);
        static void Destroy(UserCustomEvent* event);

        bool AddString(const char* key, const char* value);
        bool AddInt32(const char* key, int32_t value) { return Add(key, value, 4); }
        bool AddUInt32(const char* key, uint32_t value) { return Add(key, value, 4); }
        bool AddInt64(const char* key, int64_t value) { return Add(key, value, 8); }
        bool AddUInt64(const char* key, uint64_t value) { return Add(key, value, 8); }
        bool AddBool(const char* key, bool value) { return Add(key, value, 1); }
        bool AddDouble(const char* key, double value) { return Add(key, value, 8); }

        void WriteFields(JSONWrite& writer) override;

        const core::string& GetCustomName() const { return m_CustomName; }
        uint64_t GetTotalSize() const { return m_TotalSize; }

    private:
        template<class T>
        bool Add(const char* key, T value, uint64_t size)
        {
            if (HasParam(key))
                return false;
            AddParam(key, value);
            m_TotalSize += strlen(key) + size;
            return true;
        }

        core::string m_CustomName;
        uint64_t m_TotalSize = 0;
    };
}
