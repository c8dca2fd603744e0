#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Logging/Console.h"

#include <algorithm>

namespace
{
    DataBuffersGLES* s_Pool = nullptr;

    // Dynamic vertex, dynamic index and compute buffers are reused only at their exact size.
    bool IsExactSizeUsage(uint32_t usage)
    {
        return usage == kDataBufferDynamicVertex || usage == kDataBufferDynamicIndex || usage == kDataBufferCompute;
    }

    ApiGLES* Api() { return GetCurrentApiGLES(); }
}

bool DataBufferUsageTargets(uint32_t usage, uint32_t& glUsage, BufferTargetGLES& target)
{
    static const uint32_t kHints[kDataBufferUsageCount] = {GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_COPY,
        GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW};
    if (usage >= kDataBufferUsageCount)
        return false;
    glUsage = kHints[usage];
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    const BufferTargetGLES copyOrArray = caps.hasCopyBuffer ? kBufferTargetCopyWrite : kBufferTargetArray;
    const bool isIndex = usage >= kDataBufferStaticIndex && usage <= kDataBufferStreamIndex;
    if (usage == kDataBufferGPUWrittenVertex || usage >= kDataBufferStaticConstant)
        target = copyOrArray;
    else if (!caps.bindBuffersToOneTarget)
        target = isIndex ? kBufferTargetElementArray : kBufferTargetArray;
    else
        target = caps.hasCopyBuffer ? kBufferTargetCopyWrite : isIndex ? kBufferTargetElementArray : kBufferTargetArray;
    return true;
}

// ---------------------------------------------------------------- DataBufferGLES
DataBufferGLES::DataBufferGLES(DataBuffersGLES& pool, int64_t size, uint32_t usage)
    : m_Pool(pool)
    , m_Size(size)
    , m_Usage(usage)
    , m_GLUsage(GL_DYNAMIC_DRAW)
{
    BufferTargetGLES target;
    DataBufferUsageTargets(usage, m_GLUsage, target);
}

DataBufferGLES::~DataBufferGLES()
{
    if (m_Name != 0)
        if (ApiGLES* api = Api())
            api->DeleteBuffer(m_Name);
}

BufferTargetGLES DataBufferGLES::Target() const
{
    uint32_t glUsage;
    BufferTargetGLES target = kBufferTargetArray;
    DataBufferUsageTargets(m_Usage, glUsage, target);
    return target;
}

bool DataBufferGLES::IsInFlight() const
{
    return m_Pool.m_CompletedFrame < m_LastBindFrame && m_LastBindFrame <= m_Pool.m_CurrentFrame;
}

void DataBufferGLES::Allocate(int64_t size, const void* data)
{
    ApiGLES* api = Api();
    if (api == nullptr)
        return;
    if (m_Name == 0)
        m_Name = api->CreateBuffer(Target(), GLsizeiptr(size), data, m_GLUsage);
    else
        api->BufferData(m_Name, Target(), GLsizeiptr(size), data, m_GLUsage);
    m_Size = size;
    m_HasStorage = true;
    m_AllocationFrame = m_Pool.m_CurrentFrame;
}

void DataBufferGLES::EnsureStorage(int64_t size)
{
    if (m_HasStorage && m_Size >= size)
        return;
    Allocate(size, nullptr);
}

void DataBufferGLES::Upload(int64_t offset, int64_t size, const void* data)
{
    if (!m_HasStorage)
    {
        if (offset == 0 && size == m_Size)
        {
            Allocate(size, data);
            m_LastWriteFrame = m_Pool.m_CurrentFrame;
            return;
        }
        Allocate(m_Size, nullptr);
    }
    if (data != nullptr)
        if (ApiGLES* api = Api())
            api->BufferSubData(m_Name, Target(), GLintptr(offset), GLsizeiptr(size), data);
    m_LastWriteFrame = m_Pool.m_CurrentFrame;
}

void* DataBufferGLES::Map(int64_t offset, int64_t length, uint32_t access)
{
    if (!m_HasStorage)
        Allocate(m_Size, nullptr);
    ApiGLES* api = Api();
    if (api == nullptr)
        return nullptr;
    m_ReadOnlyMapping = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return api->MapBufferRange(m_Name, Target(), GLintptr(offset), GLsizeiptr(length), access);
}

void DataBufferGLES::Flush(int64_t offset, int64_t length)
{
    if (GetGraphicsCaps().gles.hasMapBufferRange)
        if (ApiGLES* api = Api())
            api->FlushMappedBufferRange(m_Name, Target(), GLintptr(offset), GLsizeiptr(length));
}

bool DataBufferGLES::Unmap()
{
    ApiGLES* api = Api();
    const bool result = api != nullptr && api->UnmapBuffer(m_Name, Target()) == GL_TRUE;
    if (!m_ReadOnlyMapping)
        m_LastWriteFrame = m_Pool.m_CurrentFrame;
    return result;
}

void DataBufferGLES::CopyFrom(const DataBufferGLES& source, int64_t sourceOffset, int64_t offset, int64_t size)
{
    if (!m_HasStorage)
        Allocate(m_Size, nullptr);
    if (ApiGLES* api = Api())
        api->CopyBufferSubData(source.m_Name, m_Name, GLintptr(sourceOffset), GLintptr(offset), GLsizeiptr(size));
    m_LastWriteFrame = m_Pool.m_CurrentFrame;
}

