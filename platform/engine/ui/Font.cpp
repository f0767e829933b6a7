// Glyph atlases from DejaVu through stb_truetype, and text layout.
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <stb/stb_truetype.h>

#include "engine/Log.h"
#include "engine/UntrustedInput.h"

namespace rw {

namespace {
constexpr int kPadding = 1;  // empty texels between glyphs so filtering never bleeds
const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// Smallest power of two not below v: 160 gives 256, and anything up to 1 gives 1. The atlas asks
// for eight times the pixel size, so 20 px text gets 256-texel pages and 40 px text (320) gets
// 512.
int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}
} // namespace

// =============================================================================
// FontAtlas
// =============================================================================

FontAtlas::FontAtlas(const stbtt_fontinfo* info, int pixelSize)
    : m_info(info), m_pixelSize(pixelSize), m_scale(stbtt_ScaleForMappingEmToPixels(info, static_cast<float>(pixelSize))),
      m_pageSize(std::clamp(NextPow2(pixelSize * 8), 256, 2048)) {
    // stb reports these in font units, and m_scale turns them into pixels. With 2048 units per em
    // at 16 px the scale is 1/128, so an ascent of 1900 becomes about 14.8. Descent is normally
    // negative, which is why heights are computed as ascent minus descent.
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    m_ascent = ascent * m_scale;
    m_descent = descent * m_scale;
    m_lineGap = gap * m_scale;
    m_glyphs.reserve(128);
}

// Rasterises a glyph on first use and caches it by codepoint. Codepoints the font lacks are cached
// too, each under its own key, so they are not looked up in the font again.
const Glyph& FontAtlas::GetGlyph(char32_t codepoint) {
    auto it = m_glyphs.find(codepoint);
    if (it != m_glyphs.end()) return it->second;

    Glyph g;
    g.index = stbtt_FindGlyphIndex(m_info, static_cast<int>(codepoint));  // 0: the missing-glyph box
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(m_info, g.index, &advance, &lsb);
    g.advance = advance * m_scale;
    // A glyph reaching 9 px above and 3 px below the baseline has y0 = -9 and y1 = 3. That becomes
    // offset.y = -3 and size.y = 12, covering -3 to 9 in y-up terms.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(m_info, g.index, m_scale, m_scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0 && codepoint != U' ') {
        m_scratch.assign(static_cast<size_t>(w) * h, 0);
        stbtt_MakeGlyphBitmap(m_info, m_scratch.data(), w, h, w, m_scale, m_scale, g.index);
        // stb's box is y-down from the baseline; ours is y-up.
        g.offset = {static_cast<float>(x0), static_cast<float>(-y1)};
        g.size = {static_cast<float>(w), static_cast<float>(h)};
        Place(g, m_scratch.data(), w, h);
    }
    return m_glyphs.emplace(codepoint, g).first->second;
}

// Packs glyphs left to right on shelves stacked upwards, and only ever into the last page. A shelf
// is as tall as its tallest glyph plus padding. The shelf test must come before the page test,
// because starting a shelf moves m_shelfY. On a 256-texel page with m_shelfX at 250, a glyph 10
// wide needs 261 and starts a new shelf.
void FontAtlas::Place(Glyph& g, const unsigned char* bitmap, int w, int h) {
    const int S = m_pageSize;
    if (w + 2 * kPadding > S || h + 2 * kPadding > S) return;  // cannot happen below the size cap; draw nothing
    if (m_pages.empty() || m_shelfX + w + kPadding > S) {  // next shelf
        m_shelfY += m_shelfH;
        m_shelfX = kPadding;
        m_shelfH = 0;
    }
    if (m_pages.empty() || m_shelfY + h + kPadding > S) {  // next page
        auto page = std::make_shared<Texture2D>("FontAtlas" + std::to_string(m_pixelSize) + "_" + std::to_string(m_pages.size()),
                                                S, S, Color32{255, 255, 255, 0});
        // Smaller mip levels would average texels across the one-texel gaps and mix neighbouring
        // glyphs.
        page->mipmaps = false;
        m_pages.push_back(std::move(page));
        m_shelfX = kPadding;
        m_shelfY = kPadding;
        m_shelfH = 0;
    }
    Texture2D& tex = *m_pages.back();
    const int px = m_shelfX, py = m_shelfY;
    // Every texel is white and only alpha carries the glyph's coverage, so filtering at an edge
    // blends opacity without darkening the colour.
    std::vector<Color32>& pixels = tex.MutablePixels();
    for (int row = 0; row < h; ++row) {
        // Bitmap row 0 is the glyph's top; texture row 0 is the bottom.
        Color32* dst = &pixels[static_cast<size_t>(py + h - 1 - row) * S + px];
        const unsigned char* src = bitmap + static_cast<size_t>(row) * w;
        for (int col = 0; col < w; ++col) dst[col] = Color32{255, 255, 255, src[col]};
    }
    tex.MarkDirty({px, py, w, h});
    tex.Apply();
    g.page = static_cast<int>(m_pages.size()) - 1;
    // Texture rows run upwards, so uvMin is the glyph's bottom-left corner and pairs with the
    // lower corner of the quad that Layout builds.
    g.uvMin = {static_cast<float>(px) / S, static_cast<float>(py) / S};
    g.uvMax = {static_cast<float>(px + w) / S, static_cast<float>(py + h) / S};
    m_shelfX += w + kPadding;
    m_shelfH = std::max(m_shelfH, h + kPadding);
}

