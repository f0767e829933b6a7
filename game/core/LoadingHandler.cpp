// LoadingHandler: hides the loading panel until a menu shows it.
#include "game/core/LoadingHandler.h"

void LoadingHandler::Start() {
    if (LoadingPanel) LoadingPanel->SetActive(false);
}
