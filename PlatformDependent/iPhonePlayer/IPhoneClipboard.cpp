#include "PlatformDependent/iPhonePlayer/IPhoneClipboard.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/UIKit/UIPasteboard.h"
#include "PlatformDependent/iPhonePlayer/StringConversions.h"
#include "Runtime/Interfaces/PlatformCalls.h"

core::string IPhoneClipboardGet()
{
    NSString* text = new NSString(UIPasteboard::generalPasteboard().string());
    const core::string engine = TrelmNSStringToEngineString(text);
    text->release();
    return engine;
}

void IPhoneClipboardSet(const core::string& text)
{
    NSString* platform = TrelmEngineStringToNSString(text);
    UIPasteboard::generalPasteboard().setString(platform->UTF8String());
    platform->release();
}

void FillClipboardCalls(PlatformClipboardCalls& calls)
{
    calls.text = [](PlatformTextReceiver receive, void* context) {
        const core::string text = IPhoneClipboardGet();
        receive(context, PlatformText{ text.c_str(), text.size() });
    };
    calls.setText = [](PlatformText text) { IPhoneClipboardSet(core::string(text.data != nullptr ? text.data : "", text.data != nullptr ? text.size : 0)); };
}
