// User-interface widgets: layout and scaling, press routing through the raycaster and
// canvas groups, fills and text geometry in the draw lists, sliders and GUI labels.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/DrawList2D.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/QualitySettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GUI.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "support/Headless.h"

using namespace rw;

namespace {

// =============================================================================
// Fixture
// =============================================================================

class UiTest : public rwtest::HeadlessTest {
protected:
    // The input feed and the screen size outlive a single test, so both are put into a known state
    // here. The old size is read before it is overwritten, because TearDown needs it to undo the
    // change.
    void SetUp() override {
        HeadlessTest::SetUp();
        m_savedW = Screen::width();
        m_savedH = Screen::height();
        // MakeCanvas uses the same 1280 x 720 as its reference, so the coordinates in these tests
        // are canvas units and screen pixels at once. Changing one size without the other would
        // shift every press.
        Screen::SetResolution(1280, 720, false);
        InputFeed::Reset();
        InputFeed::BeginFrame();
        // One test below ends with the pointer captured, a state in which clicks do not reach
        // widgets. Starting each test released keeps that from leaking into the next.
        Input::SetPointerCaptured(false);
        InputFeed::MouseMove({-50, -50}, {0, 0});  // off every widget
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        InputFeed::Reset();
        // Put back last, so tests outside this fixture see the size they started with.
        Screen::SetResolution(m_savedW, m_savedH, false);
    }

    // A canvas whose reference is the screen: one canvas unit is one pixel.
    Canvas* MakeCanvas(const char* name, int sortOrder = 0, bool raycaster = true) {
        GameObject* go = GameObject::Create(name);
        auto* c = go->AddComponent<Canvas>();
        // Equal to the screen size set in SetUp, which gives a scale of 1. Tests that want another
        // scale overwrite this after the call.
        c->referenceResolution = {1280, 720};
        c->sortOrder = sortOrder;
        if (raycaster) go->AddComponent<GraphicRaycaster>();
        return c;
    }
    // A child placed by its bottom-left corner in the parent's rect.
    static RectTransform* Place(GameObject* go, UIRect r) {
        // An Image already brings a RectTransform, while a bare object such as a group holder has
        // none. Looking first lets the same helper serve both.
        auto* rt = go->GetComponent<RectTransform>();
        if (!rt) rt = go->AddComponent<RectTransform>();
        // With both anchors on the parent's bottom-left corner nothing stretches, so sizeDelta is
        // the whole size. With the pivot there too, anchoredPosition is the offset of the rect's
        // own corner.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = r.min();
        rt->sizeDelta = r.size();
        return rt;
    }
    // Accepts any component as the parent, so a canvas, a rect or an image will do. Siblings are
    // added in call order, which is also the order they are drawn and hit: a later child lies on
    // top.
    static GameObject* Child(Component* parent, const char* name) {
        return GameObject::Create(name, parent->transform());
    }
    Image* MakeImage(Component* parent, const char* name, UIRect r) {
        GameObject* go = Child(parent, name);
        auto* img = go->AddComponent<Image>();
        Place(go, r);
        return img;
    }
    Button* MakeButton(Component* parent, const char* name, UIRect r, int* clicks) {
        Image* img = MakeImage(parent, name, r);
        auto* b = img->gameObject()->AddComponent<Button>();
        // The counter is captured by address, so it must stay alive for as long as the button can
        // be clicked.
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    // One frame of mouse input, as the window backend would feed it.
    void Mouse(glm::vec2 p, int button = 0) {  // button: 0 none, 1 down, -1 up
        // The order matters: open the frame, feed its events, then Step to let the widgets react.
        // The delta is worked out from the old mouse position before the move replaces it. A
        // button value of 0 sends no button event, so a button pressed earlier stays held and the
        // move acts as a drag.
        InputFeed::BeginFrame();
        InputFeed::MouseMove(p, p - Input::mousePosition());
        if (button != 0) InputFeed::MouseButtonEvent(MouseButton::Left, button > 0);
        Step();
    }
    // Press and release go into separate frames at the same point.
    void Click(glm::vec2 p) {
        Mouse(p, 1);
        Mouse(p, -1);
    }
    // Feeds exactly one touch event per frame. Tests that need two events in the same frame call
    // InputFeed themselves between BeginFrame and Step.
    void TouchFrame(int finger, TouchPhase phase, glm::vec2 p) {
        InputFeed::BeginFrame();
        InputFeed::TouchEvent(finger, phase, p);
        Step();
    }

    // Builds the overlay from the widgets as they stand now, without advancing a frame. Tests rely
    // on this when they change a property and collect straight away.
    DrawList2D Collect() {
        DrawList2D dl;
        Overlay2D::Collect(dl, Screen::width(), Screen::height());
        return dl;
    }

    int m_savedW = 1280, m_savedH = 720;
};

// Starts inside out, with min above max, so the first point added sets both corners. With no
// points it stays inside out, which makes a bounds check on an empty draw list fail.
struct Box {
    glm::vec2 min{1e9f}, max{-1e9f};
    void Add(glm::vec2 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

// Total area of the triangles of a draw list.
float Area(const DrawList2D& dl) {
    float a = 0;
    // Written as i + 2 < size rather than i < size - 2, since the unsigned subtraction would wrap
    // round on an empty list.
    for (size_t i = 0; i + 2 < dl.indices.size(); i += 3) {
        glm::vec2 p0 = dl.vertices[dl.indices[i]].position, p1 = dl.vertices[dl.indices[i + 1]].position,
                  p2 = dl.vertices[dl.indices[i + 2]].position;
        // Half the cross product of two edges; the absolute value makes winding irrelevant. For
        // (0,0), (4,0), (0,2) it gives |4 * 2 - 0 * 0| / 2 = 4. Overlapping triangles count twice,
        // so a matching total also speaks against doubled geometry.
        a += std::fabs((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y)) * 0.5f;
    }
    return a;
}

// Goes through the vertices and not the indices, so a vertex that no triangle uses would still
// widen the box.
Box Bounds(const DrawList2D& dl) {
    Box b;
    for (const Vertex2D& v : dl.vertices) b.Add(v.position);
    return b;
}

// The checks do not stop the test, so a failure shows all the wrong components together; the label
// tells which table row they belong to.
void ExpectRect(const UIRect& got, const UIRect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

// =============================================================================
// Layout and scaling
// =============================================================================

TEST_F(UiTest, CanvasScaleBlendsWidthAndHeightInLogSpace) {
    Canvas* c = MakeCanvas("C");
    c->referenceResolution = {800, 600};  // screen 1280 x 720: width x1.6, height x1.2
    // The halfway case tells a logarithmic blend from a plain average: sqrt(1.6 * 1.2) is about
    // 1.3856, the average would be 1.4, and the tolerance of 1e-4 separates them.
    struct Case {
        float match, scale;
    } cases[] = {{0.0f, 1.6f}, {1.0f, 1.2f}, {0.5f, std::sqrt(1.6f * 1.2f)}};
    for (const Case& k : cases) {
        c->matchWidthOrHeight = k.match;
        EXPECT_NEAR(c->scaleFactor(), k.scale, 1e-4f) << "match " << k.match;
    }
    c->matchWidthOrHeight = 0.0f;
    // The canvas size is the screen divided by the scale: 1280 / 1.6 = 800 and 720 / 1.6 = 450.
    // Only the matched axis gets its reference length; the other follows the screen's shape.
    EXPECT_NEAR(c->size().x, 800.0f, 1e-3f);
    EXPECT_NEAR(c->size().y, 450.0f, 1e-3f);

    Screen::SetResolution(640, 480, false);  // the window shrank: the canvas follows
    // Match is still 0, so only the width counts: 640 / 800 = 0.8.
    EXPECT_NEAR(c->scaleFactor(), 0.8f, 1e-4f);
    c->uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
    c->constantScaleFactor = 2.0f;
    // In this mode the scale is the given constant, and neither the screen nor the reference size
    // enters into it.
    EXPECT_EQ(c->scaleFactor(), 2.0f);
}

TEST_F(UiTest, RectTransformAnchorsPivotAndScaleWithTheCanvas) {
    Canvas* c = MakeCanvas("C");
    c->referenceResolution = {640, 360};  // 2 pixels per canvas unit
    auto* panelGo = Child(c, "Panel");
    auto* panel = panelGo->AddComponent<RectTransform>();
    auto* leafGo = Child(panel, "Leaf");
    auto* leaf = leafGo->AddComponent<RectTransform>();

    // The pivot point is placed at the anchor plus pos, and size is added to the span between the
    // anchors. Bottom-right corner: anchor (640, 0) plus (-10, 10) is (630, 10), and a right-hand
    // pivot puts the left edge at 630 - 100 = 530. Top band: the width is the full 640 plus 0, the
    // top edge is at 360 - 5 = 355 and the bottom at 315.
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, pos, size;
        UIRect canvas;  // expected panel rect in canvas units
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {270, 155, 100, 50}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50}, {530, 10, 100, 50}},
        {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10, 620, 340}},
        {"top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 40}, {0, 315, 640, 40}},
    };
    for (const Case& k : cases) {
        panel->anchorMin = k.anchorMin;
        panel->anchorMax = k.anchorMax;
        panel->pivot = k.pivot;
        panel->anchoredPosition = k.pos;
        panel->sizeDelta = k.size;
        ExpectRect(panel->canvasRect(), k.canvas, k.what);
        // Pixel rects are the canvas rects times the canvas scale, 1280 / 640 = 2.
        ExpectRect(panel->pixelRect(), k.canvas.Scaled(2.0f), k.what);
    }

