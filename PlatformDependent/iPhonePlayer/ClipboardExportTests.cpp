// The script API's clipboard text reaches the general pasteboard through the platform's calls.
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIPasteboard.h"
#include "Player/Export/ExportTestSupport.h"
#include "PlatformDependent/iPhonePlayer/IPhoneClipboard.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>

#include <string>

// Drives the script API's getter and setter against the pasteboard in both directions, with the
// clipboard hooks installed for the test's length.
TEST(ClipboardExportTests, SystemCopyBufferIsTheGeneralPasteboard)
{
    const PlatformHooks previous = GetPlatformHooks();
    // Only the clipboard calls are replaced; the copy keeps the other hooks as they were.
    PlatformHooks calls = previous;
    FillClipboardCalls(calls.clipboard);
    SetPlatformHooks(calls);
    // Each function is found by its managed signature; the C++ function type given here has to
    // match it.
    auto* get = ExportTest::Resolve<ScriptingStringPtr()>("TrelmEngine.GUIUtility::get_systemCopyBuffer()");
    auto* set = ExportTest::Resolve<void(ScriptingStringPtr)>("TrelmEngine.GUIUtility::set_systemCopyBuffer(System.String)");

    set(Scripting::NewString("caf\xc3\xa9"));
    // The two bytes c3 a9 are one character in UTF-8 and must arrive unchanged.
    EXPECT_EQ("caf\xc3\xa9", UIPasteboard::generalPasteboard().string());
    UIPasteboard::generalPasteboard().setString("from the system");
    EXPECT_EQ("from the system", std::string(Scripting::StringToCoreString(get()).c_str()));
    // The byte ff occurs nowhere in valid UTF-8, and the getter then gives empty text instead of
    // the part before it.
    UIPasteboard::generalPasteboard().setString("bad \xff");
    EXPECT_EQ("", std::string(Scripting::StringToCoreString(get()).c_str())) << "no valid UTF-8: no text";

    // One RGBA pixel.
    const unsigned char kPng[] = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
                                   0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49,
                                   0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99, 0x3d,
                                   0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82 };
    UIImage* image = UIImage::imageWithPNGData(kPng, sizeof(kPng));
    ASSERT_NE(nullptr, image);
    UIPasteboard::generalPasteboard().setImage(image);
    image->release();
    EXPECT_EQ("", std::string(Scripting::StringToCoreString(get()).c_str())) << "an image leaves no text";
    // The hooks are global, so later tests would otherwise run with these clipboard calls.
    SetPlatformHooks(previous);
}
