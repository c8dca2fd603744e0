// The consumer's reading at a speed other than 1, its history of recent chunks, and the fades.
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioSampleProviderDetail
{
namespace
{
// The 65th entry lets FadeGain interpolate up to position 64 without a special case. It is set to
// 1 directly, so a finished fade has a gain of exactly one; the middle entry, 32, is 0.5.
struct FadeTable
{
    float gains[65];
    FadeTable()
    {
        for (int i = 0; i < 64; ++i)
            gains[i] = static_cast<float>(0.5 - 0.5 * std::cos(i * M_PI / 64.0));
        gains[64] = 1.0f;
    }
};
} // namespace

float FadeGain(float pos)
{
    static const FadeTable s_Table;
    // Callers do step outside the range: a fade-out over 128 frames moves by 0.5 from 63 and ends
    // at -0.5. The index stops at 63 so that index + 1 stays inside the table, and position 64
    // then reads entry 64 with a fraction of 1.
    pos = std::clamp(pos, 0.0f, 64.0f);
    const int index = std::min(static_cast<int>(pos), 63);
    const float fraction = pos - static_cast<float>(index);
    return s_Table.gains[index] + (s_Table.gains[index + 1] - s_Table.gains[index]) * fraction;
}

ChunkHistory::ChunkHistory() : m_Chunks(kMemAudio) {}

// The slot after the newest is either empty or the oldest chunk. An empty one is reused; otherwise
// a slot is inserted between the two, which keeps the circular order. The insertion can move the
// other chunks, so the returned reference is good only until the next AddChunk.
dynamic_array<float>& ChunkHistory::AddChunk()
{
    if (m_Chunks.empty())
    {
        m_Chunks.push_back(dynamic_array<float>(kMemAudio));
        m_Newest = 0;
        return m_Chunks[0];
    }
    const size_t next = (m_Newest + 1) % m_Chunks.size();
    if (m_Chunks[next].empty())
    {
        m_Newest = next;
        return m_Chunks[next];
    }
    m_Chunks.insert(m_Chunks.begin() + m_Newest + 1, dynamic_array<float>(kMemAudio));
    ++m_Newest;
    return m_Chunks[m_Newest];
}

size_t ChunkHistory::GetOldestSize() const
{
    // Starts just past the newest slot and ends on the newest itself, so the first chunk with data
    // is the oldest; empty slots on the way are skipped.
    for (size_t i = 1; i <= m_Chunks.size(); ++i)
    {
        const dynamic_array<float>& chunk = m_Chunks[(m_Newest + i) % m_Chunks.size()];
        if (!chunk.empty())
            return chunk.size();
    }
    return 0;
}

void ChunkHistory::DropOldest()
{
    for (size_t i = 1; i <= m_Chunks.size(); ++i)
    {
        dynamic_array<float>& chunk = m_Chunks[(m_Newest + i) % m_Chunks.size()];
        if (!chunk.empty())
        {
            m_Total -= chunk.size();
            chunk.clear();
            return;
        }
    }
}

void ChunkHistory::Clear()
{
    for (dynamic_array<float>& chunk : m_Chunks)
        chunk.clear();
    m_Total = 0;
}

// Walks the chunks oldest first, with offset as the position where the current one starts. For
// chunks of 100 and 50 samples, index 90 and count 20 take 10 from the first, move index to 100
// and take 10 from the second. A range that runs past the newest end leaves the rest of out
// unwritten.
void ChunkHistory::Copy(size_t index, float* out, size_t count) const
{
    size_t offset = 0;
    for (size_t i = 1; i <= m_Chunks.size() && count > 0; ++i)
    {
        const dynamic_array<float>& chunk = m_Chunks[(m_Newest + i) % m_Chunks.size()];
        const size_t size = chunk.size();
        if (index < offset + size)
        {
            const size_t from = index - offset;
            const size_t piece = std::min(count, size - from);
            std::memcpy(out, chunk.data() + from, piece * sizeof(float));
            out += piece;
            count -= piece;
            index += piece;
        }
        offset += size;
    }
}
} // namespace AudioSampleProviderDetail