    // Parent-relative: a leaf in the panel's top-left corner.
    panel->anchorMin = panel->anchorMax = {0, 0};
    panel->pivot = {0, 0};
    panel->anchoredPosition = {100, 100};
    panel->sizeDelta = {200, 100};
    // Both anchors sit on the panel's top-left corner, (100, 200) in canvas units. The offset
    // moves the leaf's own top-left corner to (105, 195), and its height of 10 puts the bottom
    // edge at 185.
    leaf->anchorMin = leaf->anchorMax = {0, 1};
    leaf->pivot = {0, 1};
    leaf->anchoredPosition = {5, -5};
    leaf->sizeDelta = {20, 10};
    ExpectRect(leaf->canvasRect(), {105, 185, 20, 10}, "leaf in panel");
    EXPECT_EQ(leaf->rect(), (UIRect{0, -10, 20, 10})) << "rect() is relative to the pivot";

    // localScale scales the panel and its children about the panel's pivot.
    panelGo->transform()->SetLocalScale({2, 2, 1});
    // The pivot corner at (100, 100) stays put while everything else doubles its distance from it.
    // The leaf was 5 right and 85 up from that corner, so it lands 10 right and 170 up, at (110,
    // 270), with twice its size.
    ExpectRect(panel->canvasRect(), {100, 100, 400, 200}, "scaled panel");
    ExpectRect(leaf->canvasRect(), {110, 270, 40, 20}, "leaf of scaled panel");
    // Goes from pixels back to the leaf's own unscaled units, undoing both the canvas scale of 2
    // and the panel's scale of 2. The middle of a 20 x 10 rect measured from its top-left pivot is
    // (10, -5).
    glm::vec2 local = leaf->ScreenPointToLocal(leaf->pixelRect().center());
    EXPECT_NEAR(local.x, 10.0f, 1e-3f);
    EXPECT_NEAR(local.y, -5.0f, 1e-3f);

