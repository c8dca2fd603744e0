#pragma once
// The process's pool of the media loader's read buffers: the buffers a clip's bytes are read
// into and handed to the media framework without a copy, recycled in eight power-of-two size
// classes (131,072 × 2^c bytes, c 0-7: 128 KiB to 16 MiB), the last returned first. A one-second
// timer on the low-priority global queue runs while the pool holds buffers and frees the ones
// that sit idle: a class of r buffers loses its oldest once they are older than max(1, 10 - r)
// ticks. Every allocation under the video label. Any thread; each class has its own lock, the
// timer another, never held together.

#include <cstddef>
#include <cstdint>

// A buffer of the size's class (sizes of 131,072 or less are class 0).
void* AcquireReadBuffer(uint64_t size);
// Back into the class of size (the size it was acquired with).
void ReleaseReadBuffer(void* buffer, uint64_t size);
// Starts the trim timer while the pool holds buffers, stops it when it holds none.
void UpdateReadBufferTrimTimer();
// The timer's tick.
void TrimReadBufferPool();

// The buffers pooled in all classes.
int32_t PooledReadBufferCount();

// --- Tests ---
int ReadBufferClass(uint64_t size);
size_t PooledReadBuffersOfClass(int sizeClass);
bool ReadBufferTrimTimerRunning();
// While false no timer is started (a test's ticks are its own).
void SetReadBufferTrimTimerEnabled(bool enabled);
// Frees every pooled buffer and stops the timer (also the shut-down's clean-up).
void ReleaseReadBufferPool();
