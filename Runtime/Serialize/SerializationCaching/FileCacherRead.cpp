/*
 * Serves a file's blocks out of two aligned buffers and counts the readers pointing into each.
 * LockBlock looks for the block in a buffer, else reads it into an unlocked one on the calling
 * thread, else falls back to a separate buffer in m_Extra; with read-ahead it may then queue the
 * next block. A queued read ends in Completed, which stores the status and signals, and WaitIfBusy
 * takes that signal before the buffer is used or refilled. Each successful lock needs its
 * UnlockBlock, or the buffer stays pinned.
 */
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Serialize/SerializationCaching/FileCacherRead.cpp"

namespace
{
    constexpr int kReadErrorMode = 0x8011;
}

FileCacherRead::FileCacherRead(MemLabelId label, const char* path, uint64_t blockSize, bool readAhead)
    : m_Label(label), m_BlockSize(blockSize), m_FileLength(GetFileLength(path)), m_Path(path, label), m_ReadAhead(readAhead)
    , m_Extra(label)
{
    for (Buffer& buffer : m_Buffers)
        buffer.data = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(label, size_t(blockSize), 16));
    // Only the two buffer commands get a semaphore; the third serves ReadNow, whose reads are
    // synchronous.
    for (int i = 0; i < 2; ++i)
        m_Commands[i].userData = &m_Semaphores[i];
}

FileCacherRead::~FileCacherRead()
{
    for (int i = 0; i < 2; ++i)
    {
        // A queued read still writes into the buffer and uses the command and semaphore, so it
        // must end before any of them goes away.
        WaitIfBusy(i);
        TRELM_FREE(m_Label, m_Buffers[i].data);
    }
    for (Buffer& extra : m_Extra)
        TRELM_FREE(m_Label, extra.data);
    if (AsyncReadManager* manager = GetAsyncReadManager())
        manager->CloseCachedFile(m_Path.c_str());
}

void FileCacherRead::Completed(AsyncReadCommand& command, AsyncReadStatus status)
{
    Semaphore* semaphore = static_cast<Semaphore*>(command.userData);
    // The release store pairs with the acquire loads of the status, so a thread that sees the read
    // as done also sees its bytes. The signal comes last because the waiter may reuse the command
    // as soon as it wakes.
    command.status.store(status, std::memory_order_release);
    semaphore->Signal();
}

void FileCacherRead::WaitIfBusy(int buffer)
{
    // The flag stands for one signal not yet taken. Clearing it after the wait keeps a second call
    // from blocking on a signal that never comes.
    if (m_Busy[buffer])
    {
        m_Semaphores[buffer].WaitForSignal();
        m_Busy[buffer] = false;
    }
}

bool FileCacherRead::RequestBlock(int32_t block, int buffer, bool synchronous)
{
    const uint64_t offset = uint64_t(block) * m_BlockSize;
    if (offset >= m_FileLength)
        return false;
    AsyncReadManager* manager = GetAsyncReadManager();
    TRELM_ASSERT_MSG(manager != nullptr, "FileCacherRead needs the asynchronous read manager");
    if (manager == nullptr || m_Buffers[buffer].data == nullptr)
        return false;
    // An earlier read may show as finished while its signal is still untaken; left there, that
    // signal would end the wait for the new read too early.
    WaitIfBusy(buffer);
    AsyncReadCommand& command = m_Commands[buffer];
    command.path.assign(m_Path.c_str());
    command.buffer = m_Buffers[buffer].data;
    // The last block may be short: 1000 bytes in blocks of 12 give block 83 the offset 996 and the
    // size 4.
    command.size = std::min(m_BlockSize, m_FileLength - offset);
    command.offset = offset;
    // The label is set before the outcome is known, so LockBlock checks the status as well before
    // it hands out the bytes.
    m_Buffers[buffer].block = block;
    if (synchronous)
    {
        command.completion = nullptr;
        manager->SyncRead(command);
        return command.status.load(std::memory_order_acquire) == kAsyncReadDone;
    }
    command.completion = Completed;
    m_Busy[buffer] = true;
    manager->Request(command);
    return true;
}

int FileCacherRead::PickBuffer() const
{
    // The higher buffer unless a read into it is still queued (the read-ahead, wanted next).
    int waiting = -1;
    for (int i = 1; i >= 0; --i)
    {
        if (m_Buffers[i].locks != 0)
            continue;
        if (m_Commands[i].status.load(std::memory_order_acquire) != kAsyncReadQueued)
            return i;
        // Usable, but the caller must first wait for its read, so it is returned only when no idle
        // buffer turns up.
        waiting = i;
    }
    return waiting;
}

FileCacherRead::Buffer* FileCacherRead::FindExtra(int32_t block)
{
    for (Buffer& extra : m_Extra)
    {
        if (extra.block == block)
            return &extra;
    }
    return nullptr;
}

void FileCacherRead::ReportBlockReadError(int32_t block)
{
    // Only the first failure is logged. ReadRange raises the same flag, and nothing here lowers
    // it.
    if (!m_ReadError)
        TRELM_LOG_MODE(kReadErrorMode, __LINE__, 0, "Could not read block %d of '%s'", block, m_Path.c_str());
    m_ReadError = true;
}