    // Stretch() fills the parent minus insets whatever the pivot.
    leaf->pivot = {0.3f, 0.8f};
    // The first argument is the left and bottom inset, the second the right and top one. In the
    // 200 x 100 panel that leaves 200 - 10 - 30 = 160 by 100 - 20 - 40 = 40, starting at (110,
    // 120). The off-centre pivot shows that the position is compensated for it.
    leaf->Stretch({10, 20}, {30, 40});
    panelGo->transform()->SetLocalScale({1, 1, 1});
    ExpectRect(leaf->canvasRect(), {110, 120, 160, 40}, "stretched leaf");
}

// =============================================================================
// Press routing
// =============================================================================

TEST_F(UiTest, TopMostWidgetTakesThePressAndClickNeedsReleaseOnIt) {
    Canvas* c = MakeCanvas("C");
    int below = 0, above = 0, other = 0;
    MakeButton(c, "Below", {100, 100, 200, 100}, &below);
    MakeButton(c, "Above", {150, 120, 200, 100}, &above);  // later sibling: drawn on top
    MakeButton(c, "Other", {600, 100, 100, 100}, &other);
    Step();

    // Below covers x 100 to 300 and y 100 to 200, Above x 150 to 350 and y 120 to 220. The point
    // (160, 150) is in both, (110, 110) in Below alone.
    Click({160, 150});  // both overlap here
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    Click({110, 110});  // only Below
    EXPECT_EQ(below, 1);

    Mouse({160, 150}, 1);   // press Above ...
    // Neither count may change: Above saw no release over itself, and Other never got the press.
    Mouse({650, 150}, -1);  // ... release over Other
    EXPECT_EQ(above, 1);
    EXPECT_EQ(other, 0) << "a click needs press and release on the same widget";

    Mouse({160, 150}, 1);
    Mouse({650, 150});      // wander off and come back
    // Leaving a widget with the button held does not cancel the press. What counts is where the
    // release happens, and (170, 160) is over Above again.
    Mouse({170, 160}, -1);
    EXPECT_EQ(above, 2);

    // A canvas with a higher sortOrder is on top; one with a lower is beneath.
    Canvas* top = MakeCanvas("Top", 5);
    int topClicks = 0;
    MakeButton(top, "Cover", {600, 100, 100, 100}, &topClicks);
    Canvas* under = MakeCanvas("Under", -5);
    int underClicks = 0;
    MakeButton(under, "Hidden", {600, 100, 100, 100}, &underClicks);
    Step();
    // Three buttons share this spot on canvases ordered -5, 0 and 5. Only the highest may count
    // the click, and both lower ones must stay at zero.
    Click({650, 150});
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(underClicks, 0);

    // A changed sortOrder takes effect on a canvas that already exists. The order from the top is
    // now 0, -5, -10, so Other receives its first click.
    top->sortOrder = -10;  // now below both
    Step();
    Click({650, 150});
    EXPECT_EQ(other, 1);
}

TEST_F(UiTest, WhatTheTopWidgetIsDecidesWhoGetsThePress) {
    enum class Top { Normal, NotInteractable, ButtonDisabled, NotRaycastTarget, Inactive, GroupNotInteractable,
                     GroupNotBlocking, Transparent };
    struct Case {
        const char* what;
        Top top;
        // Three outcomes are told apart: 1, 0 means Top took the click, 0, 1 means it passed
        // through to Bottom, and 0, 0 means Top swallowed it without acting on it.
        int topClicks, bottomClicks;
    } cases[] = {
        {"normal", Top::Normal, 1, 0},
        {"not interactable: blocks", Top::NotInteractable, 0, 0},
        {"button component disabled: its image still blocks", Top::ButtonDisabled, 0, 0},
        {"image not a raycast target: passes", Top::NotRaycastTarget, 0, 1},
        {"inactive: passes", Top::Inactive, 0, 1},
        {"group not interactable: blocks", Top::GroupNotInteractable, 0, 0},
        {"group not blocking raycasts: passes", Top::GroupNotBlocking, 0, 1},
        {"fully transparent: still hit", Top::Transparent, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Canvas* c = MakeCanvas("C");
        int bottom = 0, topClicks = 0;
        MakeButton(c, "Bottom", {100, 100, 200, 200}, &bottom);
        GameObject* holder = Child(c, "Holder");
        // The holder spans the canvas from (0, 0), so Top can use the same coordinates as Bottom
        // and cover it exactly. It wraps Top alone, so a CanvasGroup added to it leaves Bottom
        // unaffected.
        Place(holder, {0, 0, 1280, 720});
        Button* top = MakeButton(holder->GetComponent<RectTransform>(), "Top", {100, 100, 200, 200}, &topClicks);
        switch (k.top) {
        case Top::Normal: break;
        case Top::NotInteractable: top->SetInteractable(false); break;
        // Only the Button component goes off. The Image on the same object remains a raycast
        // target, so the press ends there and does not fall through to Bottom.
        case Top::ButtonDisabled: top->SetEnabled(false); break;
        case Top::NotRaycastTarget: top->GetComponent<Image>()->raycastTarget = false; break;
        case Top::Inactive: top->gameObject()->SetActive(false); break;
        // The two group flags differ in where they act: interactable refuses the click after the
        // hit, while blocksRaycasts takes the group's widgets out of hit testing altogether.
        case Top::GroupNotInteractable: holder->AddComponent<CanvasGroup>()->interactable = false; break;
        case Top::GroupNotBlocking: holder->AddComponent<CanvasGroup>()->blocksRaycasts = false; break;
        // Hit testing does not look at the colour's alpha, so an invisible button can still serve
        // as a click area.
        case Top::Transparent: top->GetComponent<Image>()->color.a = 0.0f; break;
        }
        Step();
        Click({200, 200});
        EXPECT_EQ(topClicks, k.topClicks);
        EXPECT_EQ(bottom, k.bottomClicks);
        // Each case builds its own canvas at the same place. Destroying it and stepping once keeps
        // this case's buttons from taking the next case's click.
        Object::Destroy(c->gameObject());
        Step();
    }
}

TEST_F(UiTest, DisabledRaycasterOrCanvasLetsPressesThrough) {
    Canvas* lower = MakeCanvas("Lower", 0);
    int lowerClicks = 0;
    MakeButton(lower, "L", {100, 100, 200, 200}, &lowerClicks);
    Canvas* upper = MakeCanvas("Upper", 1);
    int upperClicks = 0;
    MakeButton(upper, "U", {100, 100, 200, 200}, &upperClicks);
    Step();

    // Only the raycaster goes off, so the upper canvas drops out of press routing although its
    // button still lies over the lower one.
    upper->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    Click({150, 150});
    EXPECT_EQ(upperClicks, 0);
    EXPECT_EQ(lowerClicks, 1) << "a canvas without a working raycaster neither takes nor blocks presses";
    EXPECT_FALSE(Collect().vertices.empty()) << "it still draws";

    upper->GetComponent<GraphicRaycaster>()->SetEnabled(true);
    upper->SetEnabled(false);
    // One plain image is one quad of four vertices, so four in total means the upper button has
    // gone and the lower one is left.
    EXPECT_EQ(Collect().vertices.size(), 4u) << "a disabled canvas draws nothing (only the lower quad)";
    Click({150, 150});
    EXPECT_EQ(lowerClicks, 2);

    // The upper canvas is still disabled, so no raycaster is at work and the pointer is over
    // nothing.
    lower->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    Mouse({150, 150});
    EXPECT_FALSE(EventSystem::IsPointerOverUI());
    lower->GetComponent<GraphicRaycaster>()->SetEnabled(true);
    // There is no frame between switching the raycaster back on and this query, so the answer must
    // come from the current state and not from a result kept since the last Step.
    EXPECT_TRUE(EventSystem::IsPointerOverUI());
    Input::SetPointerCaptured(true);
    EXPECT_FALSE(EventSystem::IsPointerOverUI()) << "a captured mouse is looking around, not pointing";
    Click({150, 150});
    EXPECT_EQ(lowerClicks, 2) << "and does not click";
}

TEST_F(UiTest, AlphaHitTestLetsPressesThroughClearTexels) {
    Canvas* c = MakeCanvas("C");
    int bottom = 0, top = 0;
    MakeButton(c, "Bottom", {100, 100, 200, 100}, &bottom);
    Button* shaped = MakeButton(c, "Shaped", {100, 100, 200, 100}, &top);
    // Two texels stretched over a button 200 pixels wide: the clear one covers x 100 to 200, the
    // other x 200 to 300.
    auto tex = std::make_shared<Texture2D>("Half", 2, 1);
    tex->SetPixel(0, 0, {255, 255, 255, 0});    // left half clear
    tex->SetPixel(1, 0, {255, 255, 255, 200});  // right half opaque enough
    Image* img = shaped->GetComponent<Image>();
    img->sprite = Sprite{tex};
    img->alphaHitTestMinimumThreshold = 0.5f;
    Step();

    Click({150, 150});
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 1) << "clear texels let the press through";
    // The alpha here is 200 / 255, about 0.78, which passes the threshold of 0.5 but not the 0.9
    // set next.
    Click({250, 150});
    EXPECT_EQ(top, 1);

    img->alphaHitTestMinimumThreshold = 0.9f;  // 200/255 is below it
    Click({250, 150});
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 2);

