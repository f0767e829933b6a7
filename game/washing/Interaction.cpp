// Interaction: the selection ray's default reactions are none.
#include "game/washing/Interaction.h"

void Interaction::OnRaycastEnter() {}

void Interaction::OnRaycastExit() {}
