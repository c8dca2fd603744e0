#pragma once
// The OpenGL ES device's constant buffers: per key {name id (low 32 bits), size in bytes (high
// 32 bits)} a CPU copy of the contents, a pooled data buffer it is uploaded to when dirty, the
// uniform binding index it is bound at (-1 none), and for single-pass stereo a pair of per-eye
// records. Render thread only.

#include <cstdint>
#include <vector>

class DataBufferGLES;
class ApiGLES;

struct ConstantBufferRecordGLES
{
    ConstantBufferRecordGLES* variants[2] = {nullptr, nullptr}; // per eye; null when none
    uint8_t* contents = nullptr; // size bytes, owned
    DataBufferGLES* buffer = nullptr;
    int16_t binding = -1;
    bool dirty = true;
};

class ConstantBuffersGLES
{
public:
    static constexpr uint32_t kNotFound = 0xFFFFFFFFu;
    static uint64_t Key(uint32_t nameID, uint32_t size) { return (uint64_t(size) << 32) | nameID; }
    static uint32_t SizeOf(uint64_t key) { return uint32_t(key >> 32); }

    ConstantBuffersGLES() = default;
    ~ConstantBuffersGLES() { Clear(); }
    ConstantBuffersGLES(const ConstantBuffersGLES&) = delete;
    ConstantBuffersGLES& operator=(const ConstantBuffersGLES&) = delete;

    // The entry of the key, made when missing (contents copied from data or zeroed); with data
    // an existing entry's first length bytes are replaced. Returns its index.
    uint32_t AddOrUpdate(uint64_t key, const void* data, uint32_t length);
    uint32_t Find(uint64_t key) const;
    void SetBinding(int index, int binding);
    // to takes from's binding; from gets none.
    void MoveBinding(int from, int to);
    void ClearBindings();
    // Writes that do not change the bytes leave the record clean. An index or range outside
    // the entry is ignored.
    void SetData(uint32_t index, uint32_t offset, const void* data, uint32_t length);
    // The record of {target, size} gets those of {left, size} and {right, size} as its eyes.
    void SetVariants(uint32_t left, uint32_t right, uint32_t target, uint32_t size);
    // Uploads the dirty records used and binds every entry with a binding. Eye 0 or 1 uses an
    // entry's variant for that eye when it has one, eye 2 the entries themselves; skipShared
    // skips entries whose two variants are the same.
    void UploadAndBind(ApiGLES& api, int eye, bool skipShared);
    void MarkAllBound();
    void Clear();

    size_t GetCount() const { return m_Entries.size(); }
    const ConstantBufferRecordGLES& GetRecord(uint32_t index) const { return *m_Entries[index].record; }
    uint64_t GetKey(uint32_t index) const { return m_Entries[index].key; }

private:
    struct Entry
    {
        uint64_t key;
        ConstantBufferRecordGLES* record;
    };
    void Upload(ConstantBufferRecordGLES& record, uint32_t size);

    std::vector<Entry> m_Entries;
};
