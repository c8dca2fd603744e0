#pragma once
// RealtimeGILightRecord: the last member of a light's shared data, what the realtime-GI code
// reads when it turns the light into one of its input lights: 52 bytes of values (zero until
// that code fills them) and a counted reference to the GI runtime manager's default falloff
// table. Changed only where the light data changes (main thread); the table's count is atomic.

#include <cstdint>

class TrelmInputLightFalloffTable;

// What the light data asks of the realtime-GI runtime manager: its default falloff table.
class RealtimeGIFalloffSource
{
public:
    virtual TrelmInputLightFalloffTable* GetDefaultFalloffTable() = 0;

protected:
    ~RealtimeGIFalloffSource() = default;
};
// Null while no runtime manager exists; the manager sets itself on creation and null on
// destruction.
RealtimeGIFalloffSource* GetRealtimeGIFalloffSource();
void SetRealtimeGIFalloffSource(RealtimeGIFalloffSource* manager);

struct RealtimeGILightRecord
{
    static constexpr int kValueWordCount = 13;

    RealtimeGILightRecord();
    // The values copied; a new reference to the same table.
    RealtimeGILightRecord(const RealtimeGILightRecord& other);
    RealtimeGILightRecord& operator=(const RealtimeGILightRecord& other);
    ~RealtimeGILightRecord();

    // Points at the runtime manager's default table when a manager exists; else unchanged.
    void UpdateFalloffTable();
    // The held table's sixteen floats; the record must hold a table.
    const float* GetFalloffTableValues() const;
    TrelmInputLightFalloffTable* GetFalloffTable() const { return m_FalloffTable; }

    uint32_t m_Values[kValueWordCount];

private:
    void SetFalloffTable(TrelmInputLightFalloffTable* table);

    TrelmInputLightFalloffTable* m_FalloffTable = nullptr;
};
static_assert(sizeof(RealtimeGILightRecord::m_Values) == 52, "the GI code reads 52 bytes of values");
