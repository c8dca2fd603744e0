/*
 * Sets the splash-screen defaults and moves the settings to and from serialized data. The
 * constructor and Reset share one set of defaults, and a single Transfer template serves reading,
 * writing, reference remapping and type-tree building. Reading through SafeBinaryRead also
 * upgrades an old default background colour.
 */
#include "Runtime/Misc/SplashScreenSettings.h"

#include "Runtime/Misc/AlignedArrayField.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <type_traits>

namespace
{
    // The background colour of data older than version 13, replaced on load by the current default.
    bool IsPreviousDefaultBackground(const ColorRGBAf& color)
    {
        return color == kColorDarkBlueGrey;
    }
}

SplashScreenSettings::SplashScreenSettings(PlayerSettings& owner, MemLabelId label)
    : m_Owner(&owner)
    , m_SplashScreenLogos(label)
{
    // Gives the remaining fields their first values: they have no initialisers in the class, so a
    // new field needs a line in Reset too.
    Reset();
}

// Leaves m_Owner alone, so the settings stay tied to the same player settings.
void SplashScreenSettings::Reset()
{
    m_ShowTrelmSplashScreen = true;
    m_ShowTrelmSplashLogo = true;
    m_SplashScreenLogoStyle = 1;
    m_SplashScreenAnimation = 1;
    m_SplashScreenDrawMode = 0;
    m_SplashScreenBackgroundAnimationZoom = 1.0f;
    m_SplashScreenLogoAnimationZoom = 1.0f;
    m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    m_SplashScreenBackgroundPortraitAspect = 1.0f;
    m_SplashScreenOverlayOpacity = 1.0f;
    m_SplashScreenBackgroundLandscapeUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenBackgroundPortraitUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenLogos.clear();
    m_SplashScreenBackgroundLandscape = PPtr<Texture2D>();
    m_SplashScreenBackgroundPortrait = PPtr<Texture2D>();
    m_SplashScreenBackgroundColor = kColorDarkWarmGrey;
    m_VirtualRealitySplashScreen = PPtr<Texture2D>();
}

float SplashScreenSettings::GetEffectiveOverlayOpacity() const
{
    // Limits the low end only: -0.5 gives 0, while 1.5 stays 1.5. The stored value is unchanged,
    // so it is written back as it was.
    return std::max(m_SplashScreenOverlayOpacity, 0.0f);
}

template<class TransferFunction>
void SplashScreenLogo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(logo, "logo");
    transfer.Transfer(duration, "duration");
    transfer.Align();
}

template<class TransferFunction>
void SplashScreenSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_SplashScreenBackgroundColor, "m_SplashScreenBackgroundColor");
    // Other transfer types skip the upgrade, and the discarded branch does not require them to
    // have a version check. With version 12 data the old blue-grey default becomes warm grey; from
    // version 13 on, the same blue-grey is kept as the user's choice.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Compared exactly: a colour the user chose near the old default is kept.
        if (transfer.IsVersionSmallerOrEqual(12) && IsPreviousDefaultBackground(m_SplashScreenBackgroundColor))
            m_SplashScreenBackgroundColor = kColorDarkWarmGrey;
    }
    // The order of these calls is the order of the stored fields, and it differs from the
    // declaration order in the class. Changing it would misread existing binary data.
    transfer.Transfer(m_ShowTrelmSplashScreen, "m_ShowTrelmSplashScreen");
    transfer.Transfer(m_ShowTrelmSplashLogo, "m_ShowTrelmSplashLogo");
    // Pads after the two bools, so that the float which follows starts aligned.
    transfer.Align();
    transfer.Transfer(m_SplashScreenOverlayOpacity, "m_SplashScreenOverlayOpacity");
    transfer.Transfer(m_SplashScreenAnimation, "m_SplashScreenAnimation");
    transfer.Transfer(m_SplashScreenLogoStyle, "m_SplashScreenLogoStyle");
    transfer.Transfer(m_SplashScreenDrawMode, "m_SplashScreenDrawMode");
    transfer.Align();
    transfer.Transfer(m_SplashScreenBackgroundAnimationZoom, "m_SplashScreenBackgroundAnimationZoom");
    transfer.Transfer(m_SplashScreenLogoAnimationZoom, "m_SplashScreenLogoAnimationZoom");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeAspect, "m_SplashScreenBackgroundLandscapeAspect");
    transfer.Transfer(m_SplashScreenBackgroundPortraitAspect, "m_SplashScreenBackgroundPortraitAspect");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeUvs, "m_SplashScreenBackgroundLandscapeUvs");
    transfer.Transfer(m_SplashScreenBackgroundPortraitUvs, "m_SplashScreenBackgroundPortraitUvs");
    // The wrapper holds a pointer to the member, so a read fills m_SplashScreenLogos itself.
    AlignedArrayField<SplashScreenLogo> logos { &m_SplashScreenLogos };
    transfer.Transfer(logos, "m_SplashScreenLogos");
    transfer.Transfer(m_SplashScreenBackgroundLandscape, "m_SplashScreenBackgroundLandscape");
    transfer.Transfer(m_SplashScreenBackgroundPortrait, "m_SplashScreenBackgroundPortrait");
    transfer.Transfer(m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");
}

// The template is defined in this source file, so each transfer type used elsewhere has to be
// instantiated here; without its line, the caller fails to link.
template void SplashScreenSettings::Transfer<BinaryStreamWrite>(BinaryStreamWrite&);
template void SplashScreenSettings::Transfer<BinaryStreamRead>(BinaryStreamRead&);
template void SplashScreenSettings::Transfer<PPtrRemapper>(PPtrRemapper&);
template void SplashScreenSettings::Transfer<TypeTreeBuilder>(TypeTreeBuilder&);
template void SplashScreenSettings::Transfer<SafeBinaryRead>(SafeBinaryRead&);
