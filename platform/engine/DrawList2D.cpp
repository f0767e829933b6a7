// 2D draw lists and the registry of their producers.
#include "engine/DrawList2D.h"

#include <algorithm>
#include <memory>

namespace rw {

void DrawList2D::SetState(const Texture2D* texture, std::optional<PixelRect> clip) {
    if (!commands.empty()) {
        const DrawCommand2D& last = commands.back();
        bool sameClip = last.clip.has_value() == clip.has_value() &&
                        (!clip || (last.clip->x == clip->x && last.clip->y == clip->y &&
                                   last.clip->width == clip->width && last.clip->height == clip->height));
        if (last.texture == texture && sameClip) return;
        if (last.indexCount == 0) {
            commands.back().texture = texture;
            commands.back().clip = clip;
            return;
        }
    }
    commands.push_back({texture, static_cast<uint32_t>(indices.size()), 0, clip});
}

void DrawList2D::AddQuad(glm::vec2 mn, glm::vec2 mx, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
                         const Texture2D* texture) {
    std::optional<PixelRect> clip = commands.empty() ? std::nullopt : commands.back().clip;
    SetState(texture, clip);
    const Vertex2D v[4] = {{{mn.x, mn.y}, {uvMin.x, uvMin.y}, color},
                           {{mx.x, mn.y}, {uvMax.x, uvMin.y}, color},
                           {{mx.x, mx.y}, {uvMax.x, uvMax.y}, color},
                           {{mn.x, mx.y}, {uvMin.x, uvMax.y}, color}};
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    AddTriangles(v, 4, idx, 6);
}

void DrawList2D::AddTriangles(const Vertex2D* verts, uint32_t vertexCount, const uint32_t* idx, uint32_t indexCount) {
    if (commands.empty()) SetState(nullptr);
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), verts, verts + vertexCount);
    for (uint32_t i = 0; i < indexCount; ++i) indices.push_back(base + idx[i]);
    commands.back().indexCount += indexCount;
}

namespace Overlay2D {
namespace {
struct Entry {
    int id;
    int order;
    Producer producer;
    bool removed = false;
};
// Entries stay put while they run (a producer may add or remove producers).
std::vector<std::unique_ptr<Entry>>& Entries() {
    static std::vector<std::unique_ptr<Entry>> entries;
    return entries;
}
int g_nextId = 1;
int g_collecting = 0;

void Sweep() {
    auto& e = Entries();
    e.erase(std::remove_if(e.begin(), e.end(), [](const auto& x) { return x->removed; }), e.end());
}
} // namespace

int AddProducer(int sortOrder, Producer producer) {
    auto& e = Entries();
    int id = g_nextId++;
    auto at = std::upper_bound(e.begin(), e.end(), sortOrder,
                               [](int o, const std::unique_ptr<Entry>& x) { return o < x->order; });
    e.insert(at, std::make_unique<Entry>(Entry{id, sortOrder, std::move(producer)}));
    return id;
}

void RemoveProducer(int id) {
    for (auto& x : Entries())
        if (x->id == id) x->removed = true;
    if (g_collecting == 0) Sweep();
}

void Collect(DrawList2D& out, int width, int height) {
    out.Clear();
    out.width = width;
    out.height = height;
    if (g_collecting > 0) return;  // a producer asking for a collect would recurse
    ++g_collecting;
    static std::vector<Entry*> snapshot;  // reused: no allocation per frame
    snapshot.clear();
    for (auto& x : Entries()) snapshot.push_back(x.get());
    for (Entry* x : snapshot)
        if (!x->removed) x->producer(out);
    --g_collecting;
    if (g_collecting == 0) Sweep();
}
} // namespace Overlay2D

} // namespace rw