    // A filled image is not hit where it is not filled.
    img->alphaHitTestMinimumThreshold = 0.5f;
    img->type = Image::Type::Filled;
    img->fillMethod = Image::FillMethod::Horizontal;
    img->fillOrigin = static_cast<int>(Image::OriginHorizontal::Left);
    img->fillAmount = 0.6f;  // the opaque right half is filled only up to 0.6
    // A fill of 0.6 from the left reaches x = 100 + 0.6 * 200 = 220. The texel at 270 is opaque
    // enough, but the image is not filled there, so the press goes to Bottom.
    Click({270, 150});
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 3);
    // The one strip that passes both tests lies between 200, where the opaque texel starts, and
    // 220, where the fill ends.
    Click({205, 150});
    EXPECT_EQ(top, 2);
}

// =============================================================================
// Pointer handlers, touches and dragging
// =============================================================================

struct PadLog : public Behaviour, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
    // Keeps the order of the calls as text, such as "down:4" for finger 4 going down, so that a
    // whole sequence can be compared at once. Only the newest event's data is kept, in last.
    std::vector<std::string> events;
    PointerEventData last;
    void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
    void OnDrag(const PointerEventData& e) override { Note("drag", e); }
    void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
    void Note(const char* what, const PointerEventData& e) {
        events.push_back(std::string(what) + ":" + std::to_string(e.pointerId));
        last = e;
    }
};

