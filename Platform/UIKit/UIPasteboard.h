#pragma once
// The general pasteboard: text, or an image (which leaves no text). The system's clipboard when
// the host installed one (the window host: SDL's), else the process's own. Main thread.

#include <string>

class UIImage;

// A system clipboard as text.
struct UIPasteboardSystem
{
    // False when it holds no text.
    bool (*text)(std::string& text) = nullptr;
    void (*setText)(const char* text) = nullptr;
};

class UIPasteboard
{
public:
    static UIPasteboard& generalPasteboard();

    // "" when the pasteboard holds no text (nothing, or an image).
    std::string string() const;
    void setString(const std::string& text);
    // An image replaces any text (the image itself is not kept: nothing here reads it back).
    void setImage(UIImage* image);

    // The host's clipboard (null functions: the process's own). The pasteboard's contents stay
    // where they were written.
    static void SetSystemClipboard(const UIPasteboardSystem& system);

private:
    UIPasteboard() = default;

    UIPasteboardSystem m_System;
    std::string m_Text;
    bool m_HoldsImage = false;
};