void FileCacherRead::LockBlock(int32_t block, uint8_t*& begin, uint8_t*& end)
{
    int chosen = m_Buffers[0].block == block ? 0 : m_Buffers[1].block == block ? 1 : -1;
    if (chosen == -1)
    {
        if (uint64_t(block) * m_BlockSize >= m_FileLength)
        {
            // Nothing to read there: an empty block, the buffers left as they were.
            begin = end = m_Buffers[1].data;
            return;
        }
        Buffer* extra = FindExtra(block);
        // A buffer is picked only when no extra one holds the block. Each block thus has a single
        // home, and UnlockBlock, which searches by number, lowers the right count.
        chosen = extra == nullptr ? PickBuffer() : -1;
        if (chosen == -1)
        {
            LockExtraBlock(block, extra, begin, end);
            return;
        }
        WaitIfBusy(chosen);
        if (!RequestBlock(block, chosen, true))
            m_Buffers[chosen].block = -1;
    }
    WaitIfBusy(chosen);

    Buffer& buffer = m_Buffers[chosen];
    // A failed read (queued or not) leaves bytes of no block in the buffer: never serve them.
    if (buffer.block != block || m_Commands[chosen].status.load(std::memory_order_acquire) != kAsyncReadDone)
    {
        buffer.block = -1;
        ReportBlockReadError(block);
        begin = end = buffer.data;
        return;
    }
    ++buffer.locks;
    begin = buffer.data;
    end = buffer.data + m_Commands[chosen].size;

    const int other = 1 - chosen;
    // A locked buffer has readers and a queued one is left to finish. The result of the request is
    // not needed: past the end nothing is queued, and a failed read shows when its block is
    // locked.
    if (m_ReadAhead && m_Buffers[other].locks == 0 && m_Commands[other].status.load(std::memory_order_acquire) != kAsyncReadQueued
        && m_Buffers[other].block != block + 1 && FindExtra(block + 1) == nullptr)
        RequestBlock(block + 1, other, false);
}

void FileCacherRead::LockExtraBlock(int32_t block, Buffer* extra, uint8_t*& begin, uint8_t*& end)
{
    const uint64_t offset = uint64_t(block) * m_BlockSize;
    // LockBlock has already turned away blocks at or past the end, so the subtraction cannot wrap.
    const uint64_t size = std::min(m_BlockSize, m_FileLength - offset);
    if (extra == nullptr)
    {
        // Readers still point into both buffers: this block gets one of its own while it is locked.
        Buffer made;
        made.block = block;
        // Room for the entry is reserved first, so running out of it is noticed before anything is
        // allocated or read.
        made.data = m_Extra.reserve(m_Extra.size() + 1) ? static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(m_Label, size_t(size), 16)) : nullptr;
        if (made.data == nullptr || !ReadNow(made.data, offset, size))
        {
            TRELM_FREE(m_Label, made.data);
            ReportBlockReadError(block);
            begin = end = m_Buffers[1].data;
            return;
        }
        m_Extra.push_back(made);
        extra = &m_Extra.back();
    }
    ++extra->locks;
    begin = extra->data;
    end = extra->data + size;
}

void FileCacherRead::UnlockBlock(int32_t block)
{
    // A block past the end never labels a buffer, so unlocking one finds no match and changes no
    // count.
    for (Buffer& buffer : m_Buffers)
    {
        if (buffer.block == block && buffer.locks > 0)
        {
            --buffer.locks;
            return;
        }
    }
    for (Buffer* extra = m_Extra.begin(); extra != m_Extra.end(); ++extra)
    {
        if (extra->block == block)
        {
            if (--extra->locks == 0)
            {
                TRELM_FREE(m_Label, extra->data);
                m_Extra.erase(extra);
            }
            return;
        }
    }
}

bool FileCacherRead::ReadNow(void* destination, uint64_t offset, uint64_t size)
{
    AsyncReadManager* manager = GetAsyncReadManager();
    // A command of its own lets reads still queued for the two buffers keep their path, offset and
    // status.
    AsyncReadCommand& command = m_Commands[2];
    command.path.assign(m_Path.c_str());
    command.buffer = destination;
    command.size = size;
    command.offset = offset;
    command.completion = nullptr;
    // Without a manager the status is set by hand; otherwise a done status left by an earlier read
    // would count for this one.
    if (manager == nullptr)
        command.status = kAsyncReadFailed;
    else
        manager->SyncRead(command);
    return command.status.load(std::memory_order_acquire) == kAsyncReadDone;
}

void FileCacherRead::ReadRange(void* destination, uint64_t start, uint64_t count)
{
    // The range must lie in the file: a start past the end would make the length check wrap.
    if (start > m_FileLength || m_FileLength - start < count)
    {
        // In a file of 1000 bytes, 24 bytes at 990 end up here because only 10 remain, and a start
        // of 5000 does before 1000 - 5000 is ever computed.
        TRELM_LOG_MODE(kReadErrorMode, __LINE__, 0, "Read of %llu bytes at %llu is past the end of '%s' (%llu bytes)",
            (unsigned long long)count, (unsigned long long)start, m_Path.c_str(), (unsigned long long)m_FileLength);
        memset(destination, 0, count);
        m_ReadError = true;
        return;
    }
    if (!ReadNow(destination, start, count))
        m_ReadError = true;
}