TEST_F(UiTest, TouchesDriveHandlersIndependently) {
    Canvas* c = MakeCanvas("C");
    Image* leftPad = MakeImage(c, "LeftPad", {0, 0, 400, 720});
    Image* rightPad = MakeImage(c, "RightPad", {880, 0, 400, 720});
    auto* left = leftPad->gameObject()->AddComponent<PadLog>();
    auto* right = rightPad->gameObject()->AddComponent<PadLog>();
    Step();

    TouchFrame(4, TouchPhase::Began, {100, 100});
    EXPECT_TRUE(EventSystem::IsPointerPressedOnUI(4));
    EXPECT_TRUE(EventSystem::IsPointerOverUI(4));
    // Two fingers report in the same frame here, which TouchFrame cannot do. Each pad must receive
    // only its own finger's events.
    InputFeed::BeginFrame();
    InputFeed::TouchEvent(4, TouchPhase::Moved, {130, 90});
    InputFeed::TouchEvent(9, TouchPhase::Began, {1000, 300});
    Step();
    ASSERT_EQ(left->events, (std::vector<std::string>{"down:4", "drag:4"}));
    // The delta is measured from the previous position, (130, 90) - (100, 100) = (30, -10), while
    // pressPosition keeps the point where the touch began.
    EXPECT_EQ(left->last.delta, glm::vec2(30, -10));
    EXPECT_EQ(left->last.pressPosition, glm::vec2(100, 100));
    EXPECT_EQ(right->events, (std::vector<std::string>{"down:9"}));

    // The drag stays with the pad that took the press, even off it.
    TouchFrame(4, TouchPhase::Moved, {700, 90});
    // x = 700 lies in the gap between the pads, which end at 400 and begin at 880, so the drag
    // cannot come from a fresh hit test.
    EXPECT_EQ(left->events.back(), "drag:4");
    EXPECT_EQ(left->last.position, glm::vec2(700, 90));
    // Over and pressed are separate questions: the finger is above no widget now, yet the press it
    // began on the left pad is still open.
    EXPECT_FALSE(EventSystem::IsPointerOverUI(4));
    EXPECT_TRUE(EventSystem::IsPointerPressedOnUI(4));
    TouchFrame(4, TouchPhase::Ended, {700, 90});
    EXPECT_EQ(left->events.back(), "up:4");
    EXPECT_FALSE(EventSystem::IsPointerPressedOnUI(4));
    EXPECT_EQ(right->events.size(), 1u) << "the other finger is untouched";

    // A touch that vanishes (input reset on focus loss) still gets its up.
    InputFeed::Reset();
    InputFeed::BeginFrame();
    // Finger 9 never sends an Ended event. The event system has to notice that it is gone and
    // close the press, or the pad would stay held down.
    Step();
    EXPECT_EQ(right->events.back(), "up:9");

    // A tap that begins and ends within one frame is a click.
    int taps = 0;
    MakeButton(c, "Tap", {500, 500, 100, 100}, &taps);
    Step();
    InputFeed::BeginFrame();
    // Both phases arrive before the Step. Looking only at the finger's final state in this frame
    // would miss the press, and the tap would be lost.
    InputFeed::TouchEvent(2, TouchPhase::Began, {550, 550});
    InputFeed::TouchEvent(2, TouchPhase::Ended, {550, 550});
    Step();
    EXPECT_EQ(taps, 1);
}

