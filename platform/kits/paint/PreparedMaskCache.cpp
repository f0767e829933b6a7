// The prepared-mask store: a short list in least-recently-used order, bounded by bytes.
#include "kits/paint/PreparedMaskCache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <list>

namespace rw::paint {

namespace {

// Generated grime is grey (every channel one value), so an entry keeps one byte a
// texel when it can — a quarter of the bytes — and all four otherwise; lossless.
struct Entry {
    // The key is kept in full beside the data, because a hit is decided by comparing every field
    // of it and not by the mesh hash alone.
    PreparedMaskKey key;
    std::vector<uint8_t> grey;     // one value a texel, when every texel is grey
    std::vector<Color32> pixels;   // else the texels as given
    SurfaceMap map;
    // What this entry adds to Shelf::bytes. It is worked out once in Store and kept, so replacing
    // or evicting the entry takes off exactly what was added.
    size_t bytes = 0;

    size_t PixelBytes() const { return grey.size() + pixels.size() * sizeof(Color32); }
    // Fills just one of the two vectors and clears neither, so it expects a fresh Entry. An empty
    // input counts as grey (all_of is true of an empty range) and leaves both vectors empty.
    void Pack(const std::vector<Color32>& in) {
        const bool isGrey = std::all_of(in.begin(), in.end(),
                                        [](Color32 c) { return c.r == c.g && c.g == c.b && c.b == c.a; });
        if (!isGrey) {
            pixels = in;
            return;
        }
        grey.resize(in.size());
        for (size_t i = 0; i < in.size(); ++i) grey[i] = in[i].a;
    }
    void Unpack(std::vector<Color32>& out) const {
        // An empty `grey` means the texels are in `pixels`, or that the mask had none; copying
        // `pixels` is right in both cases.
        if (grey.empty()) {
            out = pixels;
            return;
        }
        out.resize(grey.size());
        for (size_t i = 0; i < grey.size(); ++i) out[i] = Color32{grey[i], grey[i], grey[i], grey[i]};
    }
};

struct Shelf {
    std::list<Entry> entries;  // most recently used first
    size_t bytes = 0;
    size_t capacity = PreparedMaskCache::kDefaultCapacityBytes;
    uint64_t hits = 0, misses = 0;

    // Drops entries from the back, the least recently used end, until the total is within `limit`.
    // The empty check ends the loop when nothing is left to drop.
    void EvictTo(size_t limit) {
        while (bytes > limit && !entries.empty()) {
            bytes -= entries.back().bytes;
            entries.pop_back();
        }
    }
};

// The one store behind all of PreparedMaskCache's static methods, constructed at the first call.
Shelf& TheStore() {
    static Shelf store;
    return store;
}

// 64-bit mixing over whole words (splitmix's finaliser per word).
struct Hasher {
    uint64_t h = 0x243f6a8885a308d3ull;
    void Word(uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h ^= h >> 30;
        h *= 0xbf58476d1ce4e5b9ull;
        h ^= h >> 27;
        h *= 0x94d049bb133111ebull;
        h ^= h >> 31;
    }
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        // The length goes in first, so moving elements from the end of one vector to the start of
        // the next changes the hash even though the joined bytes are the same.
        Word(size);
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t v;
            std::memcpy(&v, p + i, 8);
            Word(v);
        }
        // The last 0 to 7 bytes, padded with zeros. For 20 bytes the loop takes words at 0 and 8
        // and this takes the 4 bytes from 16; for a multiple of 8 a zero word is mixed in.
        uint64_t tail = 0;
        std::memcpy(&tail, p + i, size - i);
        Word(tail);
    }
    // Hashes the elements' raw bytes, so T has to be plain data without padding or pointers, or
    // equal contents could hash differently.
    template <class T> void Vector(const std::vector<T>& v) { Bytes(v.data(), v.size() * sizeof(T)); }
};

