// PlayerInputLink: the interface's move and look widgets reach the player.
#include "content/PlayerInputLink.h"

#include "game/gameplay/GamePlayHandler.h"
#include "game/gameplay/UIManager.h"

namespace content {

void PlayerInputLink::Start() {
    UIManager* manager = ui.Get();
    GamePlayHandler* gameplay = GamePlayHandler::Instance();
    if (!manager || !gameplay) return;
    rw::fps::FirstPersonController* fp = gameplay->FPSPlayer.Get();
    if (!fp) return;
    fp->moveInput = manager->JoyStick;
    fp->lookInput = manager->TouchField;
}

} // namespace content