using AudioSampleProviderDetail::FadeGain;

void AudioSampleProvider::Fade(float* samples, size_t frames, bool fadeIn) const
{
    if (frames == 0)
        return;
    const size_t channels = m_RingChannels;
    const float step = 64.0f / static_cast<float>(frames);
    for (size_t frame = 0; frame < frames; ++frame)
    {
        // Falling starts at 63, not 64, so that a 64-frame fade, with a step of 1, lands on
        // position 0 at its last frame.
        const float pos = fadeIn ? static_cast<float>(frame) * step : 63.0f - static_cast<float>(frame) * step;
        const float gain = FadeGain(pos);
        for (size_t c = 0; c < channels; ++c)
            samples[frame * channels + c] *= gain;
    }
}

void AudioSampleProvider::Crossfade(float* existing, const float* incoming, size_t frames) const
{
    if (frames == 0)
        return;
    const size_t channels = m_RingChannels;
    const float step = 64.0f / static_cast<float>(frames);
    for (size_t frame = 0; frame < frames; ++frame)
    {
        // The two gains add up to slightly less than one, because the positions add up to 63
        // rather than 64.
        const float rising = FadeGain(static_cast<float>(frame) * step);
        const float falling = FadeGain(63.0f - static_cast<float>(frame) * step);
        for (size_t c = 0; c < channels; ++c)
        {
            const size_t i = frame * channels + c;
            existing[i] = existing[i] * falling + incoming[i] * rising;
        }
    }
}

// A linear congruential step whose low 32 bits become the next seed, while the caller gets the
// whole 64-bit value. ReadAtSpeed sets the seed to 0 at speed 1, so the sequence after that
// repeats and begins with 12345.
uint64_t AudioSampleProvider::NextRandom()
{
    const int64_t r = int64_t(static_cast<int32_t>(m_Seed)) * 1103515245 + 12345;
    m_Seed = static_cast<uint32_t>(static_cast<uint64_t>(r));
    return static_cast<uint64_t>(r);
}

size_t AudioSampleProvider::ReadIntoNewChunk(size_t take)
{
    dynamic_array<float>& chunk = m_History.AddChunk();
    chunk.resize_uninitialized(take);
    const size_t got = ReadRing(chunk.data(), take);
    // Cut to what the ring gave before the total is updated; otherwise unset samples would count
    // as history and be played.
    chunk.resize_uninitialized(got);
    m_History.CommitNewest();
    return got;
}

size_t AudioSampleProvider::ReadAtSpeed(float* out, size_t count)
{
    const float speed = m_Speed.load(std::memory_order_relaxed);
    const size_t channels = m_RingChannels;
    size_t written = 0;
    // NaN and negative speeds read nothing, as 0 does.
    if (!(speed > 0.0f))
        written = 0;
    else if (speed == 1.0f)
    {
        // Going back to speed 1 forgets the history, so a later slow read cannot jump back to
        // audio from before this stretch.
        m_History.Clear();
        m_SpeedCursor = 0;
        m_Seed = 0;
        written = ReadRing(out, count);
    }
    else
    {
        const size_t frames = count / channels;
        const double scaled = std::floor(static_cast<double>(speed) * static_cast<double>(frames));
        // Bounded by the ring: more than it holds can never be read.
        const size_t take = channels * static_cast<size_t>(std::min(scaled, static_cast<double>(m_Storage.size())));
        // Close to 1 the rounding can give the same amount: speed 1.0005 over 512 frames floors to
        // 512, and a plain read avoids a needless crossfade.
        if (take == count)
            written = ReadRing(out, count);
        else if (speed > 1.0f)
            written = ReadFaster(out, count, take, speed);
        else
            written = ReadSlower(out, count, take, speed);
    }
    // Taken after the read, so it includes the room just made. The handler runs on the consumer
    // thread, and also at speed 0 if the ring has room.
    const uint32_t freeFrames = GetFreeFrames();
    if (freeFrames != 0)
        Notify(m_FreeSpaceHandler, freeFrames);
    return written;
}

