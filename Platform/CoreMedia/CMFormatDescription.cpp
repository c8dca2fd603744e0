/*
 * Builds descriptions of video and audio tracks and answers queries about them. Two factories fill
 * a new object's fields, and the free functions read them back, telling the kinds apart by media
 * type. Only the depth number is made later, on the first request, and then kept by the
 * description.
 */
#include "Platform/CoreMedia/CMFormatDescription.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/QuartzCore/CGGeometry.h"

#include <cstring>

const char* const kCMFormatDescriptionExtension_Depth = "Depth";

CMFormatDescription* CMFormatDescription::video(FourCharCode subtype, CMVideoDimensions dimensions, int depth)
{
    CMFormatDescription* description = new CMFormatDescription();
    description->m_MediaType = kCMMediaType_Video;
    description->m_SubType = subtype;
    description->m_Dimensions = dimensions;
    description->m_Depth = depth;
    return description;
}

CMFormatDescription::~CMFormatDescription()
{
    NSReleaseAndClear(m_DepthExtension);
}

CMFormatDescription* CMFormatDescription::audio(FourCharCode subtype, double sampleRate, uint32_t channels)
{
    CMFormatDescription* description = new CMFormatDescription();
    description->m_MediaType = kCMMediaType_Audio;
    description->m_SubType = subtype;
    AudioStreamBasicDescription& format = description->m_AudioFormat.mASBD;
    format.mSampleRate = sampleRate;
    // PCM whatever codec the subtype names, since this describes the decoded samples.
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
    // Interleaved 4-byte floats: 2 channels give 8 bytes a frame, and also a packet, which holds
    // one frame.
    format.mBytesPerFrame = 4 * channels;
    format.mBytesPerPacket = format.mBytesPerFrame;
    format.mFramesPerPacket = 1;
    format.mChannelsPerFrame = channels;
    format.mBitsPerChannel = 32;
    return description;
}

NSObject* CMFormatDescriptionGetExtension(CMFormatDescription* description, const char* key)
{
    // Keys match by text, not by pointer; for a video with a depth, key must not be null.
    if (description->mediaType() != kCMMediaType_Video || description->depth() == 0 || std::strcmp(key, kCMFormatDescriptionExtension_Depth) != 0)
        return nullptr;
    if (description->m_DepthExtension == nullptr)
        description->m_DepthExtension = NSNumber::numberWithLongLong(description->depth());
    return description->m_DepthExtension;
}

CGSize CMVideoFormatDescriptionGetPresentationDimensions(CMFormatDescription* description, bool, bool)
{
    return CGSize{ double(description->dimensions().width), double(description->dimensions().height) };
}

const AudioFormatListItem* CMAudioFormatDescriptionGetRichestDecodableFormat(CMFormatDescription* description)
{
    // The pointer leads into the description, so it is valid only while that lives.
    return description->mediaType() == kCMMediaType_Audio ? &description->audioFormat() : nullptr;
}
