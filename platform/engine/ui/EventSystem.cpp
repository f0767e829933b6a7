// EventSystem: pointer tracking and event dispatch for the user interface.
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"

namespace rw {

namespace {

// Remembers one press from its start to its release. The targets are resolved at the press and
// stay fixed until the release, so a drag keeps going to the same object after the pointer has
// left it. A pointer that hit nothing is stored too, with empty targets, so later moves and its
// release find it and send nothing.
struct PointerState {
    PointerEventData data;
    Ref<GameObject> downTarget, upTarget, clickTarget, dragTarget;
    bool overUI = false;
    bool seen = false;
};

struct SystemState {
    bool installed = false;
    bool enabled = true;
    std::vector<PointerState> pointers;
    Ref<GameObject> hovered;
    std::vector<Canvas*> canvases;  // scratch for raycasts
};

SystemState& S() {
    static SystemState s;
    return s;
}

// A component that is not a Behaviour has no enabled flag here, so only its destruction rules it
// out.
bool HandlerEnabled(const Component* c) {
    if (c->IsDestroying()) return false;
    auto* b = dynamic_cast<const Behaviour*>(c);
    return !b || b->isActiveAndEnabled();
}

// The nearest object from `go` upwards with an enabled component implementing I.
template <class I> GameObject* FindHandler(GameObject* go) {
    // The search starts at the object itself, so a press on a button's label climbs to the button,
    // while a handler on the label would win first.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (const auto& c : t->gameObject()->components())
            if (dynamic_cast<I*>(c.get()) && HandlerEnabled(c.get())) return t->gameObject();
    }
    return nullptr;
}

// Calls `fn` on every enabled component of `target` implementing I.
template <class I, class Fn> void Send(const Ref<GameObject>& target, Fn fn) {
    GameObject* go = target.Get();
    if (!go) return;
    // Snapshot: a handler may add or remove components. Handlers may send events of
    // their own, so each nesting depth keeps its own buffer (no allocation per event).
    static std::vector<std::vector<Ref<Component>>> buffers;
    static size_t depth = 0;
    if (buffers.size() <= depth) buffers.resize(depth + 1);
    std::vector<Ref<Component>>& handlers = buffers[depth];
    handlers.clear();
    for (const auto& c : go->components())
        if (dynamic_cast<I*>(c.get())) handlers.emplace_back(c.get());
    ++depth;
    // Index, not iterators: a nested send may grow `buffers` and move this vector.
    for (size_t i = 0; i < buffers[depth - 1].size(); ++i) {
        // Checked again right before each call, because an earlier handler may have destroyed or
        // disabled a later one.
        Component* c = buffers[depth - 1][i].Get();
        if (c && HandlerEnabled(c)) fn(*dynamic_cast<I*>(c));
    }
    --depth;
}

PointerState* Find(int id) {
    for (PointerState& p : S().pointers)
        if (p.data.pointerId == id) return &p;
    return nullptr;
}

void Press(int id, glm::vec2 pos) {
    PointerState st;
    st.data.pointerId = id;
    st.data.position = st.data.pressPosition = pos;
    GameObject* hit = EventSystem::RaycastTop(pos);
    // Set before the interactable check, so IsPointerPressedOnUI is true even for a press that no
    // handler receives.
    st.overUI = hit != nullptr;
    if (hit) {
        GameObject* press = FindHandler<IPointerDownHandler>(hit);
        GameObject* click = FindHandler<IPointerClickHandler>(hit);
        GameObject* taker = press ? press : click;
        // Under a non-interactable group nobody reacts, but the press stays blocked.
        if (!taker || CanvasGroup::Evaluate(taker).interactable) {
            st.downTarget = press;
            st.clickTarget = click;
            st.upTarget = FindHandler<IPointerUpHandler>(hit);
            GameObject* drag = FindHandler<IDragHandler>(hit);
            // An object with only a begin handler can still be the drag target. It gets
            // OnBeginDrag, and the drag send then finds nothing on it to call.
            st.dragTarget = drag ? drag : FindHandler<IBeginDragHandler>(hit);
            st.data.pointerPress = taker;
        }
    }
    // Stored before the event goes out, so a handler that asks about this pointer already finds
    // it. The send uses the local copy, since a handler may change the list.
    S().pointers.push_back(st);
    PointerEventData e = st.data;
    Send<IPointerDownHandler>(st.downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
}

void Move(int id, glm::vec2 pos) {
    PointerState* st = Find(id);
    // Delta is measured from the last recorded position: from (100, 50) to (104, 47) it is (4,
    // -3). An unmoved pointer returns here, so a held finger sends no drag events.
    if (!st || pos == st->data.position) return;
    st->data.delta = pos - st->data.position;
    st->data.position = pos;
    if (!st->dragTarget) return;
    bool begin = !st->data.dragging;
    st->data.dragging = true;
    // The event and target are copied because `st` points into the pointer list, which a handler
    // may change during the first send.
    PointerEventData e = st->data;
    Ref<GameObject> target = st->dragTarget;
    if (begin) Send<IBeginDragHandler>(target, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
    Send<IDragHandler>(target, [&](IDragHandler& h) { h.OnDrag(e); });
}

void Release(int id, glm::vec2 pos, bool canceled) {
    // The last stretch of movement is delivered as a drag before the up event. It runs handlers,
    // so the pointer is looked up only afterwards. A cancelled release ignores `pos` and reports
    // the last recorded position.
    if (!canceled) Move(id, pos);
    PointerState* found = Find(id);
    if (!found) return;
    PointerState st = *found;
    // Removed before anything is sent, so handlers see the pointer as released and a nested
    // release of the same id does nothing.
    std::erase_if(S().pointers, [id](const PointerState& p) { return p.data.pointerId == id; });
    PointerEventData e = st.data;
    e.delta = glm::vec2(0.0f);
    Send<IPointerUpHandler>(st.upTarget, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    if (!canceled && st.clickTarget) {
        // The raycast comes after OnPointerUp, so a click depends on what lies under the pointer
        // once that handler has run. Having dragged does not prevent a click.
        GameObject* over = EventSystem::RaycastTop(e.position);
        if (over && FindHandler<IPointerClickHandler>(over) == st.clickTarget.Get())
            Send<IPointerClickHandler>(st.clickTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
    if (st.data.dragging) Send<IEndDragHandler>(st.dragTarget, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
}

void SetHover(GameObject* next, glm::vec2 pos) {
    SystemState& s = S();
    if (s.hovered.Get() == next) return;
    PointerEventData e;
    e.pointerId = -1;
    e.position = e.pressPosition = pos;
    Ref<GameObject> old = s.hovered;
    // The new target is stored before exit and enter go out, so a handler that reads or changes
    // the hover state sees the current value.
    s.hovered = next;
    Send<IPointerExitHandler>(old, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
    Send<IPointerEnterHandler>(s.hovered, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void CancelAll() {
    while (!S().pointers.empty()) Release(S().pointers.front().data.pointerId, S().pointers.front().data.position, true);
    SetHover(nullptr, Input::mousePosition());
}

void ProcessMouse() {
    const glm::vec2 pos = Input::mousePosition();
    if (Input::pointerCaptured() || !Input::mousePresent()) {
        if (Find(-1)) Release(-1, pos, true);
        SetHover(nullptr, pos);
        return;
    }
    GameObject* over = EventSystem::RaycastTop(pos);
    SetHover(FindHandler<IPointerEnterHandler>(over), pos);

    const bool down = Input::GetMouseButtonDown(MouseButton::Left);
    const bool up = Input::GetMouseButtonUp(MouseButton::Left);
    if (down) {
        // A button that goes down and up within one frame passes through both Press here and
        // Release below, and so still clicks.
        if (Find(-1)) Release(-1, pos, true);  // its release was lost
        Press(-1, pos);
    }
    if (!Find(-1)) return;
    if (up) {
        Release(-1, pos, false);
    } else if (!Input::GetMouseButton(MouseButton::Left)) {
        Release(-1, pos, true);  // lifted without an event (input reset)
    } else {
        Move(-1, pos);
    }
}

void ProcessTouches() {
    // The mouse starts out as seen because no touch reports it; otherwise the sweep at the end
    // would cancel its press each frame.
    for (PointerState& p : S().pointers) p.seen = p.data.pointerId == -1;
    const int n = Input::touchCount();
    for (int i = 0; i < n; ++i) {
        const Touch t = Input::GetTouch(i);
        const int id = t.fingerId;
        if (id == -1) continue;  // reserved for the mouse
        switch (t.phase) {
        case TouchPhase::Began:
            if (Find(id)) Release(id, t.position, true);
            Press(id, t.position);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: Move(id, t.position); break;
        case TouchPhase::Ended:
            // The press is placed where the touch was before its last movement. Ending at (200,
            // 100) with a delta of (10, 0), it presses at (190, 100), and Release then reports the
            // move.
            if (!Find(id)) Press(id, t.position - t.deltaPosition);  // began and ended in one frame
            Release(id, t.position, false);
            break;
        case TouchPhase::Canceled: Release(id, t.position, true); break;
        }
        if (PointerState* p = Find(id)) p->seen = true;
    }
    // Touches that vanished without an end (input reset) are cancelled.
    for (size_t i = 0; i < S().pointers.size();) {
        if (!S().pointers[i].seen) {
            Release(S().pointers[i].data.pointerId, S().pointers[i].data.position, true);
            // Release erased an entry and its handlers may have changed the list, so the scan
            // restarts from the front.
            i = 0;
            continue;
        }
        ++i;
    }
}

void Frame() {
    // Disabling the event system stops only Process; canvas syncing and Selectable updates go on.
    Canvas::SyncAll();
    EventSystem::Process();
    Selectable::UpdateAll();
}

} // namespace

void EventSystem::EnsureRunning() {
    Runtime* rt = Runtime::TryCurrent();
    if (!rt || S().installed) return;
    S().installed = true;
    rt->AddLateSystem(Frame);
    // Clearing `installed` lets the next runtime install the system again. Pointers are dropped
    // without sending events.
    rt->AtShutdown([] {
        SystemState& s = S();
        s.installed = false;
        s.enabled = true;
        s.pointers.clear();
        s.hovered.Reset();
    });
}

void EventSystem::Process() {
    if (!S().enabled) return;
    ProcessMouse();
    ProcessTouches();
}

bool EventSystem::enabled() { return S().enabled; }

void EventSystem::SetEnabled(bool enabled) {
    if (S().enabled == enabled) return;
    if (!enabled) CancelAll();
    S().enabled = enabled;
}

GameObject* EventSystem::RaycastTop(glm::vec2 pixel, UIRaycastHit* hitOut) {
    std::vector<Canvas*>& canvases = S().canvases;
    Canvas::RootCanvasesInDrawOrder(canvases);
    // The list is bottom first, so walking it backwards lets the top-most canvas with a hit win.
    // Canvases without a raycaster are passed over.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const GraphicRaycaster* raycaster = (*it)->GetComponent<GraphicRaycaster>();
        UIRaycastHit hit;
        if (raycaster && raycaster->Raycast(pixel, hit)) {
            if (hitOut) *hitOut = hit;
            return hit.graphic->gameObject();
        }
    }
    if (hitOut) *hitOut = UIRaycastHit{};
    return nullptr;
}

bool EventSystem::IsPointerOverUI(glm::vec2 pixel) { return RaycastTop(pixel) != nullptr; }

bool EventSystem::IsPointerOverUI(int pointerId) {
    if (pointerId == -1) {
        if (Input::pointerCaptured() || !Input::mousePresent()) return false;
        return IsPointerOverUI(Input::mousePosition());
    }
    // Reads the current touches and not the tracked pointers, so it also answers for a touch that
    // Process has not handled yet. An unknown id gives false.
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        if (t.fingerId == pointerId) return IsPointerOverUI(t.position);
    }
    return false;
}

bool EventSystem::IsPointerPressedOnUI(int pointerId) {
    const PointerState* p = Find(pointerId);
    return p && p->overUI;
}

} // namespace rw
