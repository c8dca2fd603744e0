#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"

#include <cstring>

uint32_t ConstantBuffersGLES::Find(uint64_t key) const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].key == key)
            return uint32_t(i);
    return kNotFound;
}

uint32_t ConstantBuffersGLES::AddOrUpdate(uint64_t key, const void* data, uint32_t length)
{
    const uint32_t size = SizeOf(key);
    const uint32_t found = Find(key);
    if (found != kNotFound)
    {
        if (data != nullptr)
        {
            ConstantBufferRecordGLES& record = *m_Entries[found].record;
            std::memcpy(record.contents, data, length < size ? length : size);
            record.dirty = true;
        }
        return found;
    }
    ConstantBufferRecordGLES* record = TRELM_NEW(ConstantBufferRecordGLES, kMemGfxDevice)();
    if (record == nullptr)
        return kNotFound;
    record->contents = static_cast<uint8_t*>(TRELM_MALLOC(kMemGfxDevice, size > 0 ? size : 1));
    if (record->contents == nullptr)
    {
        TRELM_DELETE(record, kMemGfxDevice);
        return kNotFound;
    }
    std::memset(record->contents, 0, size);
    if (data != nullptr)
        std::memcpy(record->contents, data, length < size ? length : size);
    record->buffer = DataBuffersGLES::Get().Acquire(size, kDataBufferDynamicConstant, false);
    m_Entries.push_back({key, record});
    return uint32_t(m_Entries.size() - 1);
}

void ConstantBuffersGLES::SetBinding(int index, int binding)
{
    if (index >= 0 && binding >= 0 && size_t(index) < m_Entries.size())
        m_Entries[index].record->binding = int16_t(binding);
}

void ConstantBuffersGLES::MoveBinding(int from, int to)
{
    if (from < 0 || to < 0 || size_t(from) >= m_Entries.size() || size_t(to) >= m_Entries.size())
        return;
    m_Entries[to].record->binding = m_Entries[from].record->binding;
    m_Entries[from].record->binding = -1;
}

void ConstantBuffersGLES::ClearBindings()
{
    for (Entry& entry : m_Entries)
        entry.record->binding = -1;
}

void ConstantBuffersGLES::SetData(uint32_t index, uint32_t offset, const void* data, uint32_t length)
{
    if (index >= m_Entries.size() || data == nullptr)
        return;
    const uint32_t size = SizeOf(m_Entries[index].key);
    if (offset > size || length > size - offset)
        return;
    ConstantBufferRecordGLES& record = *m_Entries[index].record;
    uint8_t* target = record.contents + offset;
    if (std::memcmp(target, data, length) == 0)
        return;
    std::memcpy(target, data, length);
    record.dirty = true;
}

void ConstantBuffersGLES::SetVariants(uint32_t left, uint32_t right, uint32_t target, uint32_t size)
{
    const uint32_t targetIndex = Find(Key(target, size));
    if (targetIndex == kNotFound)
        return;
    const uint32_t leftIndex = Find(Key(left, size));
    const uint32_t rightIndex = Find(Key(right, size));
    ConstantBufferRecordGLES& record = *m_Entries[targetIndex].record;
    record.variants[0] = leftIndex != kNotFound ? m_Entries[leftIndex].record : nullptr;
    record.variants[1] = rightIndex != kNotFound ? m_Entries[rightIndex].record : nullptr;
}

void ConstantBuffersGLES::Upload(ConstantBufferRecordGLES& record, uint32_t size)
{
    if (!record.dirty)
        return;
    if (record.buffer == nullptr || record.buffer->IsInFlight())
    {
        if (record.buffer != nullptr)
            record.buffer->Release();
        record.buffer = DataBuffersGLES::Get().Acquire(size, kDataBufferDynamicConstant, false);
    }
    if (record.buffer != nullptr)
        record.buffer->Upload(0, size, record.contents);
    record.dirty = false;
}

void ConstantBuffersGLES::UploadAndBind(ApiGLES& api, int eye, bool skipShared)
{
    for (Entry& entry : m_Entries)
    {
        ConstantBufferRecordGLES* used = entry.record;
        if (eye != 2)
        {
            if (skipShared && used->variants[0] == used->variants[1])
                continue;
            if (eye >= 0 && eye <= 1 && used->variants[eye] != nullptr)
                used = used->variants[eye];
        }
        Upload(*used, SizeOf(entry.key));
        if (entry.record->binding >= 0 && used->buffer != nullptr)
            api.BindUniformBuffer(entry.record->binding, used->buffer->GetName());
    }
}

void ConstantBuffersGLES::MarkAllBound()
{
    for (Entry& entry : m_Entries)
        if (entry.record->buffer != nullptr && entry.record->binding >= 0)
            entry.record->buffer->MarkBound();
}

void ConstantBuffersGLES::Clear()
{
    for (Entry& entry : m_Entries)
    {
        TRELM_FREE(kMemGfxDevice, entry.record->contents);
        if (entry.record->buffer != nullptr)
            entry.record->buffer->Release();
        TRELM_DELETE(entry.record, kMemGfxDevice);
    }
    m_Entries.clear();
}
