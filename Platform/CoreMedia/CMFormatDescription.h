#pragma once
// What a track's samples are: media type and subtype (four-character codes), a video's
// dimensions and depth, an audio track's stream format. Made by the asset when it reads the
// file; immutable. Any thread.

#include "Platform/Foundation/CFBase.h"
#include "Platform/QuartzCore/CGGeometry.h"

#include <cstdint>

typedef uint32_t FourCharCode;
typedef FourCharCode CMMediaType;

constexpr CMMediaType kCMMediaType_Video = 0x76696465; // 'vide'
constexpr CMMediaType kCMMediaType_Audio = 0x736F756E; // 'soun'

// The extension key of a video's bits per pixel (the depth); its value is an NSNumber.
extern const char* const kCMFormatDescriptionExtension_Depth;

struct CMVideoDimensions
{
    int32_t width;
    int32_t height;
};

constexpr uint32_t kAudioFormatLinearPCM = 0x6C70636D; // 'lpcm'
constexpr uint32_t kAudioFormatFlagIsFloat = 1;
constexpr uint32_t kAudioFormatFlagIsPacked = 8;

struct AudioStreamBasicDescription
{
    double mSampleRate;
    uint32_t mFormatID;
    uint32_t mFormatFlags;
    uint32_t mBytesPerPacket;
    uint32_t mFramesPerPacket;
    uint32_t mBytesPerFrame;
    uint32_t mChannelsPerFrame;
    uint32_t mBitsPerChannel;
    uint32_t mReserved;
};

struct AudioFormatListItem
{
    AudioStreamBasicDescription mASBD;
    uint32_t mChannelLayoutTag;
};

class CMFormatDescription : public NSObject
{
public:
    // Video: the codec's subtype code, its size and depth (bits per pixel, 0 unknown).
    static CMFormatDescription* video(FourCharCode subtype, CMVideoDimensions dimensions, int depth);
    // Audio: the stream format the decoder gives (32-bit float, interleaved, as decoded).
    static CMFormatDescription* audio(FourCharCode subtype, double sampleRate, uint32_t channels);

    CMMediaType mediaType() const { return m_MediaType; }
    FourCharCode mediaSubType() const { return m_SubType; }
    CMVideoDimensions dimensions() const { return m_Dimensions; }
    int depth() const { return m_Depth; }
    const AudioFormatListItem& audioFormat() const { return m_AudioFormat; }

private:
    CMFormatDescription() = default;
    ~CMFormatDescription() override;
    friend NSObject* CMFormatDescriptionGetExtension(CMFormatDescription*, const char*);

    CMMediaType m_MediaType = 0;
    FourCharCode m_SubType = 0;
    CMVideoDimensions m_Dimensions{};
    int m_Depth = 0;
    AudioFormatListItem m_AudioFormat{};
    NSObject* m_DepthExtension = nullptr; // retained; made when first asked
};
typedef CMFormatDescription* CMFormatDescriptionRef;

inline CMMediaType CMFormatDescriptionGetMediaType(CMFormatDescription* description) { return description->mediaType(); }
inline FourCharCode CMFormatDescriptionGetMediaSubType(CMFormatDescription* description) { return description->mediaSubType(); }
inline CMVideoDimensions CMVideoFormatDescriptionGetDimensions(CMFormatDescription* description) { return description->dimensions(); }
// The NSNumber of kCMFormatDescriptionExtension_Depth of a video with a known depth (held by the
// description); null for any other key.
NSObject* CMFormatDescriptionGetExtension(CMFormatDescription* description, const char* key);
// The width and height as stored (no pixel aspect or clean aperture is kept).
CGSize CMVideoFormatDescriptionGetPresentationDimensions(CMFormatDescription* description, bool usePixelAspectRatio, bool useCleanAperture);
// The best format the decoder gives for an audio track (the only one); null for video.
const AudioFormatListItem* CMAudioFormatDescriptionGetRichestDecodableFormat(CMFormatDescription* description);