// Takes glyph indices, not codepoints, and returns pixels.
float FontAtlas::Kerning(int a, int b) const { return stbtt_GetGlyphKernAdvance(m_info, a, b) * m_scale; }

const Texture2D* FontAtlas::Page(int page) const {
    return page >= 0 && page < pageCount() ? m_pages[static_cast<size_t>(page)].get() : nullptr;
}

// =============================================================================
// Font
// =============================================================================

Font::Font(std::filesystem::path file) : m_file(std::move(file)), m_info(std::make_unique<stbtt_fontinfo>()) {
    // Never blocks on a pipe or device in the font's place; no font file comes near the cap.
    constexpr std::size_t kMaxFontBytes = 64u << 20;
    untrusted::FileRead read = untrusted::ReadRegularFile(m_file, kMaxFontBytes);
    if (read.status == untrusted::FileStatus::Ok) m_data.assign(read.text.begin(), read.text.end());
    // The font info keeps pointing into m_data, so the bytes must stay unchanged and in place for
    // as long as the font is used. An empty buffer gives -1, which keeps stbtt_InitFont from
    // running on no data.
    int offset = m_data.empty() ? -1 : stbtt_GetFontOffsetForIndex(m_data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(m_info.get(), m_data.data(), offset)) {
        // From here on Atlas returns null, which makes Layout return 0 lines and Measure return
        // zero.
        m_failed = true;
        const std::string what = read.status == untrusted::FileStatus::Ok ? "not a font it can read"
                                 : read.status == untrusted::FileStatus::NotRegular ? read.what + ", not a file"
                                                                                    : read.what;
        Log::Error("Font: cannot read " + untrusted::PathForLog(m_file) + " (" + what +
                   "); install fonts-dejavu-core (scripts/setup does). Text in this font draws nothing.");
    }
}

Font::~Font() = default;

Font& Font::Get(FontStyle style) {
    // Both fonts are loaded on the first call, whichever style it asks for.
    static Font regular(std::filesystem::path(kFontDir) / "DejaVuSans.ttf");
    static Font bold(std::filesystem::path(kFontDir) / "DejaVuSans-Bold.ttf");
    return style == FontStyle::Bold ? bold : regular;
}

FontAtlas* Font::Atlas(int pixelSize) {
    if (m_failed) return nullptr;
    // Clamped before the lookup, so all sizes beyond a limit share one atlas. Each atlas keeps a
    // pointer to this font's m_info and must not outlive the font.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    auto& slot = m_atlases[pixelSize];
    if (!slot) slot.reset(new FontAtlas(m_info.get(), pixelSize));
    return slot.get();
}

// =============================================================================
// Layout
// =============================================================================