void DataBufferGLES::MarkWritten() { m_LastWriteFrame = m_Pool.m_CurrentFrame; }
void DataBufferGLES::MarkBound() { m_LastBindFrame = m_Pool.m_CurrentFrame; }
void DataBufferGLES::Release() { m_Pool.Return(this); }

// ---------------------------------------------------------------- DataBuffersGLES
DataBuffersGLES& DataBuffersGLES::Get()
{
    if (s_Pool == nullptr)
        s_Pool = TRELM_NEW(DataBuffersGLES, kMemGfxDevice)();
    return *s_Pool;
}

DataBuffersGLES* DataBuffersGLES::GetIfExists() { return s_Pool; }

void DataBuffersGLES::Shutdown()
{
    TRELM_DELETE(s_Pool, kMemGfxDevice);
    s_Pool = nullptr;
}

DataBuffersGLES::~DataBuffersGLES()
{
    Destroy();
}

DataBufferGLES* DataBuffersGLES::Acquire(int64_t size, uint32_t usage, bool clear)
{
    if (usage >= kDataBufferUsageCount)
    {
        // An unknown usage has no binding target: no buffer rather than one bound nowhere.
        printf_console("ERROR: Invalid DataBufferGLES usage: %d\n", int(usage));
        return nullptr;
    }
    const bool exact = IsExactSizeUsage(usage);
    const int64_t wanted = exact ? size : std::max<int64_t>(size, 64);
    std::multimap<int64_t, DataBufferGLES*>& free = m_Free[usage];
    auto found = free.lower_bound(wanted);
    if (found != free.end() && found->first <= (exact ? size : std::max<int64_t>(size * 3 / 2, 64)))
    {
        DataBufferGLES* buffer = found->second;
        free.erase(found);
        if (clear)
            if (ApiGLES* api = Api())
                api->ClearBuffer(buffer->GetName(), buffer->Target(), 0, GLsizeiptr(size));
        return buffer;
    }
    DataBufferGLES* buffer = TRELM_NEW(DataBufferGLES, kMemGfxDevice)(*this, wanted, usage);
    if (buffer != nullptr && clear)
    {
        buffer->Allocate(wanted, nullptr);
        if (ApiGLES* api = Api())
            api->ClearBuffer(buffer->GetName(), buffer->Target(), 0, GLsizeiptr(size));
    }
    return buffer;
}

void DataBuffersGLES::Return(DataBufferGLES* buffer)
{
    if (buffer->IsInFlight())
        m_Pending.push_back(buffer);
    else
        m_Free[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
}

bool DataBuffersGLES::IsFree(const DataBufferGLES* buffer) const
{
    // By address only: the buffer may be gone (evicted).
    for (const auto& free : m_Free)
        for (const auto& entry : free)
            if (entry.second == buffer)
                return true;
    return false;
}

void DataBuffersGLES::OnFrameEnd()
{
    ApiGLES* api = Api();
    if (GetGraphicsCaps().gles.hasFenceSync && api != nullptr && api->glFenceSync != nullptr)
    {
        while (!m_Fences.empty())
        {
            GLsync sync = static_cast<GLsync>(m_Fences.front().sync);
            if (api->glClientWaitSync(sync, 0, 0) == GL_TIMEOUT_EXPIRED)
                break;
            m_CompletedFrame = m_Fences.front().frame;
            api->glDeleteSync(sync);
            m_Fences.pop_front();
        }
        m_Fences.push_back({api->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_CurrentFrame});
    }
    else
        ++m_CompletedFrame; // the GPU trails by the first distance, four frames
    ++m_CurrentFrame;

    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        if (buffer->IsInFlight())
        {
            ++i;
            continue;
        }
        m_Free[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
        m_Pending[i] = m_Pending.back();
        m_Pending.pop_back();
    }
    if (m_CurrentFrame % 10 == 0)
        Evict();
}

void DataBuffersGLES::Evict()
{
    // A small buffer survives 59 unused frames, one of 300,000 bytes or more 9.
    for (auto& free : m_Free)
        for (auto it = free.begin(); it != free.end();)
        {
            DataBufferGLES* buffer = it->second;
            const int64_t sizeTerm = std::min<int64_t>(buffer->GetSize() / 6000, 50);
            if (sizeTerm + int64_t(m_CurrentFrame - buffer->GetLastBindFrame()) >= 59 && !buffer->IsInFlight())
            {
                it = free.erase(it);
                Delete(buffer);
            }
            else
                ++it;
        }
}

void DataBuffersGLES::Delete(DataBufferGLES* buffer)
{
    TRELM_DELETE(buffer, kMemGfxDevice);
}

void DataBuffersGLES::Destroy()
{
    for (DataBufferGLES* buffer : m_Pending)
        Delete(buffer);
    m_Pending.clear();
    for (auto& free : m_Free)
    {
        for (auto& entry : free)
            Delete(entry.second);
        free.clear();
    }
    if (ApiGLES* api = Api(); api != nullptr && api->glDeleteSync != nullptr)
        for (const Fence& fence : m_Fences)
            api->glDeleteSync(static_cast<GLsync>(fence.sync));
    m_Fences.clear();
}

void DataBuffersGLES::ForgetAll()
{
    for (DataBufferGLES* buffer : m_Pending)
        buffer->ForgetName();
    for (auto& free : m_Free)
        for (auto& entry : free)
            entry.second->ForgetName();
    m_Fences.clear(); // the syncs went with the context
    Destroy();
}