// Reads take samples and keeps the first and last stretch of them, joined by a crossfade at a
// random point; the middle is dropped.
size_t AudioSampleProvider::ReadFaster(float* out, size_t count, size_t take, float speed)
{
    const size_t channels = m_RingChannels;
    m_History.Clear();
    const size_t got = ReadIntoNewChunk(take);
    const uint64_t random = NextRandom();
    // The crossfade grows with the speed: 64 frames at 1.5, 96 at 2.
    const size_t crossfade = channels * static_cast<size_t>(std::floor((speed - 0.5) * 64.0));
    const size_t a = std::min(count, got);
    const size_t m = std::min(a, crossfade);
    size_t offset = 0;
    // The random join leaves room for the whole crossfade; the check also keeps the modulo from
    // dividing by zero.
    if (crossfade < a && (a - m) / channels > 0)
        offset = channels * static_cast<size_t>(random % ((a - m) / channels));

    m_History.Copy(0, out, m + offset);
    // The tail overlaps the head's last m samples, which it crossfades with.
    const size_t tailStart = got - (a - offset);
    m_Scratch.resize_uninitialized(m);
    m_History.Copy(tailStart, m_Scratch.data(), m);
    Crossfade(out + offset, m_Scratch.data(), m / channels);
    m_History.Copy(tailStart + m, out + offset + m, a - offset - m);
    return a;
}

// Reads take samples into the history and plays from a cursor in it, jumping back to a random
// earlier point with a crossfade whenever the cursor reaches the newest end.
size_t AudioSampleProvider::ReadSlower(float* out, size_t count, size_t take, float speed)
{
    const size_t channels = m_RingChannels;
    const size_t frames = count / channels;
    const size_t crossfade = channels * static_cast<size_t>(std::floor(speed * 128.0f));
    // Drops a chunk only if what remains still covers the longest jump below. Mono, count 1000 at
    // speed 0.5: the limit is 1000 + 2 * 500 + 64 = 2064, and the longest jump is 500 + 64 + 1499
    // = 2063.
    if (count + 2 * take + crossfade < m_History.GetTotal() - m_History.GetOldestSize())
        m_History.DropOldest();
    m_SpeedCursor += ReadIntoNewChunk(take);

    const size_t total = m_History.GetTotal();
    // The cursor counts unplayed samples back from the newest end. ReadFaster clears the history
    // without resetting it, so it is cut to the total before it is used as a position.
    m_SpeedCursor = std::min<uint64_t>(m_SpeedCursor, total);
    size_t written = std::min<size_t>(count, m_SpeedCursor);
    m_History.Copy(total - m_SpeedCursor, out, written);
    m_SpeedCursor -= written;

    const size_t span = frames + static_cast<size_t>(std::floor(speed * static_cast<float>(frames)));
    while (written < count && total >= channels && span > 0)
    {
        const uint64_t random = NextRandom();
        size_t p = take + crossfade + static_cast<size_t>(random % span) * channels;
        const size_t jump = p;
        // A blend cannot be longer than what is already out, because it rewrites the end of that.
        size_t blend = std::min({written, crossfade, total - channels});
        p = std::min(jump, total - blend);
        // A young history is too short for the jump back and its crossfade: the crossfade
        // shrinks to a quarter of the history (none below four frames), so each pass moves on.
        if (p <= blend)
        {
            blend = total / 4 / channels * channels;
            p = std::min(jump, total - blend);
        }
        if (p <= blend)
            break;
        // Mono, count 1000, speed 0.5, empty history: 500 samples are read and played, then blend
        // is 64 and p is 436. This pass blends 64 and adds 372, giving 872. The next pass needs
        // only 128, so copy is 192 and the cursor keeps 244 samples for the next call.
        const size_t copy = std::min(p - blend, count - written) + blend;
        const size_t from = total - p;
        // The first blend samples crossfade with the end of what is already out.
        m_Scratch.resize_uninitialized(blend);
        m_History.Copy(from, m_Scratch.data(), blend);
        Crossfade(out + written - blend, m_Scratch.data(), blend / channels);
        m_History.Copy(from + blend, out + written, copy - blend);
        written += copy - blend;
        m_SpeedCursor = p - copy;
    }
    return written;
}
