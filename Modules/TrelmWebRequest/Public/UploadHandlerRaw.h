#pragma once
// An upload handler over its own copy of the body's bytes (under the web-request label).
#include "Modules/TrelmWebRequest/Public/UploadHandler.h"
#include "Runtime/Utilities/dynamic_array.h"

class UploadHandlerRaw : public UploadHandler
{
public:
    static constexpr uint32_t kNoData = 4294967295u;

    // A new handler (count 1) with a copy of the bytes (none: empty), attached to the script
    // object (null: none). Null when the memory manager refuses the room.
    static UploadHandlerRaw* Create(ScriptingObjectPtr scriptObject, const uint8_t* bytes, size_t length);
    static UploadHandlerRaw* CreateFromBytes(const void* bytes, size_t length);

    void Rewind() override { m_Position = 0; }
    uint32_t Read(void* destination, uint32_t size, uint32_t count) override;
    const uint8_t* GetChunk(uint32_t& length) override;
    void Advance(uint64_t count) override { m_Position += count; }
    uint64_t GetRemaining() const override;
    const uint8_t* GetData() const override { return m_Data.empty() ? nullptr : m_Data.data(); }
    uint64_t GetPosition() const override { return m_Position; }
    // 1 for an empty body; else the position over the size.
    float GetProgress() const override;

    UploadHandlerRaw();

protected:
    ~UploadHandlerRaw() override = default;

private:
    dynamic_array<uint8_t> m_Data;
    uint64_t m_Position = 0;
};
