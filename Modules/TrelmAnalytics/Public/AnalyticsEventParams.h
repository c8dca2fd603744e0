#pragma once
// The parameters another module hands the analytics core with IAnalytics::SendEventWithParams:
// a JSON writer whose root members become the members of the event's message.
#include "Modules/JSONSerialize/Public/JSONWrite.h"

class AnalyticsEventParams
{
public:
    JSONWrite& GetWriter() { return m_Writer; }
    const JSONWrite& GetWriter() const { return m_Writer; }

    template<class T>
    void Add(const char* key, T value)
    {
        m_Writer.Transfer(value, key);
    }

private:
    JSONWrite m_Writer{0};
};
