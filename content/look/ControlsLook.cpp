// The washer controls' restyle: faces, icons, the slot row and the key hints.
#include "content/look/ControlsLook.h"

#include <string>

#include "content/look/GunSlotsLook.h"
#include "content/look/Icons.h"
#include "content/look/Style.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/ChangeSprayNozzleUI.h"

namespace content::look {

namespace {

using rw::GameObject;

// Restyles controls that already exist: it swaps sprites and colours on their images, moves their
// rects, and adds child objects for rims, icons, locks and frames. StyleWasherControls drives the
// work, taking the joystick, the spray button and two round buttons from the UIManager, then the
// gun switch and the key hints from WasherControls. Two objects carry on from here: a
// GunSlotsLook, which receives the gun buttons and slots collected along the way, and the desktop
// bindings, which receive the hint bar. Children and components are added on each call, so a
// second pass over the same controls would stack duplicates.
constexpr float kSlot = 72.0f;
// Centre to centre, so neighbouring slots are 86 - 72 = 14 units apart.
constexpr float kSlotStep = 86.0f;
constexpr float kRowLift = 104.0f;  // the row's centre above the bottom inset
constexpr float kHintsLift = 10.0f;  // the hint bar's bottom edge above the bottom inset

// The size is added to the span between the anchors. With equal anchors it is the actual size;
// with anchors {0,0} to {1,1} a zero size fills the parent and a negative one insets it.
GameObject* Child(rw::Transform* parent, const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 position,
                  glm::vec2 size) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<rw::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return go;
}

rw::Image* Picture(GameObject* go, rw::Sprite sprite, glm::vec4 color) {
    auto* image = go->AddComponent<rw::Image>();
    image->sprite = std::move(sprite);
    image->color = color;
    // The picture lies over a control, so it must not take the pointer from the button or stick
    // beneath it.
    image->raycastTarget = false;
    image->preserveAspect = true;
    return image;
}

rw::Image* FaceOf(GameObject* go) { return go ? go->GetComponent<rw::Image>() : nullptr; }

// A round face: a dark disc, a light rim, an icon above the caption.
void RoundFace(GameObject* button, Icon icon, glm::vec4 disc, glm::vec4 iconColor) {
    if (rw::Image* face = FaceOf(button)) {
        face->sprite = IconSprite(Icon::Disc);
        face->color = disc;
    }
    GameObject* rim = Child(button->transform(), "Rim", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Picture(rim, IconSprite(Icon::Ring), {1.0f, 1.0f, 1.0f, 0.28f})->preserveAspect = false;
    // Reads the width from sizeDelta, which holds the real size only while the button's anchors
    // coincide. The icon and caption scale from it: a 100 unit button gets a 42 unit icon raised
    // by 10 and a caption 13 above its lower edge.
    const float size = button->GetComponent<rw::RectTransform>()->sizeDelta.x;
    GameObject* glyph = Child(button->transform(), "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, size * 0.1f},
                              {size * 0.42f, size * 0.42f});
    Picture(glyph, IconSprite(icon), iconColor);
    // The caption becomes a small line under the icon.
    if (rw::Transform* t = button->transform()->Find("Label")) {
        auto* rt = t->gameObject()->GetComponent<rw::RectTransform>();
        rt->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
        rt->pivot = {0.5f, 0.0f};
        rt->anchoredPosition = {0.0f, size * 0.13f};
        rt->sizeDelta = {0.0f, static_cast<float>(kCaption) + 4.0f};
        if (auto* text = t->gameObject()->GetComponent<rw::Text>()) {
            text->fontSize = kCaption;
            text->color = kTextDim;
        }
    }
}

// The spray button's two looks: idle (accent disc, "SPRAY") and spraying (light disc, "STOP").
void SprayFace(GameObject* look, bool on) {
    if (!look) return;
    look->GetComponent<rw::RectTransform>()->Stretch({10.0f, 10.0f}, {10.0f, 10.0f});
    if (rw::Image* face = FaceOf(look)) {
        face->sprite = IconSprite(Icon::Disc);
        face->color = on ? glm::vec4(0.80f, 0.95f, 1.0f, 0.98f) : glm::vec4(glm::vec3(kAccent), 0.92f);
    }
    // Raised by 16 to leave the lower part of the disc to the caption, whose box starts 22 above
    // the bottom edge and is 30 high.
    GameObject* glyph = Child(look->transform(), "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 16.0f}, {62.0f, 62.0f});
    Picture(glyph, IconSprite(on ? Icon::Pause : Icon::Spray), on ? kTextOnLight : kText);
    if (rw::Transform* t = look->transform()->Find("Label")) {
        auto* rt = t->gameObject()->GetComponent<rw::RectTransform>();
        rt->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
        rt->pivot = {0.5f, 0.0f};
        rt->anchoredPosition = {0.0f, 22.0f};
        rt->sizeDelta = {0.0f, 30.0f};
        if (auto* text = t->gameObject()->GetComponent<rw::Text>()) text->fontSize = kCaption + 2;
    }
}

void StyleJoystick(rw::fps::FixedJoystick* stick) {
    if (!stick) return;
    GameObject* go = stick->gameObject();
    if (rw::Image* face = FaceOf(go)) {
        face->sprite = IconSprite(Icon::Disc);
        face->color = {kSurface.r, kSurface.g, kSurface.b, 0.42f};
    }
    GameObject* rim = Child(go->transform(), "Rim", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Picture(rim, IconSprite(Icon::Ring), {1.0f, 1.0f, 1.0f, 0.3f})->preserveAspect = false;
    if (rw::RectTransform* handle = stick->handle.Get()) {
        if (rw::Image* knob = FaceOf(handle->gameObject())) {
            knob->sprite = IconSprite(Icon::Disc);
            knob->color = {0.92f, 0.97f, 1.0f, 0.9f};
        }
        GameObject* dot = Child(handle->transform(), "Grip", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {44.0f, 44.0f});
        Picture(dot, IconSprite(Icon::Ring), {glm::vec3(kAccent), 0.9f});
        // The handle draws over the rim: moved after it among the stick's children.
        handle->transform()->SetAsLastSibling();
    }
}

// Lays the selector out as a row and fills the lists that GunSlotsLook works from. The root rect
// is sized first because the backing bar copies its size, and the component is added before the
// loops because they push into it.
void StyleGunSwitch(const WasherControls& c, const ControlsLayout& layout) {
    GunSwitch_InGame* gs = c.gunSwitch;
    if (!gs) return;
    GameObject* root = gs->gameObject();
    auto* rootRect = root->GetComponent<rw::RectTransform>();
    // Four steps plus one slot: 4 * 86 + 72 = 416. The 24 added below leaves 12 units of backing
    // at either end, giving a root of 440 by 96.
    const float rowWidth = kSlotStep * 4.0f + kSlot;
    rootRect->anchorMin = rootRect->anchorMax = {0.5f, 0.0f};
    rootRect->anchoredPosition = {0.0f, layout.bottomInset + kRowLift};
    rootRect->sizeDelta = {rowWidth + 24.0f, kSlot + 24.0f};

    auto* look = root->AddComponent<GunSlotsLook>();
    look->gunSwitch = gs;
    // The row's backing: one soft bar behind the five slots.
    if (GameObject* circle = gs->CircleSelection.Get()) {
        auto* cr = circle->GetComponent<rw::RectTransform>();
        cr->sizeDelta = rootRect->sizeDelta;
        cr->anchoredPosition = {0.0f, 0.0f};
        auto* bar = circle->AddComponent<rw::RoundedRect>();
        bar->color = {kSurface.r, kSurface.g, kSurface.b, 0.55f};
        bar->radius = 24.0f;
        bar->borderWidth = 1.5f;
        bar->borderColor = kBorder;
        bar->shadowBlur = 10.0f;
        bar->shadowColor = kShadow;
        bar->raycastTarget = false;
    }
    // Only the colour is cleared. The pointer and the selection sprite stay in place as objects,
    // so the switch's references to them still hold.
    if (GameObject* pointer = gs->RotateCircle.Get())
        if (rw::Image* i = FaceOf(pointer)) i->color = kClear;
    if (GameObject* chosen = gs->selectedSprite.Get())
        if (rw::Image* i = FaceOf(chosen)) i->color = kClear;

    for (size_t k = 0; k < gs->GunbtnPosRotion.size(); ++k) {
        rw::Transform* slot = gs->GunbtnPosRotion[k].Get();
        if (!slot) continue;
        auto* rt = slot->gameObject()->GetComponent<rw::RectTransform>();
        // Slot 2 is the middle of the row: index 0 lands at -172, index 2 at 0 and index 4 at 172.
        // The formula centres the row only for five slots.
        rt->anchoredPosition = {(static_cast<float>(k) - 2.0f) * kSlotStep, 0.0f};
        rt->sizeDelta = {kSlot, kSlot};
        // The fill starts clear; GunSlotsLook gives it the locked colour while the slot has no
        // owned gun. The lock icon likewise starts hidden and is switched on by the same refresh.
        rw::Image* face = Picture(slot->gameObject(), IconSprite(Icon::SlotFill), kClear);
        face->preserveAspect = false;
        GameObject* lock = Child(slot, "Lock", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kSlot * 0.45f, kSlot * 0.45f});
        Picture(lock, IconSprite(Icon::Lock), {1.0f, 1.0f, 1.0f, 0.45f});
        lock->SetActive(false);
        look->slots.push_back({face, lock});
    }

    // The gun buttons: a slot face, the gun's lance icon, the accent frame when chosen.
    auto styleGun = [&](rw::Button* button, rw::GameObject* frame, InventoryType type) {
        if (!button) return;
        GameObject* go = button->gameObject();
        auto* rt = go->GetComponent<rw::RectTransform>();
        rt->sizeDelta = {kSlot, kSlot};
        button->transition = rw::Selectable::Transition::None;  // GunSlotsLook colours the states
        // A tint left on the graphic would multiply the face colours set from here on, so it is
        // reset to white.
        if (auto* g = button->targetGraphic.Get()) g->SetTint(glm::vec4(1.0f));
        rw::Image* face = FaceOf(go);
        if (face) {
            face->sprite = IconSprite(Icon::SlotFill);
            face->color = kSurfaceRaised;
        }
        if (frame) {
            auto* fr = frame->GetComponent<rw::RectTransform>();
            // 80 units against the slot's 72, so the frame stands out 4 units on each side and
            // still fits in the 14 unit gap.
            fr->sizeDelta = {kSlot + 8.0f, kSlot + 8.0f};
            if (rw::Image* f = FaceOf(frame)) {
                f->sprite = IconSprite(Icon::SlotFrame);
                f->color = kAccent;
            }
        }
        GameObject* icon = Child(go->transform(), "GunIcon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 8.0f},
                                 {kSlot * 0.84f, kSlot * 0.84f});
        Picture(icon, GunIcon(type), glm::vec4(1.0f));
        if (rw::Transform* t = go->transform()->Find("Label")) {
            auto* lr = t->gameObject()->GetComponent<rw::RectTransform>();
            lr->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
            lr->pivot = {0.5f, 0.0f};
            lr->anchoredPosition = {0.0f, 2.0f};
            // As wide as a whole step, not just the slot, so a longer name can run 7 units past
            // either side before it meets the next label's box.
            lr->sizeDelta = {kSlotStep, 18.0f};
            if (auto* text = t->gameObject()->GetComponent<rw::Text>()) {
                text->fontSize = 15;
                text->color = kTextDim;
            }
        }
        // Face and frame may be null here; Refresh tests each before using it.
        look->guns.push_back({button, face, frame});
    };
    // One index ties together the gun's data, its nozzle button's frame and its InventoryType, so
    // the three orders must agree. A gun beyond the end of nozzleBtns simply gets no frame.
    for (size_t i = 0; i < gs->Gundata.size(); ++i) {
        rw::GameObject* frame =
            c.nozzleUi && i < c.nozzleUi->nozzleBtns.size() ? c.nozzleUi->nozzleBtns[i].selectedBtn.Get() : nullptr;
        styleGun(gs->Gundata[i].GunButton.Get(), frame, static_cast<InventoryType>(i));
        gs->Gundata[i].GunPng = GunIcon(static_cast<InventoryType>(i));
    }

    // Two owned guns: the pair, as two slots of the same look.
    if (GameObject* rect = gs->RectangleSelection.Get()) {
        auto* rr = rect->GetComponent<rw::RectTransform>();
        rr->anchoredPosition = {0.0f, 0.0f};
        // Two slots one step apart with the same 12 unit margin as the row: 86 + 72 + 24 = 182
        // wide.
        rr->sizeDelta = {kSlotStep + kSlot + 24.0f, kSlot + 24.0f};
        Panel(rect, {kSurface.r, kSurface.g, kSurface.b, 0.55f}, 24.0f, false);
        // Counts the buttons styled so far and picks both the place and the icon: the first goes
        // to -43, the second to 43.
        int n = 0;
        for (rw::Button* b : {gs->Gun1btn.Get(), gs->Gun2btn.Get()}) {
            if (!b) continue;
            GameObject* go = b->gameObject();
            auto* rt = go->GetComponent<rw::RectTransform>();
            rt->anchoredPosition = {(n == 0 ? -0.5f : 0.5f) * kSlotStep, 0.0f};
            rt->sizeDelta = {kSlot, kSlot};
            b->transition = rw::Selectable::Transition::None;
            rw::Image* face = FaceOf(go);
            if (face) face->sprite = IconSprite(Icon::SlotFill);
            GameObject* frame = Child(go->transform(), "Frame", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                                      {kSlot + 8.0f, kSlot + 8.0f});
            // The frame is left active; the next Refresh hides it unless this gun is the selected
            // one.
            Picture(frame, IconSprite(Icon::SlotFrame), kAccent)->preserveAspect = false;
            if (go->transform()->childCount() > 0)
                if (auto* icon = go->transform()->GetChild(0)->GetComponent<rw::Image>()) {
                    icon->sprite = GunIcon(static_cast<InventoryType>(n));
                    icon->preserveAspect = true;
                }
            // The pair shares one list with the row's buttons. Refresh skips whatever is inactive
            // in the hierarchy, so the arrangement that isn't showing costs nothing but the check.
            look->guns.push_back({b, face, frame});
            ++n;
        }
    }
}

void BuildKeyHints(const WasherControls& c) {
    rw::fps::DesktopBindings* keys = c.bindings;
    if (!keys || !c.panel) return;
    std::string line;
    // The separator goes before every hint but the first, so two hints A and B give "A  ·  B" with
    // no stray dot at either end.
    for (const std::string& hint : rw::fps::DesktopBindings::KeyHints()) line += (line.empty() ? "" : "  \u00b7  ") + hint;
    const glm::vec2 size{1040.0f, 36.0f};
    GameObject* bar = Child(c.panel->transform(), "KeyHints", {0.5f, 0.0f}, {0.5f, 0.0f},
                            {0.0f, kHintsLift + size.y * 0.5f}, size);
    Panel(bar, {kSurface.r, kSurface.g, kSurface.b, 0.7f}, 18.0f, false);
    GameObject* words = Child(bar->transform(), "Text", {0, 0}, {1, 1}, {0, 0}, {-24.0f, 0.0f});
    auto* text = words->AddComponent<rw::Text>();
    text->text = line;
    text->fontSize = 18;
    text->color = kTextDim;
    text->alignment = rw::TextAnchor::MiddleCenter;
    text->wrap = false;
    text->raycastTarget = false;
    // Handing the bar to the bindings leaves its visibility to them, together with the hiding of
    // the touch widgets.
    keys->desktopOnly.push_back(bar);
    keys->hideTouchOnDesktop = true;
}

} // namespace

// A null UIManager stops everything, including the gun switch and hints that don't use it.
// Otherwise each control is optional and a missing one is skipped without affecting the rest.
void StyleWasherControls(const WasherControls& c, UIManager* ui, const ControlsLayout& layout) {
    if (!ui) return;
    StyleJoystick(ui->JoyStick.Get());
    if (rw::fps::TouchButton* spray = ui->SprayToggleBtn.Get()) {
        if (rw::Image* face = FaceOf(spray->gameObject())) {
            face->sprite = IconSprite(Icon::Disc);
            face->color = {kSurface.r, kSurface.g, kSurface.b, 0.6f};
        }
        // Both looks are styled now, since they are separate objects under the spray control and
        // each needs its own icon and colours.
        SprayFace(ui->SprayOFF.Get(), false);
        SprayFace(ui->SprayON.Get(), true);
    }
    if (rw::fps::TouchButton* b = ui->RotateNozzleBtn.Get())
        RoundFace(b->gameObject(), Icon::Rotate, {kSurface.r, kSurface.g, kSurface.b, 0.62f}, kText);
    if (rw::fps::TouchButton* b = ui->PreviewDirtBtn.Get())
        RoundFace(b->gameObject(), Icon::Eye, {kSurface.r, kSurface.g, kSurface.b, 0.62f}, kText);
    StyleGunSwitch(c, layout);
    BuildKeyHints(c);
}

} // namespace content::look
