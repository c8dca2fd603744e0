/*
 * A read or a text write goes to the matching system function when that pointer is set, otherwise
 * to m_Text and m_HoldsImage. The two pointers are tested separately, one for reading and one for
 * writing.
 */
#include "Platform/UIKit/UIPasteboard.h"

#include "Platform/UIKit/UIImage.h"

UIPasteboard& UIPasteboard::generalPasteboard()
{
    static UIPasteboard pasteboard;
    return pasteboard;
}

std::string UIPasteboard::string() const
{
    if (m_System.text != nullptr)
    {
        std::string text;
        return m_System.text(text) ? text : std::string();
    }
    return m_HoldsImage ? std::string() : m_Text;
}

void UIPasteboard::setString(const std::string& text)
{
    if (m_System.setText != nullptr)
    {
        m_System.setText(text.c_str());
        return;
    }
    m_Text = text;
    m_HoldsImage = false;
}

void UIPasteboard::setImage(UIImage* image)
{
    if (image == nullptr)
        return;
    // Only the text half is kept: a system clipboard loses its text to the image.
    if (m_System.setText != nullptr)
        m_System.setText("");
    // Runs with a system clipboard too, so the process's own text is gone as well.
    m_Text.clear();
    m_HoldsImage = true;
}

void UIPasteboard::SetSystemClipboard(const UIPasteboardSystem& system)
{
    generalPasteboard().m_System = system;
}
