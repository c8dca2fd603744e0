#pragma once
// TweenLetters: a tween of a label's characters one by one: each character's quads (its shadow
// and outline copies with it) start displaced, turned, scaled and faded and settle over their
// own slice of the duration, in order, reversed or shuffled, through the label's post-fill
// callback (the label's properties stay as they are; a step only marks it changed). Main thread.
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"

namespace Tarnix
{
template<class T>
class ArrayOf;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
struct Color;
}

namespace Oxbel
{
class UILabel;
class UIWidget;

enum class LetterOrder : int32_t { InOrder, Reversed, Shuffled };
TARNIX_ENUM(LetterOrder)

// The start state of a letter and how the letters' slices are laid out.
class LetterAnimation : public Tarnix::Object
{
    TARNIX_CLASS(LetterAnimation, Tarnix::Object)
public:
    void Ctor();
    static LetterAnimation* New();

    int32_t order;
    float overlap;
    bool randomDurations;
    TE::Vector2 randomness;
    TE::Vector2 offsetRange;
    TE::Vector3 position;
    TE::Vector3 rotation;
    TE::Vector3 scale;
    float alpha;
};

struct LetterState
{
    TARNIX_VALUE_TYPE(LetterState)
    float start;
    float length;
    TE::Vector2 offset;
};

class TweenLetters : public UITweener
{
    TARNIX_CLASS(TweenLetters, UITweener)
public:
    void Ctor();

    void Awake();
    void OnEnable();
    void OnDisable();
    void Play(bool forward) override;
    void ApplyFactor(float, bool) override;
    void OnPostFill(UIWidget* widget, int32_t bufferOffset, Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs,
                    Tarnix::List<TE::Color>* cols);
    void BuildLetterOrder(int32_t letterCount);
    void ComputeLetterTimes(int32_t letterCount);

    LetterAnimation* forwardAnimation;
    LetterAnimation* reverseAnimation;
    UILabel* label;
    int32_t lastVertexCount;
    Tarnix::ArrayOf<int32_t>* letterOrder;
    Tarnix::ArrayOf<LetterState>* letters;
    LetterAnimation* currentAnimation;

private:
    void Subscribe(bool add);
    bool Pass(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Color>* cols);
};

void RegisterTweenLetters(Tarnix::Image* game);
} // namespace Oxbel
