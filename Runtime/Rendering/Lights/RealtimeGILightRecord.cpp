/*
 * Keeps a light's realtime-GI values together with a counted reference to a falloff table.
 * Copying, assigning, updating and destroying a record all change the table through
 * SetFalloffTable, which keeps the count in step with the pointer. The default table comes from a
 * file-wide source pointer that is set from outside and not owned here.
 */
#include "Runtime/Rendering/Lights/RealtimeGILightRecord.h"

#include "Runtime/Rendering/Lights/TrelmInputLightFalloffTable.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>

namespace
{
    RealtimeGIFalloffSource* s_FalloffSource = nullptr;
}

RealtimeGIFalloffSource* GetRealtimeGIFalloffSource()
{
    return s_FalloffSource;
}

void SetRealtimeGIFalloffSource(RealtimeGIFalloffSource* manager)
{
    s_FalloffSource = manager;
}

RealtimeGILightRecord::RealtimeGILightRecord()
{
    std::fill(m_Values, m_Values + kValueWordCount, 0u);
}

RealtimeGILightRecord::RealtimeGILightRecord(const RealtimeGILightRecord& other)
{
    std::copy(other.m_Values, other.m_Values + kValueWordCount, m_Values);
    // m_FalloffTable is already null from its member initializer, so this adds a reference and
    // releases none.
    SetFalloffTable(other.m_FalloffTable);
}

RealtimeGILightRecord& RealtimeGILightRecord::operator=(const RealtimeGILightRecord& other)
{
    std::copy(other.m_Values, other.m_Values + kValueWordCount, m_Values);
    // When both records hold the same table, one reference is added and one released, so the count
    // ends unchanged.
    SetFalloffTable(other.m_FalloffTable);
    return *this;
}

RealtimeGILightRecord::~RealtimeGILightRecord()
{
    SetFalloffTable(nullptr);
}

void RealtimeGILightRecord::UpdateFalloffTable()
{
    if (RealtimeGIFalloffSource* manager = GetRealtimeGIFalloffSource())
        SetFalloffTable(manager->GetDefaultFalloffTable());
}

const float* RealtimeGILightRecord::GetFalloffTableValues() const
{
    TRELM_ASSERT_MSG(m_FalloffTable != nullptr, "the light holds no falloff table");
    return m_FalloffTable != nullptr ? m_FalloffTable->GetValues() : nullptr;
}

// The new table's reference first: the old one may be the same table at its last reference.
void RealtimeGILightRecord::SetFalloffTable(TrelmInputLightFalloffTable* table)
{
    if (table != nullptr)
        table->AddRef();
    if (m_FalloffTable != nullptr)
        m_FalloffTable->Release();
    m_FalloffTable = table;
}