// Floats compared by their bits: a NaN setting matches itself (so it does not pile up
// entries that never hit) and -0 and 0 are kept apart (a miss, never a wrong hit).
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Each setting that affects the generated mask has to be compared here: two keys differing only in
// one left out would share an entry.
bool SameSettings(const GrimeSettings& a, const GrimeSettings& b) {
    return a.seed == b.seed && Same(a.coverage, b.coverage) && Same(a.featureSize, b.featureSize) &&
           Same(a.bottomBias, b.bottomBias) && Same(a.streaks, b.streaks) && a.splashes == b.splashes &&
           Same(a.topDust, b.topDust) && Same(a.minDirt, b.minDirt) && a.cleanUndersides == b.cleanUndersides;
}

} // namespace

bool PreparedMaskKey::operator==(const PreparedMaskKey& o) const {
    return meshHash == o.meshHash && vertices == o.vertices && triangles == o.triangles && width == o.width &&
           height == o.height && dilation == o.dilation && SameSettings(grime, o.grime);
}

PreparedMaskKey PreparedMaskCache::KeyFor(const Mesh& mesh, int width, int height, int dilation,
                                          const GrimeSettings& grime) {
    // Reads the mesh's arrays in full, so the cost grows with the mesh. The order of the calls is
    // part of the hash.
    Hasher h;
    h.Vector(mesh.vertices());
    h.Vector(mesh.normals());
    h.Vector(mesh.uv());
    h.Vector(mesh.triangles());
    PreparedMaskKey key;
    key.meshHash = h.h;
    key.vertices = mesh.vertices().size();
    key.triangles = mesh.triangles().size();
    key.width = width;
    key.height = height;
    key.dilation = dilation;
    key.grime = grime;
    return key;
}

bool PreparedMaskCache::Find(const PreparedMaskKey& key, std::vector<Color32>& pixels, SurfaceMap* map) {
    Shelf& s = TheStore();
    for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
        if (!(it->key == key)) continue;
        // Moves the node to the front without copying the entry. `it` stays valid and still points
        // at it, so the lines below may go on using it.
        s.entries.splice(s.entries.begin(), s.entries, it);
        it->Unpack(pixels);
        if (map) *map = it->map;
        ++s.hits;
        return true;
    }
    ++s.misses;
    return false;
}

void PreparedMaskCache::Store(const PreparedMaskKey& key, const std::vector<Color32>& pixels, const SurfaceMap& map) {
    Shelf& s = TheStore();
    // The old entry goes first, so its bytes are not counted against the new one. It is gone even
    // if the new one then proves too large to keep.
    for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
        if (!(it->key == key)) continue;
        s.bytes -= it->bytes;
        s.entries.erase(it);
        break;
    }
    Entry entry{key, {}, {}, {}, 0};
    entry.Pack(pixels);
    const size_t size = sizeof(Entry) + entry.PixelBytes() + map.MemoryBytes();
    if (size > s.capacity) return;
    // The check above keeps this subtraction from wrapping below zero. Evicting to capacity less
    // size means the total is within the capacity again once the entry is added.
    s.EvictTo(s.capacity - size);
    // The map is copied only now, so an entry refused for its size never costs that copy.
    entry.map = map;
    entry.bytes = size;
    s.entries.push_front(std::move(entry));
    s.bytes += size;
}

// Empties the store but keeps the capacity and the hit and miss counts.
void PreparedMaskCache::Clear() {
    Shelf& s = TheStore();
    s.entries.clear();
    s.bytes = 0;
}

void PreparedMaskCache::SetCapacityBytes(size_t bytes) {
    Shelf& s = TheStore();
    s.capacity = bytes;
    s.EvictTo(bytes);
}

size_t PreparedMaskCache::capacityBytes() { return TheStore().capacity; }
size_t PreparedMaskCache::bytes() { return TheStore().bytes; }
size_t PreparedMaskCache::entries() { return TheStore().entries.size(); }
uint64_t PreparedMaskCache::hits() { return TheStore().hits; }
uint64_t PreparedMaskCache::misses() { return TheStore().misses; }

} // namespace rw::paint
