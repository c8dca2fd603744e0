#pragma once
// UITextList ("Oxbel/UI/Text List"): a label turned into a scrolling log or chat: paragraphs
// added by the game, wrapped at the label's width, a bounded history shared by every text list
// on an object of the same name, and the lines that fit shown at the scroll position (a bar,
// the wheel or a drag moves it). Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"

namespace Tarnix
{
class Image;
class String;
template<class K, class V>
class Dictionary;
} // namespace Tarnix

namespace Oxbel
{
namespace TE = TrelmEngine;
class UILabel;
class UIProgressBar;

enum class TextListStyle : int32_t { Text, Chat };
TARNIX_ENUM(TextListStyle)

class UITextListParagraph : public Tarnix::Object
{
    TARNIX_CLASS(UITextListParagraph, Tarnix::Object)
public:
    static UITextListParagraph* New();
    Tarnix::String* text;
    Tarnix::ArrayOf<Tarnix::String*>* lines;
};

class UITextList : public TE::MonoBehaviour
{
    TARNIX_CLASS(UITextList, TE::MonoBehaviour)
public:
    using Style = TextListStyle;
    using Paragraph = UITextListParagraph;
    using History = Tarnix::Dictionary<Tarnix::String*, ObjectList*>;

    void Ctor();
    static void Cctor();

    // The stored list, else the one of this object's name in the history (made there first).
    ObjectList* GetParagraphs();
    int32_t GetParagraphCount();
    bool GetIsValid();
    float GetScrollValue() { return scroll; }
    void SetScrollValue(float value);
    float GetLineHeight();
    int32_t GetScrollHeight();

    void Clear();
    void Add(Tarnix::String* text);
    void OnScroll(float delta);
    void OnDrag(TE::Vector2 delta);
    void OnScrollBar();
    void Start();
    void Update();
    void Rebuild();
    void UpdateVisibleText();

    UILabel* textLabel;
    UIProgressBar* scrollBar;
    int32_t style;
    int32_t paragraphHistory;
    float scroll;
    int32_t totalLines;
    int32_t lastWidth;
    int32_t lastHeight;
    ObjectList* paragraphs;

    static inline History* history = nullptr;
};

void RegisterUITextList(Tarnix::Image* game);
} // namespace Oxbel
