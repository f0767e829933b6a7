// Procedural meshes: valid indices, clockwise winding that agrees with outward unit
// normals, UVs in range and laid out as documented, sizes and areas, and the UV
// packing that makes dirt masks unique.
#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/Mathf.h"
#include "engine/ProceduralMesh.h"

namespace {

using namespace rw::ProceduralMesh;

// Tests the mesh builders in two ways: a parameterised suite puts each Shape row through the same
// geometric checks, and separate tests rebuild chosen meshes to check UV placement, packing,
// combining and minimum counts. A row pairs a factory with the size and area its mesh must have,
// so a further shape gets the generic checks by adding one row. Throughout, the cross product of
// the edges leaving a triangle's first vertex is taken as its outward direction, so winding and
// normals are judged by one convention.
struct Shape {
    std::string name;
    std::function<std::shared_ptr<rw::Mesh>()> make;
    glm::vec3 size;
    float area;          // expected surface area
    float areaTolerance; // relative
    bool convex;         // normals point away from the centre
};

// `t` is the position of the triangle's first entry in the index list, not the triangle's number,
// so callers step it by 3. The area is half the length of the cross product of two edges.
float TriangleArea(const rw::Mesh& m, size_t t) {
    const auto& v = m.vertices();
    const auto& i = m.triangles();
    return 0.5f * glm::length(glm::cross(v[i[t + 1]] - v[i[t]], v[i[t + 2]] - v[i[t]]));
}

class ShapeTest : public ::testing::TestWithParam<Shape> {};

TEST_P(ShapeTest, IsWellFormedWoundClockwiseWithOutwardNormals) {
    const Shape& s = GetParam();
    auto mesh = s.make();
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& uv = mesh->uv();
    const auto& idx = mesh->triangles();
    ASSERT_GT(mesh->triangleCount(), 0);
    // These size checks must stop the test, because the loops below index normals and UVs by
    // vertex number and would read past a shorter array.
    ASSERT_EQ(n.size(), v.size());
    ASSERT_EQ(uv.size(), v.size());
    ASSERT_EQ(idx.size() % 3, 0u);
    EXPECT_TRUE(mesh->Validate());

    float area = 0.0f;
    for (size_t t = 0; t < idx.size(); t += 3) {
        // Has to come before the vertex reads below, which use the same three indices.
        for (int k = 0; k < 3; ++k) ASSERT_LT(idx[t + k], v.size());
        glm::vec3 a = v[idx[t]], b = v[idx[t + 1]], c = v[idx[t + 2]];
        glm::vec3 face = glm::cross(b - a, c - a);
        // Checked before normalising, since a zero-length cross product has no direction and would
        // turn the later dot products into NaN.
        ASSERT_GT(glm::length(face), 1e-8f) << s.name << ": degenerate triangle " << t / 3;
        face = glm::normalize(face);
        // The 0.2 limit, about 78 degrees, leaves room for vertex normals smoothed over a curved
        // surface, which differ from the flat face's direction. A reversed triangle gives a
        // negative dot product and still fails.
        for (int k = 0; k < 3; ++k)
            EXPECT_GT(glm::dot(face, n[idx[t + k]]), 0.2f) << s.name << ": triangle " << t / 3
                                                            << " is not wound clockwise seen along its normals";
        // With the mesh centred on the origin, a face's centroid is also the vector from the
        // centre to it, so an outward face of a convex solid gives a positive dot product. A plane
        // through the origin would give 0, hence its `false` flag.
        if (s.convex) EXPECT_GT(glm::dot(face, (a + b + c) / 3.0f), 0.0f) << s.name << ": face points inwards";
        area += TriangleArea(*mesh, t);
    }
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(glm::length(n[i]), 1.0f, 1e-4f);
        EXPECT_GE(uv[i].x, 0.0f);
        EXPECT_LE(uv[i].x, 1.0f);
        EXPECT_GE(uv[i].y, 0.0f);
        EXPECT_LE(uv[i].y, 1.0f);
    }
    // The tolerance is a fraction of the expected area: 0.01 on an area of 12 would allow 0.12
    // either way.
    EXPECT_NEAR(area, s.area, s.area * s.areaTolerance) << s.name;
    glm::vec3 size = mesh->bounds().size();
    EXPECT_NEAR(size.x, s.size.x, 1e-4f);
    EXPECT_NEAR(size.y, s.size.y, 1e-4f);
    EXPECT_NEAR(size.z, s.size.z, 1e-4f);
    glm::vec3 c = mesh->bounds().center;
    EXPECT_NEAR(glm::length(c), 0.0f, 1e-4f) << s.name << " is not centred";
}

const float kPi = rw::Mathf::PI;

