#pragma once
// A download handler that keeps the body in memory (under the web-request label). An announced
// length is the expected size progress is measured against; the buffer reserves at most 1 MiB
// of it up front and grows as bytes arrive, so a response announcing 2 GiB costs nothing until
// it sends them. The data's lock lets the main thread read sizes, progress and copies while the
// transfer appends.
#include "Modules/TrelmWebRequest/Public/DownloadHandler.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <mutex>

class DownloadHandlerBuffer : public DownloadHandler
{
public:
    static constexpr uint64_t kMaxReserveAhead = 1 << 20;

    // A new handler (count 1) attached to the script object (null: none).
    static DownloadHandlerBuffer* Create(ScriptingObjectPtr scriptObject);

    // Takes every byte (none when the memory manager refuses the room).
    uint32_t ReceiveData(const void* bytes, uint32_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override { m_Complete = true; }
    const uint8_t* GetData() const override { return m_Data.data(); }
    uint64_t GetCapacity() const override;
    uint64_t GetDataSize() const override;
    uint64_t CopyData(uint8_t* destination, uint64_t capacity) const override;
    // 1 when complete; else the size over the larger of the expected length and the capacity.
    float GetProgress() const override;

    uint64_t GetExpectedLength() const { return m_ExpectedLength; }

    DownloadHandlerBuffer();

protected:
    ~DownloadHandlerBuffer() override = default;

private:
    mutable std::mutex m_DataLock;
    dynamic_array<uint8_t> m_Data;
    uint64_t m_ExpectedLength = 0;
};