TEST_F(UiTest, SliderFollowsThePointer) {
    Canvas* c = MakeCanvas("C");
    GameObject* sliderGo = Child(c, "Slider");
    // The track runs from x = 100 to 300, so a value on the 0 to 10 scale is (x - 100) / 200 * 10.
    // The press positions below are chosen from this.
    Place(sliderGo, {100, 100, 200, 20});
    // Gives the slider a raycast target over its full length, so a press on the bare track, away
    // from fill and handle, can hit it too.
    auto* bg = sliderGo->AddComponent<Image>();
    (void)bg;
    GameObject* fillArea = Child(sliderGo->GetComponent<RectTransform>(), "FillArea");
    // Both areas stretch over the whole slider, so an anchor x of 0 to 1 inside them maps straight
    // onto the track.
    fillArea->AddComponent<RectTransform>()->Stretch();
    GameObject* fill = Child(fillArea->GetComponent<RectTransform>(), "Fill");
    fill->AddComponent<Image>();
    fill->GetComponent<RectTransform>()->Stretch();
    GameObject* handleArea = Child(sliderGo->GetComponent<RectTransform>(), "HandleArea");
    handleArea->AddComponent<RectTransform>()->Stretch();
    GameObject* handle = Child(handleArea->GetComponent<RectTransform>(), "Handle");
    handle->AddComponent<Image>();
    auto* hrt = handle->GetComponent<RectTransform>();
    // A width of 20, and a height of 0 on top of the anchors set next, which span the full height.
    // The handle keeps its width while the slider moves its anchors along x.
    hrt->sizeDelta = {20, 0};
    hrt->anchorMin = {0, 0};
    hrt->anchorMax = {0, 1};

    auto* slider = sliderGo->AddComponent<Slider>();
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->handleRect = hrt;
    slider->SetMaxValue(10.0f);
    std::vector<float> changes;
    // Added after SetMaxValue, so the list holds only what the pointer and later calls cause.
    slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });
    Step();

    Mouse({150, 110}, 1);  // a quarter along
    EXPECT_NEAR(slider->value(), 2.5f, 1e-4f);
    // The fill follows the value through its right anchor: (150 - 100) / 200 = 0.25 of the fill
    // area.
    EXPECT_NEAR(slider->fillRect->anchorMax.x, 0.25f, 1e-5f);
    EXPECT_NEAR(hrt->pixelRect().center().x, 150.0f, 1e-3f) << "the handle sits at the value";
    // No button event is sent, so the button is still held and this is a drag: 150 / 200 * 10 =
    // 7.5.
    Mouse({250, 110});
    EXPECT_NEAR(slider->value(), 7.5f, 1e-4f);
    Mouse({900, 400});  // far past the end: clamped
    EXPECT_EQ(slider->value(), 10.0f);
    Mouse({900, 400}, -1);
    // One notice for each change of value. The release itself leaves the value alone and adds no
    // entry.
    EXPECT_EQ(changes, (std::vector<float>{2.5f, 7.5f, 10.0f}));

    // Grabbing the handle off-centre keeps the offset: no jump.
    slider->SetValue(5.0f);
    // At value 5 the handle covers x 190 to 210, so this press lands on it and the 5 px offset is
    // remembered. A press on the track would have moved the value to 5.25.
    Mouse({205, 110}, 1);  // 5 px right of the handle's centre at 200
    EXPECT_EQ(slider->value(), 5.0f);
    Mouse({225, 110});
    // The offset is taken off first: 225 - 5 = 220, and 120 / 200 * 10 = 6. Without it the value
    // would be 6.25.
    EXPECT_NEAR(slider->value(), 6.0f, 1e-4f);
    Mouse({225, 110}, -1);

    slider->SetWholeNumbers(true);
    // The handle is at 220 after the last drag, so 163 is on the track and the value jumps to the
    // press: 63 / 200 * 10 = 3.15 before rounding.
    Mouse({163, 110}, 1);  // 3.15 rounds to 3
    EXPECT_EQ(slider->value(), 3.0f);
    Mouse({163, 110}, -1);

    slider->SetInteractable(false);
    Mouse({290, 110}, 1);
    EXPECT_EQ(slider->value(), 3.0f) << "a non-interactable slider ignores the pointer";
    Mouse({290, 110}, -1);
    // Earlier moves have filled the list, so it is emptied first; otherwise the check after the
    // silent set would prove nothing.
    changes.clear();
    slider->SetValueWithoutNotify(1.0f);
    EXPECT_TRUE(changes.empty());
}

// =============================================================================
// Drawing
// =============================================================================

TEST_F(UiTest, ImageFillsProduceTheExpectedGeometry) {
    Canvas* c = MakeCanvas("C");
    Image* img = MakeImage(c, "Fill", {100, 200, 400, 200});
    img->type = Image::Type::Filled;
    const float full = 400.0f * 200.0f;

    struct Case {
        Image::FillMethod method;
        // For the linear fills 0 means left or bottom and 1 means right or top. A quarter from the
        // right of a rect spanning x 100 to 500 therefore starts at 400.
        int origin;
        float amount;
        UIRect bounds;  // for the linear fills
    } linear[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, {100, 200, 100, 200}},
        {Image::FillMethod::Horizontal, 1, 0.25f, {400, 200, 100, 200}},
        {Image::FillMethod::Vertical, 0, 0.5f, {100, 200, 400, 100}},
        {Image::FillMethod::Vertical, 1, 0.5f, {100, 300, 400, 100}},
    };
    for (const Case& k : linear) {
        img->fillMethod = k.method;
        img->fillOrigin = k.origin;
        img->fillAmount = k.amount;
        DrawList2D dl = Collect();
        Box b = Bounds(dl);
        ExpectRect(UIRect::MinMax(b.min, b.max), k.bounds, "linear fill");
        // Texture coordinates are cut like the quad.
        Box uv;
        for (const Vertex2D& v : dl.vertices) uv.Add(v.uv);
        // The cut must take the same share of the texture as of the quad: 100 of 400 pixels wide
        // means a u span of 0.25. A span of 1 would mean the picture was squeezed instead of cut.
        glm::vec2 frac = k.bounds.size() / glm::vec2(400, 200);
        EXPECT_NEAR(uv.max.x - uv.min.x, frac.x, 1e-5f);
        EXPECT_NEAR(uv.max.y - uv.min.y, frac.y, 1e-5f);
    }

    img->fillMethod = Image::FillMethod::Radial360;
    for (int origin = 0; origin < 4; ++origin) {
        // The amounts are steps of an eighth of a turn. Seen from the centre these end on the
        // corners and edge midpoints, where equal turns cut off equal areas whatever the aspect:
        // 0.125 is half of one quarter, 10000 of 80000. Between those steps turn and area do not
        // agree, so an amount such as 0.1 would not fit this check.
        for (float amount : {0.0f, 0.125f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            img->fillOrigin = origin;
            img->fillAmount = amount;
            // Alternating by origin runs both directions without doubling the loop; the covered
            // area must not depend on the direction.
            img->fillClockwise = origin % 2 == 0;
            EXPECT_NEAR(Area(Collect()), amount * full, 1.0f) << "origin " << origin << " amount " << amount;
        }
    }
    // Radial 0.25 clockwise from the bottom covers the bottom-left quarter.
    img->fillOrigin = static_cast<int>(Image::Origin360::Bottom);
    img->fillClockwise = true;
    img->fillAmount = 0.25f;
    Box b = Bounds(Collect());
    // The sweep starts at the bottom midpoint (300, 200) and runs clockwise to the left midpoint
    // (100, 300), so it fills the quarter that has those two points and the centre among its
    // corners.
    ExpectRect(UIRect::MinMax(b.min, b.max), {100, 200, 200, 100}, "radial quarter");
    // FillContains takes a position as a share of the rect, with (0, 0) at the bottom left: the
    // first point is in the filled quarter, the second in the bottom-right one.
    EXPECT_TRUE(img->FillContains({0.2f, 0.2f}));
    EXPECT_FALSE(img->FillContains({0.8f, 0.2f}));
}

