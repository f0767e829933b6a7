// Canvas: scaling, the hierarchy walk shared by drawing and raycasting, and the
// registry of root canvases with their draw-list producers.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/QualitySettings.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace rw {

namespace {
// Turns a hierarchy of UI objects into draw lists and pointer hits. One recursive walk computes
// layout, rotation and group state from the root down and hands each active graphic to a visitor;
// drawing and raycasting differ only in that visitor, so they agree on order and placement.
// Enabled canvases are listed here, and those without a canvas above them also hold an overlay
// producer that calls Populate. SyncAll brings the registrations back in line after sort order or
// parenting changes.
std::vector<Canvas*> g_enabled;  // enabled canvases, in the order they were enabled
// Rises with each registration and breaks ties between canvases of equal sort order.
uint64_t g_drawSequence = 0;

// Visits every drawable graphic of `root` in draw order with its context and the
// CanvasGroup state above it.
template <class Visit>
void Walk(const Canvas& root, const GameObject* go, const UILayout& parentLayout, CanvasGroup::State group,
          Visit& visit, UIRotations turns = {}) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!go->activeInHierarchy() || go->IsDestroying()) return;
    UILayout layout = parentLayout;
    const bool isRoot = go == root.gameObject();
    for (const auto& c : go->components()) {
        if (c->IsDestroying()) continue;
        // The root's own RectTransform is skipped because its layout already comes from
        // RootLayout.
        if (!isRoot) {
            if (auto* nested = dynamic_cast<const Canvas*>(c.get()); nested && !nested->isActiveAndEnabled()) return;
            if (auto* rt = dynamic_cast<const RectTransform*>(c.get())) {
                glm::vec3 s = go->transform()->localScale();
                layout = RectTransform::ChildLayout(parentLayout, *rt, {s.x, s.y});
                float z = go->transform()->localEulerAngles().z;
                // Angles read back as 0..360, so 359.9995 becomes -0.0005 and counts as unturned
                // below.
                if (z > 180.0f) z -= 360.0f;
                // Turns beyond kMax are not recorded, so deeper rotations have no effect on the
                // drawing.
                if (std::fabs(z) > 1e-3f && turns.count < UIRotations::kMax) {
                    const UIRect r = layout.PixelRect();
                    const float a = z * 3.14159265358979f / 180.0f;  // counter-clockwise on screen (y up)
                    // The pivot is in pixels, before any turn is applied: x = 100, width 200 and
                    // pivot 0.5 give 200. turns is a by-value parameter, so siblings do not
                    // inherit this entry.
                    turns.turns[turns.count++] = {{r.x + r.width * rt->pivot.x, r.y + r.height * rt->pivot.y},
                                                  std::cos(a), std::sin(a)};
                }
            }
        }
        // Folded in before the graphics loop, so a group affects graphics on its own object
        // whatever the component order.
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get())) g->Apply(group);
    }
    UIDrawContext ctx;
    bool ctxReady = false;
    for (const auto& c : go->components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || !g->isActiveAndEnabled() || g->IsDestroying()) continue;
        // Built on the first active graphic and shared by the others on this object; only the
        // colour is set for each.
        if (!ctxReady) {
            const float ppu = layout.pixelsPerUnit;
            ctx.pixelRect = layout.PixelRect();
            ctx.unscaledPixelRect = layout.local.Scaled(ppu);
            ctx.origin = layout.offset * ppu;
            ctx.scale = layout.scale;
            ctx.canvasScale = ppu;
            // Points at this call's local copy, so a visitor must not keep the context after it
            // returns.
            ctx.rotations = turns.count > 0 ? &turns : nullptr;
            ctxReady = true;
        }
        ctx.color = g->color * g->tint();
        ctx.color.a *= group.alpha;
        visit(*g, ctx, group);
    }
    const Transform* t = go->transform();
    // Children come after their parent's graphics and in sibling order, so later siblings draw on
    // top.
    for (int i = 0; i < t->childCount(); ++i) Walk(root, t->GetChild(i)->gameObject(), layout, group, visit, turns);
}
} // namespace

// At least 1, so the logarithm and divisions in the scaling stay finite when the screen reports no
// size.
int Canvas::ScreenW() { return std::max(Screen::width(), 1); }
int Canvas::ScreenH() { return std::max(Screen::height(), 1); }

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root != this) return root->scaleFactor();
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor > 0.0f ? constantScaleFactor : 1.0f;
    const float refW = std::max(referenceResolution.x, 1.0f), refH = std::max(referenceResolution.y, 1.0f);
    const float logW = std::log2(ScreenW() / refW), logH = std::log2(ScreenH() / refH);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blends in log space so that doubling and halving cancel. With a 1000x1000 reference and a
    // 2000x500 screen, the logs are 1 and -1; a match of 0.5 gives scale 1, where a plain average
    // would give 1.25.
    return std::exp2(logW + (logH - logW) * m);
}

