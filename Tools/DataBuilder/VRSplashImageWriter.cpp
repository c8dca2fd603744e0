/*
 * Generates the badge's pixels in code, wraps them in a texture, and saves that texture in an
 * assets file of its own beside the main data folder's output. The player settings are pointed at
 * the texture only after the file is written and the folder knows its place, so a failure leaves
 * them naming no image.
 */
#include "Tools/DataBuilder/VRSplashImageWriter.h"

#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"

#define TRELM_LOG_SOURCE "Tools/DataBuilder/VRSplashImageWriter"

std::vector<uint8_t> VRSplashImagePixels()
{
    return RGBA32Pixels(kVRSplashImageWidth, kVRSplashImageHeight, [](int x, int y) {
        // Columns 0-7 and 120-127 and rows 0-7 and 56-63 are frame, leaving a field of 112 x 48.
        const bool frame = x < kVRSplashFrameWidth || y < kVRSplashFrameWidth || x >= kVRSplashImageWidth - kVRSplashFrameWidth ||
                           y >= kVRSplashImageHeight - kVRSplashFrameWidth;
        return frame ? kVRSplashFrame : kVRSplashField;
    });
}

bool WriteVRSplashImage(bool on, const char* dataFolder, PlayerSettings& player, DataFolderWriter& folder, std::vector<Object*>& made)
{
    SplashScreenSettings& splash = player.GetSplashScreenSettings();
    splash.m_VirtualRealitySplashScreen = PPtr<Texture2D>();
    if (!on)
        return true;
    Texture2DDef def;
    def.name = "VRSplashImage";
    def.width = kVRSplashImageWidth;
    def.height = kVRSplashImageHeight;
    def.wrapMode = 1;
    Texture2D* texture = Texture2DWriter::NewInlineTexture(def, VRSplashImagePixels());
    if (texture == nullptr)
    {
        TRELM_ERROR("VR splash image: the texture could not be made");
        return false;
    }
    // Handed over before the writes, so the caller still gets the texture to destroy when one of
    // them fails.
    made.push_back(texture);
    DataFolderWriter assets(dataFolder);
    const int64_t textureID = assets.Add(*texture, kVRSplashAssetsFileName);
    // The checks run in order and stop at the first failure: the folder is told of the ID only
    // when it is nonzero and the file was written.
    if (textureID == 0 || !assets.Write() || !folder.PlaceOutside(*texture, kVRSplashAssetsFileName, textureID))
    {
        TRELM_ERROR("VR splash image: %s could not be written", kVRSplashAssetsFileName);
        return false;
    }
    splash.m_VirtualRealitySplashScreen = PPtr<Texture2D>(texture);
    return true;
}
