#pragma once
// The interface of objects that keep a raw pointer to a sprite: the sprite links them into its
// list and tells them when it goes away or is rebound to an atlas. Main thread.

class Sprite;

class SpriteUser
{
public:
    SpriteUser() = default;
    SpriteUser(const SpriteUser&) = delete;
    SpriteUser& operator=(const SpriteUser&) = delete;
    virtual ~SpriteUser() { DetachFromSprite(); }

    // The sprite is about to be destroyed; it has unlinked this user already.
    virtual void SpriteDestroyed() = 0;
    // The sprite's render data was rebound.
    virtual void SpriteChanged() = 0;

    Sprite* GetSprite() const { return m_Sprite; }
    // Links this user at the end of sprite's list (null: unlinked), leaving any earlier one.
    void AttachToSprite(Sprite* sprite);
    void DetachFromSprite() { AttachToSprite(nullptr); }

private:
    friend class Sprite;
    Sprite* m_Sprite = nullptr;
    SpriteUser* m_Previous = nullptr;
    SpriteUser* m_Next = nullptr;
};