// Expected areas come from the ideal shape: the 2 x 1 x 3 box has face pairs of 2, 3 and 6, so 22
// in all, and the plane counts one side only. The 16-sided cylinder needs 3 % because its caps
// lose about 2.6 % and its side about 0.6 %, roughly 1.6 % together.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        Shape{"Box", [] { return Box({2, 1, 3}); }, {2, 1, 3}, 2 * (2 + 3 + 6), 1e-5f, true},
        Shape{"BoxAtlas", [] { return Box({1, 1, 1}, UvLayout::Atlas); }, {1, 1, 1}, 6, 1e-5f, true},
        Shape{"Plane", [] { return Plane(4, 2, 3); }, {4, 0, 2}, 8, 1e-5f, false},
        // A 32-gon's area and perimeter fall short of the circle's by well under 1 %.
        Shape{"Cylinder", [] { return Cylinder(0.5f, 2, 32); }, {1, 2, 1}, 2 * kPi * 0.25f + 2 * kPi * 0.5f * 2, 0.01f, true},
        Shape{"CylinderAtlas", [] { return Cylinder(1, 1, 16, UvLayout::Atlas); }, {2, 1, 2}, 2 * kPi + 2 * kPi, 0.03f, true},
        Shape{"Sphere", [] { return Sphere(1, 48, 32); }, {2, 2, 2}, 4 * kPi, 0.01f, true},
        Shape{"Combined", [] {
                  // The cubes span -1.5 to -0.5 and 0.5 to 1.5 in x, so the width is 3 and all
                  // twelve unit faces count. The two faces beside the gap point towards the
                  // origin, which is why the convex check is off.
                  return Combine({{Box({1, 1, 1}), glm::translate(glm::mat4(1), glm::vec3(-1, 0, 0))},
                                  {Box({1, 1, 1}), glm::translate(glm::mat4(1), glm::vec3(1, 0, 0))}},
                                 true);
              }, {3, 1, 1}, 12, 1e-5f, false}),
    [](const auto& info) { return info.param.name; });

TEST(ProceduralMesh, FaceUvsRunRightAndUpSeenFromOutside) {
    // Viewed from -Z (a camera looking along +Z), the -Z face's u grows with +X and v with +Y.
    auto box = Box({1, 1, 1});
    const auto& v = box->vertices();
    const auto& n = box->normals();
    const auto& uv = box->uv();
    for (size_t i = 0; i < v.size(); ++i) {
        if (n[i] == glm::vec3(0, 0, -1)) {
            // The unit cube runs from -0.5 to 0.5, so adding a half turns a position into its UV:
            // x = -0.5 gives u = 0 and x = 0.5 gives u = 1.
            EXPECT_FLOAT_EQ(uv[i].x, v[i].x + 0.5f);
            EXPECT_FLOAT_EQ(uv[i].y, v[i].y + 0.5f);
        }
        if (n[i] == glm::vec3(0, 1, 0)) {  // the top: u along +X, v along +Z
            EXPECT_FLOAT_EQ(uv[i].x, v[i].x + 0.5f);
            EXPECT_FLOAT_EQ(uv[i].y, v[i].z + 0.5f);
        }
    }
    auto plane = Plane(2, 2, 1);
    for (size_t i = 0; i < plane->vertices().size(); ++i) {
        // A plane 2 wide runs from -1 to 1, so it is halved before the shift; z plays the part of
        // v.
        EXPECT_FLOAT_EQ(plane->uv()[i].x, plane->vertices()[i].x / 2 + 0.5f);
        EXPECT_FLOAT_EQ(plane->uv()[i].y, plane->vertices()[i].z / 2 + 0.5f);
    }
}

// UV rectangle of each group of vertices that shares a normal direction (a box face).
struct UvRect {
    // Starts inside out, beyond the 0 to 1 UV range on both sides, so the first point added
    // replaces both corners.
    glm::vec2 mn{2.0f}, mx{-1.0f};
    void Add(glm::vec2 p) { mn = glm::min(mn, p), mx = glm::max(mx, p); }
    // Strict comparisons let neighbouring cells share an edge: 0 to 0.5 and 0.5 to 1 do not
    // overlap.
    bool Overlaps(const UvRect& o) const {
        return mn.x < o.mx.x && o.mn.x < mx.x && mn.y < o.mx.y && o.mn.y < mx.y;
    }
};

