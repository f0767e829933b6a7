// ObjectSway: offset opposite to the swipe, eased with exponential smoothing.
#include "game/washing/ObjectSway.h"

#include <algorithm>

#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/gameplay/UIManager.h"

void ObjectSway::Start() { initPos = transform()->localPosition(); }

void ObjectSway::LateUpdate() {
    UIManager* ui = UIManager::Instance();
    if (rw::fps::TouchPad* pad = ui ? ui->TouchField.Get() : nullptr) {
        const glm::vec2 swipe = pad->Swipe();
        mouseX = -(swipe.x * amount);
        mouseY = -(swipe.y * amount);
    }
    // A negative limit from a scene would make the clamp's range empty.
    const float limit = std::max(maxAmount, 0.0f);
    mouseX = std::clamp(mouseX, -limit, limit);
    mouseY = std::clamp(mouseY, -limit, limit);
    finalPos = {mouseX, mouseY, 0.0f};

    rw::Transform* t = transform();
    const glm::vec3 current = t->localPosition();
    const float step = std::clamp(rw::Time::deltaTime() * smoothAmount, 0.0f, 1.0f);
    t->SetLocalPosition(current + (initPos + finalPos - current) * step);
}

void ObjectSway::OnDisable() {
    if (started()) transform()->SetLocalPosition(initPos);
}