// A turned rect draws turned about its pivot, and a turned parent carries its
// children round with it; presses still test the unturned rect.
TEST_F(UiTest, TurnedRectsDrawTurnedAboutTheirPivots) {
    Canvas* c = MakeCanvas("C");
    Image* bar = MakeImage(c, "Bar", {500, 300, 200, 40});
    bar->rectTransform()->pivot = {0.5f, 0.5f};
    // The anchors are still at the parent's corner, so moving the pivot to the middle would shift
    // the bar. Naming the centre, 500 + 100 and 300 + 20, puts it back where it was.
    bar->rectTransform()->anchoredPosition = {600, 320};  // centre at (600, 320)
    bar->transform()->SetLocalEulerAngles({0, 0, 90});
    Box b = Bounds(Collect());
    ExpectRect(UIRect::MinMax(b.min, b.max), {580, 220, 40, 200}, "a quarter turn");
    // The bounds alone would also fit a bar with the wrong shape inside them; the unchanged area
    // of 8000 rules that out.
    EXPECT_NEAR(Area(Collect()), 200.0f * 40.0f, 1.0f);

    // Its child at the bar's right end swings up above the centre.
    Image* tip = MakeImage(bar, "Tip", {190, 15, 10, 10});
    // Switches off the bar's own drawing only, so the bounds measure the tip alone. The bar's
    // transform goes on turning its child.
    bar->SetEnabled(false);
    b = Bounds(Collect());
    // Unturned, the tip lies 90 to 100 right of the bar's centre and 5 either side of its middle
    // line. A quarter turn anticlockwise sends (x, y) to (-y, x), so it ends up 90 to 100 above
    // the centre: x 595 to 605, y 410 to 420.
    ExpectRect(UIRect::MinMax(b.min, b.max), {595, 410, 10, 10}, "carried round");
    tip->transform()->SetLocalEulerAngles({0, 0, 45});  // and a turn of its own about its corner
    b = Bounds(Collect());
    // Together with the parent's quarter turn the square stands on a corner, so its height is its
    // diagonal, 10 * sqrt(2), about 14.14.
    EXPECT_NEAR(b.max.y - b.min.y, 10.0f * std::sqrt(2.0f), 1e-3f);

    bar->transform()->SetLocalEulerAngles({0, 0, 0});
    tip->transform()->SetLocalEulerAngles({0, 0, 0});
    b = Bounds(Collect());
    ExpectRect(UIRect::MinMax(b.min, b.max), {690, 315, 10, 10}, "unturned");
}

TEST_F(UiTest, HierarchyOrderGroupAlphaAndTintReachTheVertices) {
    Canvas* c = MakeCanvas("C");
    Image* first = MakeImage(c, "First", {0, 0, 10, 10});
    first->color = {1, 0, 0, 1};
    GameObject* group = Child(c, "Group");
    // The group and the nested one below both span the canvas from (0, 0), so the images in them
    // keep plain canvas coordinates.
    Place(group, {0, 0, 1280, 720});
    auto* cg = group->AddComponent<CanvasGroup>();
    cg->alpha = 0.5f;
    Image* inner = MakeImage(group->GetComponent<RectTransform>(), "Inner", {20, 0, 10, 10});
    inner->color = {0, 1, 0, 0.8f};
    GameObject* fresh = Child(group->GetComponent<RectTransform>(), "Fresh");
    Place(fresh, {0, 0, 1280, 720});
    fresh->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
    Image* last = MakeImage(fresh->GetComponent<RectTransform>(), "Last", {40, 0, 10, 10});
    Step();

    DrawList2D dl = Collect();
    // Three quads in depth-first order: vertices 0 to 3 are First, 4 to 7 Inner, 8 to 11 Last. The
    // indices used below depend on this layout.
    ASSERT_EQ(dl.vertices.size(), 12u);
    EXPECT_EQ(dl.vertices[0].color, first->color) << "depth-first hierarchy order";
    // The image's own alpha times the group's: 0.8 * 0.5 = 0.4. Last sits deeper in the same group
    // but under ignoreParentGroups, so it keeps 1.
    EXPECT_NEAR(dl.vertices[4].color.a, 0.4f, 1e-6f) << "group alpha multiplies";
    EXPECT_EQ(dl.vertices[8].color.a, 1.0f) << "ignoreParentGroups starts afresh";
    EXPECT_EQ(dl.vertices[8].position.x, 40.0f);

    // A button's tint follows hover and press.
    auto* button = last->gameObject()->AddComponent<Button>();
    Mouse({45, 5});
    EXPECT_EQ(button->currentState(), Selectable::State::Highlighted);
    // Last has kept its default white, so multiplying by the tint leaves the tint itself in the
    // vertices and the colours can be compared exactly.
    EXPECT_EQ(Collect().vertices[8].color, button->colors.highlightedColor);
    Mouse({45, 5}, 1);
    EXPECT_EQ(Collect().vertices[8].color, button->colors.pressedColor);
    // Released before the button is switched off, so the disabled colour is not checked in the
    // middle of a press.
    Mouse({45, 5}, -1);
    button->SetInteractable(false);
    Step();
    EXPECT_EQ(Collect().vertices[8].color, button->colors.disabledColor);
    button->SetEnabled(false);
    EXPECT_EQ(Collect().vertices[8].color, glm::vec4(1.0f)) << "a disabled selectable leaves its graphic untinted";

    cg->alpha = 0.0f;
    // Inner's quad is gone altogether, not drawn with alpha 0. First is outside the group and Last
    // ignores it, so two quads remain.
    EXPECT_EQ(Collect().vertices.size(), 8u) << "invisible graphics are skipped";
}

