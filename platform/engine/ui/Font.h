// Fonts for the user interface: DejaVu Sans (regular and bold) rasterised with
// stb_truetype into glyph atlases, and the text layout that Text and GUI labels share.
//
// Usage:
//   rw::FontAtlas* atlas = rw::Font::Get(rw::FontStyle::Normal).Atlas(24);   // 24 px em
//   rw::TextSettings ts{.pixelSize = 24, .alignment = rw::TextAnchor::MiddleCenter};
//   std::vector<rw::GlyphQuad> quads;
//   rw::TextLayout::Layout("Hello", rectPixels, ts, quads);
//   glm::vec2 size = rw::TextLayout::Measure("Hello", ts);
//
// Contract:
// - A font size is the em size in pixels. There is one atlas per font and pixel size
//   (1..512, clamped), cached for the life of the process; glyphs are rasterised the
//   first time they are used and packed into pages (RGBA8, white with coverage in
//   alpha, no mipmaps). Pages are never freed or moved, so texture pointers in draw
//   lists stay valid. A codepoint the font lacks draws the font's missing-glyph box.
// - Layout: lines break at '\n' and, when wrapping, at the last space that keeps the
//   line inside the rect's width (a word longer than the width breaks between
//   characters); spaces at a wrap are dropped, and trailing spaces do not count for
//   alignment. The block of lines is placed by the vertical alignment (upper: first
//   line's ascent at the rect's top; lower: last line's descent at the bottom; middle:
//   centred), each line by the horizontal one. Baselines and line starts are snapped to
//   whole pixels. Text that does not fit overflows the rect; nothing is clipped.
// - A font file that cannot be read logs one error; its Atlas() is null and text in
//   it draws nothing.
// - Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Texture2D.h"
#include "engine/ui/UIRect.h"

struct stbtt_fontinfo;

namespace rw {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold };

struct Glyph {
    int index = 0;         // glyph index in the font
    int page = -1;         // -1: nothing to draw (space)
    glm::vec2 offset{0.0f};  // bitmap's bottom-left from the pen on the baseline, pixels, y up
    glm::vec2 size{0.0f};    // bitmap size in pixels
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
    float advance = 0.0f;
};

class FontAtlas {
public:
    int pixelSize() const { return m_pixelSize; }
    float ascent() const { return m_ascent; }    // above the baseline, pixels
    float descent() const { return m_descent; }  // below the baseline, negative
    float lineGap() const { return m_lineGap; }
    float lineHeight() const { return m_ascent - m_descent + m_lineGap; }

    // Rasterises on first use.
    const Glyph& GetGlyph(char32_t codepoint);
    float Kerning(int glyphA, int glyphB) const;
    const Texture2D* Page(int page) const;
    int pageCount() const { return static_cast<int>(m_pages.size()); }

private:
    friend class Font;
    FontAtlas(const stbtt_fontinfo* info, int pixelSize);
    void Place(Glyph& g, const unsigned char* bitmap, int w, int h);

    const stbtt_fontinfo* m_info;  // owned by the Font
    int m_pixelSize;
    float m_scale;
    float m_ascent = 0, m_descent = 0, m_lineGap = 0;
    int m_pageSize;
    std::vector<std::shared_ptr<Texture2D>> m_pages;
    int m_shelfX = 0, m_shelfY = 0, m_shelfH = 0;
    std::unordered_map<char32_t, Glyph> m_glyphs;
    std::vector<unsigned char> m_scratch;
};

class Font {
public:
    static Font& Get(FontStyle style);
    static constexpr int kMaxPixelSize = 512;

    bool failed() const { return m_failed; }
    const std::filesystem::path& file() const { return m_file; }
    // Null when the font failed to load.
    FontAtlas* Atlas(int pixelSize);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

private:
    explicit Font(std::filesystem::path file);
    std::filesystem::path m_file;
    std::vector<unsigned char> m_data;
    std::unique_ptr<stbtt_fontinfo> m_info;
    bool m_failed = false;
    std::map<int, std::unique_ptr<FontAtlas>> m_atlases;
};

struct TextSettings {
    int pixelSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.0f;
    FontStyle style = FontStyle::Normal;
};

struct GlyphQuad {
    glm::vec2 min, max;      // pixels
    glm::vec2 uvMin, uvMax;
    const Texture2D* texture = nullptr;
};

namespace TextLayout {
// Appends the visible glyphs of `utf8` laid out in `rect` (pixels) to `out`; returns
// the number of lines.
int Layout(std::string_view utf8, const UIRect& rect, const TextSettings& settings, std::vector<GlyphQuad>& out);
// Width of the widest line and height of the block, wrapping at wrapWidth when the
// settings wrap (pass a huge width for one line per '\n').
glm::vec2 Measure(std::string_view utf8, const TextSettings& settings, float wrapWidth = 1e9f);
// UTF-8 to codepoints; malformed bytes become U+FFFD.
void DecodeUtf8(std::string_view utf8, std::vector<char32_t>& out);
} // namespace TextLayout

} // namespace rw
