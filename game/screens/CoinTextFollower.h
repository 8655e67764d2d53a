#pragma once

namespace Velm::UI {
class Text;
}

namespace Quillmoor {

class CoinManager;

// Keeps a screen's coin text on the balance: the stored total at once, then every total the coin
// manager announces (its counting steps, flights landing, purchases, a cloud copy taking over),
// until Stop. Screens follow while they show and stop when they close.
class CoinTextFollower {
public:
    CoinTextFollower() = default;
    ~CoinTextFollower() { Stop(); }
    CoinTextFollower(const CoinTextFollower&) = delete;
    CoinTextFollower& operator=(const CoinTextFollower&) = delete;

    void Follow(Velm::UI::Text* text);
    void Stop();
    bool Following() const { return coins_ != nullptr; }

private:
    Velm::UI::Text* text_ = nullptr;
    CoinManager* coins_ = nullptr;
    int connection_ = 0;
};

}  // namespace Quillmoor
