/*
 * Turns encoded clip bytes into AudioClip objects that share one resource file. AddClip decodes
 * the bytes to the end before it changes m_Bytes, then appends them at an aligned offset and
 * records path, offset and size in the new object. WriteResourceFile puts the collected buffer on
 * disk, so it belongs after the last AddClip: a clip added later would point past the end of that
 * file. A refused clip leaves the buffer as it was.
 */
#include "Tools/DataBuilder/AudioClipWriter.h"

#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Platform/AudioKit/AudioKitDecoder.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

#include <fstream>

namespace
{
    constexpr size_t kClipAlignment = 16;
}

AudioClipWriter::AudioClipWriter(const char* resourcePath) : m_ResourcePath(resourcePath)
{
}

AudioClip* AudioClipWriter::AddClip(const AudioClipDef& def, const std::vector<uint8_t>& encoded, std::string* error)
{
    const std::string source = def.sourceFile;
    if (def.compressionFormat != AudioClipPcm && def.compressionFormat != AudioClipVorbis)
    {
        *error = source + ": compression format " + std::to_string(def.compressionFormat) + " is not written (PCM 0 and Vorbis 1 are)";
        return nullptr;
    }
    // The player's own decoder decides: what it cannot read whole is not written.
    AudioKit::Decoder decoder;
    decoder.Source().OpenMemory(encoded.data(), encoded.size());
    const AudioKit::Result opened = decoder.Open(0, nullptr);
    // Only PCM and Vorbis get past the check above, so whatever is not PCM here is Vorbis. The
    // type the decoder finds must match the declared one: a readable WAV declared as Vorbis is
    // refused.
    const int32_t expected = def.compressionFormat == AudioClipPcm ? AudioKit::SoundTypeWav : AudioKit::SoundTypeOggVorbis;
    if (opened != AudioKit::ResultOk || decoder.Format().type != expected || decoder.Format().channels < 1 || decoder.Format().channels > 8 ||
        decoder.Format().rate <= 0)
    {
        *error = source + ": the audio kit cannot decode it as " + (expected == AudioKit::SoundTypeWav ? "WAV" : "Ogg Vorbis");
        return nullptr;
    }
    // Decoded whole: the length is what the data gives, and corrupt data is caught here.
    const AudioKit::DecodedFormat format = decoder.Format();
    std::vector<float> block(size_t(4096) * size_t(format.channels));
    uint64_t frames = 0;
    // A zero read ends the loop whatever its cause; Error() is asked afterwards whether the data
    // ran out or broke.
    for (uint64_t got; (got = decoder.Read(block.data(), 4096)) != 0;)
        frames += got;
    if (decoder.Error() != AudioKit::ResultOk || frames == 0)
    {
        *error = source + ": the audio kit cannot decode its samples";
        return nullptr;
    }
    // Rounds the end of the buffer up to a multiple of 16: 100 bytes give (100 + 15) / 16 * 16 =
    // 112, while 96 stays 96. The resize fills the gap with zeros.
    const size_t offset = (m_Bytes.size() + kClipAlignment - 1) / kClipAlignment * kClipAlignment;
    m_Bytes.resize(offset, 0);
    m_Bytes.insert(m_Bytes.end(), encoded.begin(), encoded.end());

    AudioClip* clip = static_cast<AudioClip*>(
        Object::CreateByType(Object::GetTypeStatic(), AudioClip::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(def.name);
    clip->m_Frequency = format.rate;
    clip->m_Channels = format.channels;
    clip->m_BitsPerSample = format.bits;
    // Seconds from the counted frames, not from a header: 38400 frames at 48000 Hz give 0.8.
    clip->m_Length = float(double(frames) / double(format.rate));
    clip->m_LoadType = def.loadType;
    clip->m_PreloadAudioData = def.preloadAudioData;
    clip->m_LoadInBackground = def.loadInBackground;
    clip->m_CompressionFormat = def.compressionFormat;
    clip->m_SubsoundIndex = 0;
    clip->m_Resource.m_Source = m_ResourcePath.c_str();
    clip->m_Resource.m_Offset = offset;
    // The size of the encoded bytes alone; padding in front of the next clip does not count.
    clip->m_Resource.m_Size = encoded.size();
    return clip;
}

bool AudioClipWriter::WriteResourceFile(const char* diskPath) const
{
    std::ofstream file(diskPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(m_Bytes.data()), std::streamsize(m_Bytes.size()));
    return bool(file);
}