TEST_F(UiTest, TextAlignmentPlacesTheBlockInItsRect) {
    Canvas* c = MakeCanvas("C");
    GameObject* go = Child(c, "Label");
    auto* text = go->AddComponent<Text>();
    Place(go, {100, 100, 400, 120});
    text->text = "Hello";
    text->fontSize = 32;
    Step();
    // Stops here if the font did not load, since the glyph checks below would then fail for an
    // unrelated reason.
    ASSERT_FALSE(Font::Get(FontStyle::Normal).failed());
    const UIRect r{100, 100, 400, 120};

    for (int a = 0; a < 9; ++a) {
        text->alignment = static_cast<TextAnchor>(a);
        DrawList2D dl = Collect();
        ASSERT_EQ(dl.vertices.size(), 5u * 4u) << "one quad per glyph";
        ASSERT_NE(dl.commands.front().texture, nullptr);
        Box b = Bounds(dl);
        // The nine anchors run row by row from the top left, so 5, for example, is row 1, column
        // 2: middle right.
        const int row = a / 3, col = a % 3;
        // Gaps between the outermost glyph quads and the sides of the rect. A left, centred or
        // right column shows as a small left gap, equal gaps or a small right gap.
        const float leftGap = b.min.x - r.x, rightGap = r.x + r.width - b.max.x;
        const float topGap = r.y + r.height - b.max.y, bottomGap = b.min.y - r.y;
        SCOPED_TRACE("alignment " + std::to_string(a));
        if (col == 0) EXPECT_LT(leftGap, 5.0f);
        if (col == 1) EXPECT_NEAR(leftGap, rightGap, 3.0f);
        if (col == 2) EXPECT_LT(rightGap, 5.0f);
        // "Hello" has no descenders: the bottom gap holds the descent (~0.24 em).
        if (row == 0) EXPECT_LT(topGap, 0.3f * 32);
        if (row == 1) EXPECT_NEAR(topGap, bottomGap, 0.3f * 32);
        if (row == 2) EXPECT_LT(bottomGap, 0.3f * 32);
        // Whatever the alignment, the glyphs may stick out sideways by at most half a pixel.
        EXPECT_GT(leftGap, -0.5f);
        EXPECT_GT(rightGap, -0.5f);
    }

    // Wrapping: every line stays inside the width and lines stack downwards.
    text->alignment = TextAnchor::UpperLeft;
    text->text = "wash the whole van before the timer ends";
    Place(go, {100, 100, 150, 300});
    Box b = Bounds(Collect());
    // The rect ends at x = 100 + 150 = 250, with half a pixel of slack.
    EXPECT_LE(b.max.x, 250.5f);
    EXPECT_GT(b.max.y - b.min.y, 3 * 32.0f) << "several lines";
    text->wrap = false;
    b = Bounds(Collect());
    EXPECT_GT(b.max.x, 400.0f) << "unwrapped text overflows";
    // Less than one and a half font sizes in height means the text is back on a single line.
    EXPECT_LT(b.max.y - b.min.y, 1.5f * 32.0f);
    // The preferred width is compared with the drawn glyphs, which need not fill their advances at
    // both ends; hence the tolerance of several pixels.
    EXPECT_NEAR(text->PreferredSize().x, b.max.x - b.min.x, 6.0f);
}

struct FrameTime : public Behaviour {
    bool show = true;
    void OnGUI() override {
        // The label exists only for the pass that issues it, so it has to be issued again in each
        // one. Clearing show is enough to remove it.
        if (show) GUI::Label({10, 680, 300, 30}, "16.7 ms", GUIStyle{.fontSize = 20});
    }
};

TEST_F(UiTest, GuiLabelsDrawAboveCanvasesForOneFrame) {
    // A very high sort order, to show that labels lie above canvases whatever the canvas asks for.
    Canvas* c = MakeCanvas("C", 1000);
    MakeImage(c, "Cover", {0, 0, 1280, 720});
    auto* readout = GameObject::Create("Readout")->AddComponent<FrameTime>();
    Step();
    EXPECT_EQ(Collect().commands.size(), 1u) << "the first pass is drawn by the next render";
    Step();

    DrawList2D dl = Collect();
    // A plain image has no texture while glyphs use the font's, so the two cannot share a command,
    // and the order of the commands is the drawing order.
    ASSERT_EQ(dl.commands.size(), 2u);
    EXPECT_EQ(dl.commands[0].texture, nullptr) << "the canvas first";
    EXPECT_NE(dl.commands[1].texture, nullptr) << "then the label's glyphs";
    EXPECT_EQ(dl.commands[1].indexCount, 6u * 6u) << "six visible glyphs in \"16.7 ms\"";
    Box b;
    // The first four vertices belong to the canvas quad, which covers the whole screen and would
    // hide the label's own bounds.
    for (size_t i = 4; i < dl.vertices.size(); ++i) b.Add(dl.vertices[i].position);
    EXPECT_GT(b.min.y, 680.0f - 1);
    EXPECT_LE(b.max.y, 710.5f);

    readout->show = false;
    Step();
    EXPECT_EQ(Collect().commands.size(), 2u) << "this render still shows the last pass";
    Step();
    EXPECT_EQ(Collect().commands.size(), 1u) << "a pass without the label removes it";
}

} // namespace