namespace TextLayout {

// A bad byte becomes U+FFFD and decoding resumes at the very next byte, so one error cannot
// swallow valid text after it. E2 82 AC decodes to U+20AC, while E2 82 at the end of the string
// gives two replacement characters.
void DecodeUtf8(std::string_view s, std::vector<char32_t>& out) {
    out.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
}

namespace {

struct Line {
    size_t begin, end;  // [begin, end) into the codepoints, trailing spaces excluded
    float width;
};

// Reused between calls: laying out text allocates nothing once warmed up.
std::vector<char32_t> g_cps;
// Layout and Measure both overwrite these buffers, so their calls must not overlap, on other
// threads included.
std::vector<Line> g_lines;

// Width of one codepoint including kerning against the previous glyph, which it then replaces. A
// prevGlyph of -1 marks the start of a line and skips kerning.
float Advance(FontAtlas& atlas, char32_t cp, int& prevGlyph) {
    const Glyph& g = atlas.GetGlyph(cp);
    float a = g.advance + (prevGlyph >= 0 ? atlas.Kerning(prevGlyph, g.index) : 0.0f);
    prevGlyph = g.index;
    return a;
}

// Trailing spaces are left out, so centred and right-aligned lines are placed by their last
// visible glyph.
float Width(FontAtlas& atlas, size_t begin, size_t end) {
    while (end > begin && g_cps[end - 1] == U' ') --end;
    float w = 0.0f;
    int prev = -1;
    for (size_t i = begin; i < end; ++i) w += Advance(atlas, g_cps[i], prev);
    return w;
}

// Splits at newlines first, then fills each piece greedily. With glyphs 10 wide and a maximum of
// 35, "ab cd" breaks at c (40), goes back to the space and gives "ab" and "cd". "abcdef" has no
// space and is cut after "abc".
void BreakLines(FontAtlas& atlas, bool wrap, float maxWidth) {
    g_lines.clear();
    const size_t n = g_cps.size();
    size_t lineStart = 0;
    while (true) {
        size_t hardEnd = lineStart;
        while (hardEnd < n && g_cps[hardEnd] != U'\n') ++hardEnd;
        size_t s = lineStart;
        // The body runs at least once, so an empty piece still yields a line: "a\n\nb" has three
        // lines and "a\n" has two.
        do {
            size_t e = s;
            float w = 0.0f;
            size_t lastSpace = SIZE_MAX;
            int prev = -1;
            // The first codepoint of a line is accepted whatever its width, so each pass moves
            // forward even when maxWidth is zero.
            while (e < hardEnd) {
                int probe = prev;
                float adv = Advance(atlas, g_cps[e], probe);
                // A space may hang past the edge; anything else past it wraps.
                if (wrap && e > s && g_cps[e] != U' ' && w + adv > maxWidth) break;
                if (g_cps[e] == U' ') lastSpace = e;
                w += adv;
                prev = probe;
                ++e;
            }
            size_t next = e;
            if (e < hardEnd) {
                // A space at the very start of the line does not count as a break point, since
                // breaking there would produce an empty line.
                if (lastSpace != SIZE_MAX && lastSpace > s) e = lastSpace;
                next = e;
                while (next < hardEnd && g_cps[next] == U' ') ++next;  // spaces at a wrap go
            }
            // Measured afresh because `e` may have moved back to a space. A range ending at a
            // newline or at the end of the text can still hold trailing spaces, which Width leaves
            // out.
            g_lines.push_back({s, e, Width(atlas, s, e)});
            s = next;
        } while (s < hardEnd);
        if (hardEnd >= n) break;
        lineStart = hardEnd + 1;
    }
}

} // namespace

// Appends to `out` without clearing it, and returns the line count, or 0 for empty text or an
// unusable font. Nothing is clipped to the rectangle.
int Layout(std::string_view utf8, const UIRect& rect, const TextSettings& ts, std::vector<GlyphQuad>& out) {
    FontAtlas* atlas = Font::Get(ts.style).Atlas(ts.pixelSize);
    if (!atlas || utf8.empty()) return 0;
    DecodeUtf8(utf8, g_cps);
    BreakLines(*atlas, ts.wrap, rect.width);

    const int lines = static_cast<int>(g_lines.size());
    const float lineHeight = atlas->lineHeight() * ts.lineSpacing;
    // One line takes ascent minus descent, and each further line adds a line height. With ascent
    // 15, descent -4 and line height 19, three lines take 19 + 38 = 57.
    const float block = atlas->ascent() - atlas->descent() + (lines - 1) * lineHeight;
    const int a = static_cast<int>(ts.alignment);
    // Relies on the alignment values running row by row, left to right: 5 gives row 1 and column
    // 2, middle right. Reordering them would break this.
    const int row = a / 3, col = a % 3;  // row: 0 upper, 1 middle, 2 lower; col: 0 left, 1 center, 2 right
    float top = row == 0 ? rect.y + rect.height
              : row == 1 ? rect.y + rect.height * 0.5f + block * 0.5f
                         : rect.y + block;
    // Glyph offsets are whole pixels, so a rounded baseline keeps atlas texels on screen pixels.
    float baseline = std::round(top - atlas->ascent());

    for (const Line& line : g_lines) {
        // A line wider than the rectangle overhangs it: 120 px centred in 100 starts 10 px left of
        // rect.x.
        float x = col == 0 ? rect.x : col == 1 ? rect.x + (rect.width - line.width) * 0.5f : rect.x + rect.width - line.width;
        float pen = std::round(x);
        int prev = -1;
        for (size_t i = line.begin; i < line.end; ++i) {
            const Glyph& g = atlas->GetGlyph(g_cps[i]);
            if (prev >= 0) pen += atlas->Kerning(prev, g.index);
            prev = g.index;
            if (g.page >= 0) {
                // Only the drawn position is rounded. The pen keeps its fraction, so rounding
                // errors do not add up along the line.
                glm::vec2 mn{std::round(pen) + g.offset.x, baseline + g.offset.y};
                out.push_back({mn, mn + g.size, g.uvMin, g.uvMax, atlas->Page(g.page)});
            }
            // Advances for glyphs without a quad too, which is how spaces take up room.
            pen += g.advance;
        }
        // Rounded on each line, so steps are whole pixels: a spacing of 18.6 from 85 gives 66,
        // then 47.
        baseline = std::round(baseline - lineHeight);
    }
    return lines;
}

// Uses the same line breaking and block height as Layout, so the two agree for equal settings and
// width. wrapWidth matters only when ts.wrap is set.
glm::vec2 Measure(std::string_view utf8, const TextSettings& ts, float wrapWidth) {
    FontAtlas* atlas = Font::Get(ts.style).Atlas(ts.pixelSize);
    if (!atlas || utf8.empty()) return glm::vec2(0.0f);
    DecodeUtf8(utf8, g_cps);
    BreakLines(*atlas, ts.wrap, wrapWidth);
    float w = 0.0f;
    for (const Line& l : g_lines) w = std::max(w, l.width);
    const float lines = static_cast<float>(g_lines.size());
    return {w, atlas->ascent() - atlas->descent() + (lines - 1) * atlas->lineHeight() * ts.lineSpacing};
}

} // namespace TextLayout

} // namespace rw
