#pragma once

#include <functional>
#include <string>

namespace furnish {

// Where camera hints send their narration. Nothing plays until the training framework's sound
// manager installs itself as the player.
class NarrationPlayer {
public:
    using Player = std::function<void(const std::string& clipName)>;

    // Stops any narration playing and starts the clip with that name (a name with no clip only
    // stops).
    static void PlayDes(const std::string& clipName);
    // None: back to playing nothing.
    static void SetPlayer(Player player);
};

}  // namespace furnish
