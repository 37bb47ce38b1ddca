/*
 * Forwards clip names to one program-wide callback; an empty std::function tests false, so with no
 * player the request is dropped.
 */
#include "ui/NarrationPlayer.h"

namespace furnish {
namespace {

NarrationPlayer::Player& CurrentPlayer() {
    static NarrationPlayer::Player player;
    return player;
}

}  // namespace

void NarrationPlayer::PlayDes(const std::string& clipName) {
    if (auto& player = CurrentPlayer()) player(clipName);
}

void NarrationPlayer::SetPlayer(Player player) {
    CurrentPlayer() = std::move(player);
}

}  // namespace furnish
