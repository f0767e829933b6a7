// Level9Handler: completion opens the level-complete screen 1.5 s later.
#include "game/gameplay/Level9Handler.h"

#include "game/gameplay/UIManager.h"

void Level9Handler::OnSceneLoad() {
    LevelBase::OnSceneLoad();
    m_LevelObjective->OnComplete.RemoveAllListeners();
    m_LevelObjective->OnComplete.AddListener([] {
        if (UIManager* ui = UIManager::Instance()) ui->OpenLevelComplete(1.5f);
    });
}