TEST(ProceduralMesh, AtlasLayoutsGiveEveryFaceAndPartItsOwnUvCell) {
    auto box = Box({1, 2, 3}, UvLayout::Atlas);
    std::vector<UvRect> faces(6);
    // Relies on the box storing its vertices face by face, four at a time, 24 in total; another
    // layout would mix faces or index past the six rectangles.
    for (size_t i = 0; i < box->vertices().size(); ++i) faces[i / 4].Add(box->uv()[i]);
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b) EXPECT_FALSE(faces[a].Overlaps(faces[b])) << a << " and " << b;

    // Cylinder: side, top cap, bottom cap apart.
    auto cyl = Cylinder(0.5f, 1, 12, UvLayout::Atlas);
    UvRect side, top, bottom;
    for (size_t i = 0; i < cyl->vertices().size(); ++i) {
        glm::vec3 nn = cyl->normals()[i];
        (nn.y > 0.5f ? top : nn.y < -0.5f ? bottom : side).Add(cyl->uv()[i]);
    }
    EXPECT_FALSE(side.Overlaps(top));
    EXPECT_FALSE(side.Overlaps(bottom));
    EXPECT_FALSE(top.Overlaps(bottom));

    // Packing three parts: each stays inside its own cell, and cells do not overlap.
    auto part = Plane(1, 1, 1);
    auto combined = Combine({{part}, {part}, {part}}, true);
    for (int p = 0; p < 3; ++p) {
        auto [mn, mx] = PackedCell(p, 3);
        for (int i = 0; i < 4; ++i) {
            // A plane with one subdivision has four vertices, and parts are expected in the order
            // given, so part 2 owns vertices 8 to 11.
            glm::vec2 t = combined->uv()[static_cast<size_t>(p * 4 + i)];
            EXPECT_GE(t.x, mn.x - 1e-6f);
            EXPECT_LE(t.x, mx.x + 1e-6f);
            EXPECT_GE(t.y, mn.y - 1e-6f);
            EXPECT_LE(t.y, mx.y + 1e-6f);
        }
        for (int q = p + 1; q < 3; ++q) {
            auto [qmn, qmx] = PackedCell(q, 3);
            UvRect a{mn, mx}, b{qmn, qmx};
            EXPECT_FALSE(a.Overlaps(b));
        }
    }
}

TEST(ProceduralMesh, CombineTransformsNormalsAndKeepsMirroredPartsFrontFacing) {
    auto box = Box({1, 1, 1});
    // A negative scale on one axis mirrors the box and reverses its winding, so the index order
    // has to be flipped back for the faces to stay outward.
    glm::mat4 mirror = glm::scale(glm::mat4(1), glm::vec3(-2, 1, 1));
    glm::mat4 turned = glm::rotate(glm::mat4(1), 0.7f, glm::vec3(0, 1, 0));
    auto m = Combine({{box, mirror}, {box, turned}});
    ASSERT_EQ(m->triangleCount(), 2 * box->triangleCount());
    const auto& v = m->vertices();
    const auto& idx = m->triangles();
    for (size_t t = 0; t < idx.size(); t += 3) {
        glm::vec3 face = glm::normalize(glm::cross(v[idx[t + 1]] - v[idx[t]], v[idx[t + 2]] - v[idx[t]]));
        // Box faces are flat, so the normal must match the face almost exactly, unlike the loose
        // limit used for curved shapes.
        EXPECT_GT(glm::dot(face, m->normals()[idx[t]]), 0.99f);
        EXPECT_GT(glm::dot(face, (v[idx[t]] + v[idx[t + 1]] + v[idx[t + 2]]) / 3.0f), 0.0f);  // still outward
    }
    // The mirrored box sets the width, from -1 to 1. The turned one reaches only about 0.7 either
    // side.
    EXPECT_NEAR(m->bounds().size().x, 2.0f, 1e-3f);
}

TEST(ProceduralMesh, CombineKeepsSecondUvsAndColoursWhenAPartHasThem) {
    auto plain = Box({1, 1, 1});
    auto tinted = Box({1, 1, 1});
    std::vector<glm::vec2> metres(tinted->vertices().size(), glm::vec2(3.0f, 4.0f));
    tinted->SetUV2(metres);
    tinted->SetColors(std::vector<glm::vec4>(tinted->vertices().size(), glm::vec4(0.5f, 0.5f, 0.5f, 0.25f)));
    auto m = Combine({{plain}, {tinted}}, true);
    // Index of the second part's first vertex, as the tinted box follows the plain one.
    const size_t n = plain->vertices().size();
    ASSERT_EQ(m->uv2().size(), m->vertices().size());
    ASSERT_EQ(m->colors().size(), m->vertices().size());
    // The plain part has neither array, so its share is filled in, with its own UVs and with
    // white, to keep both arrays as long as the vertex list.
    EXPECT_EQ(m->uv2()[0], plain->uv()[0]);  // the part's own (unpacked) UVs
    EXPECT_EQ(m->colors()[0], glm::vec4(1.0f));
    EXPECT_EQ(m->uv2()[n], glm::vec2(3.0f, 4.0f));
    EXPECT_EQ(m->colors()[n].a, 0.25f);
    // Parts with neither: nothing added.
    auto bare = Combine({{plain}, {plain}});
    EXPECT_TRUE(bare->uv2().empty());
    EXPECT_TRUE(bare->colors().empty());
}

TEST(ProceduralMesh, CountsBelowTheMinimumAreRaised) {
    // Comparing with a mesh built at the minimum shows the raise: 3 sides for a cylinder, 3 by 2
    // for a sphere, and a single quad of two triangles for a plane.
    EXPECT_EQ(Cylinder(1, 1, 1)->vertices().size(), Cylinder(1, 1, 3)->vertices().size());
    EXPECT_EQ(Sphere(1, 0, 0)->triangleCount(), Sphere(1, 3, 2)->triangleCount());
    EXPECT_EQ(Plane(1, 1, -4)->triangleCount(), 2);
}

} // namespace
