// Fixture for render tests: one offscreen SDL window and GL renderer per test suite
// (software GL, no display needed), a fresh headless runtime per test whose render
// callback draws with it, and helpers to build small scenes and read the frame.
#pragma once

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ProceduralMesh.h"
#include "engine/QualitySettings.h"
#include "engine/RenderSettings.h"
#include "engine/Renderer.h"
#include "sdl/GlRenderer.h"
#include "sdl/SdlWindow.h"
#include "support/Headless.h"

namespace rwtest {

inline float Luma(const glm::vec4& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

class GlTest : public HeadlessTest {
protected:
    static constexpr int kW = 320, kH = 180;

    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window = rw::sdl::SdlWindow::Create({.title = "tests", .width = kW, .height = kH, .hidden = true});
        if (window) renderer = rw::sdl::GlRenderer::Create();
    }
    static void TearDownTestSuite() {
        renderer.reset();
        window.reset();
    }

    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_TRUE(window && renderer) << "no offscreen GL context (needs libegl-mesa0, libgl1-mesa-dri)";
        rw::Screen::SetResolution(kW, kH, false);
        rw::QualitySettings::SetQualityLevel(1);
        rw::RenderSettings::SetAmbientLight({0.2f, 0.2f, 0.2f, 1.0f});
        runtime->SetRenderCallback([] { renderer->RenderFrame(); });
    }
    void TearDown() override {
        if (runtime) runtime->SetRenderCallback(nullptr);
        HeadlessTest::TearDown();
        EXPECT_EQ(log.Count(rw::LogLevel::Error), 0u) << "errors were logged";
    }

    // Steps one frame (which renders) and returns the capture.
    rw::FrameCapture Render() {
        Step();
        rw::FrameCapture shot;
        EXPECT_TRUE(renderer->CaptureFrame(shot));
        return shot;
    }

    rw::Camera* MakeCamera(glm::vec3 pos, glm::vec3 euler, glm::vec4 background = {0, 0, 0, 1}) {
        rw::GameObject* go = rw::GameObject::Create("Camera");
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        auto* cam = go->AddComponent<rw::Camera>();
        cam->backgroundColor = background;
        return cam;
    }
    // A camera 5 m above the origin looking straight down: screen right is +X, up is +Z.
    rw::Camera* TopDownCamera() { return MakeCamera({0, 5, 0}, {90, 0, 0}); }

    rw::MeshRenderer* MakeRenderer(std::shared_ptr<rw::Mesh> mesh, std::shared_ptr<rw::Material> material,
                                   glm::vec3 pos = {0, 0, 0}, glm::vec3 euler = {0, 0, 0}) {
        rw::GameObject* go = rw::GameObject::Create("Thing");
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        auto* r = go->AddComponent<rw::MeshRenderer>();
        r->mesh = std::move(mesh);
        r->SetSharedMaterial(std::move(material));
        return r;
    }
    rw::Light* MakeLight(rw::LightType type, glm::vec3 pos, glm::vec3 euler, float intensity) {
        rw::GameObject* go = rw::GameObject::Create("Light");
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        auto* l = go->AddComponent<rw::Light>();
        l->type = type;
        l->intensity = intensity;
        return l;
    }
    static std::shared_ptr<rw::Material> Flat(glm::vec4 color) {
        auto m = std::make_shared<rw::Material>("Flat");
        m->SetColor(color);
        m->SetFloat("_Glossiness", 0.0f);  // no highlight: diffuse only
        return m;
    }

    static inline std::unique_ptr<rw::sdl::SdlWindow> window;
    static inline std::unique_ptr<rw::sdl::GlRenderer> renderer;
};

} // namespace rwtest