glm::vec2 Canvas::size() const { return glm::vec2(ScreenW(), ScreenH()) / scaleFactor(); }

UILayout Canvas::RootLayout() const {
    UILayout l;
    glm::vec2 s = size();
    l.local = {0.0f, 0.0f, s.x, s.y};
    l.pixelsPerUnit = scaleFactor();
    return l;
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // Keeps climbing after a match, so the topmost canvas wins.
    for (Transform* t = gameObject()->transform()->parent(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

void Canvas::Populate(DrawList2D& out) const {
    if (!isActiveAndEnabled()) return;
    auto draw = [&out](Graphic& g, const UIDrawContext& ctx, const CanvasGroup::State&) {
        if (ctx.color.a <= 0.0f) return;
        // Marks where this graphic's vertices begin, so the turns below leave earlier graphics
        // alone.
        const size_t first = out.vertices.size();
        g.Populate(out, ctx);
        if (!ctx.rotations) return;
        // Innermost turn first: each pivot was recorded unturned, so it is only right until the
        // outer turns have moved the points.
        for (int k = ctx.rotations->count - 1; k >= 0; --k) {
            const UIRotations::Turn& turn = ctx.rotations->turns[k];
            for (size_t i = first; i < out.vertices.size(); ++i) {
                const glm::vec2 d = out.vertices[i].position - turn.pivot;
                out.vertices[i].position =
                    turn.pivot + glm::vec2(d.x * turn.cosine - d.y * turn.sine, d.x * turn.sine + d.y * turn.cosine);
            }
        }
    };
    Walk(*this, gameObject(), RootLayout(), CanvasGroup::State{}, draw);
}

bool Canvas::Raycast(glm::vec2 pixel, UIRaycastHit& hit) const {
    hit = UIRaycastHit{};
    if (!isActiveAndEnabled()) return false;
    int depth = 0;
    auto test = [&](Graphic& g, const UIDrawContext& ctx, const CanvasGroup::State& group) {
        // Counted before the filters, so depth is the place in draw order among all visited
        // graphics, including those that ignore the pointer.
        const int d = depth++;
        if (!g.raycastTarget || !group.blocksRaycasts) return;
        if (!g.HitTest(pixel, ctx)) return;
        // Overwrites any earlier hit instead of stopping, which leaves the topmost graphic at the
        // end.
        hit.graphic = &g;  // later ones draw on top
        hit.depth = d;
        hit.interactable = group.interactable;
    };
    Walk(*this, gameObject(), RootLayout(), CanvasGroup::State{}, test);
    return hit.graphic != nullptr;
}

// =============================================================================
// Registry
// =============================================================================

void Canvas::OnEnable() {
    EventSystem::EnsureRunning();
    // Nested canvases are listed too, so SyncAll can register one that later becomes a root.
    g_enabled.push_back(this);
    Register();
}

void Canvas::OnDisable() {
    std::erase(g_enabled, this);
    Unregister();
}

// Harmless after an earlier OnDisable: the erase finds nothing and Unregister returns on a zero
// producer.
void Canvas::OnDestroy() { OnDisable(); }

void Canvas::Register() {
    if (m_producer != 0 || !isRootCanvas()) return;
    // The callback captures this, so the producer has to be removed before the canvas goes away.
    m_producer = Overlay2D::AddProducer(sortOrder, [this](DrawList2D& dl) { Populate(dl); });
    // Remembers the order in force at registration, letting SyncAll notice a changed sortOrder.
    m_registeredOrder = sortOrder;
    m_drawSequence = ++g_drawSequence;
}

void Canvas::Unregister() {
    if (m_producer == 0) return;
    Overlay2D::RemoveProducer(m_producer);
    m_producer = 0;
}

void Canvas::RootCanvasesInDrawOrder(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : g_enabled)
        if (c->m_producer != 0) out.push_back(c);
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->m_registeredOrder != b->m_registeredOrder ? a->m_registeredOrder < b->m_registeredOrder
                                                            : a->m_drawSequence < b->m_drawSequence;
    });
}

void Canvas::SyncAll() {
    for (Canvas* c : g_enabled) {
        const bool root = c->isRootCanvas();
        // Registering again also takes a new sequence number, so the canvas lands after existing
        // ones of the same order.
        if (root && (c->m_producer == 0 || c->m_registeredOrder != c->sortOrder)) {
            c->Unregister();
            c->Register();
        } else if (!root && c->m_producer != 0) {
            // Now under another canvas, whose walk already draws it; keeping the producer would
            // draw it twice.
            c->Unregister();
        }
    }
}

} // namespace rw
