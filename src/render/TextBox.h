#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "render/GlyphText.h"
#include "render/ProseCanvas.h"
#include "render/ProseText.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "resource/Image.h"

class RenderDevice;

// The message window of the story scene: an 800 x 128 translucent band with
// a name plate above its left end, three lines of story text revealed one
// character at a time, an animated page-wait mark, and four tile effects
// that dissolve the window out (types 0, 2) or in (types 1, 3).
//
// Only two-byte (full-width) characters are shown: one-byte characters in a
// line are skipped by the reveal. A line holds at most 30 characters and a
// name at most 7; longer ones are replaced by fixed overflow texts.
//
// Whether the window is switched on at all and whether the player has hidden
// it are story-scene flags kept in CADV; the window only knows its page,
// alpha, name plate, wait mark and effect.
class CTEXTBOX {
  public:
    static constexpr int kLineCount = 3;
    static constexpr int kMaxLineChars = 30;
    static constexpr int kMaxNameChars = 7;
    static constexpr int kCellCount = kLineCount * kMaxLineChars;  // 90
    static constexpr int kNameCells = 8;
    static constexpr int kBackgroundCells = 100;  // 4 rows x 25 columns of 32 x 32
    static constexpr int kEffectTiles = 400;      // 8 rows x 50 columns of 16 x 16
    static constexpr int kWaitMarkFrames = 14;
    static constexpr int kWindowWidth = 800;
    static constexpr int kWindowHeight = 128;

    // What Reveal reports.
    static constexpr int kRevealMore = 0;
    static constexpr int kRevealPageComplete = 1;
    static constexpr int kRevealAtWaitMarker = 2;

    CTEXTBOX();
    ~CTEXTBOX();
    CTEXTBOX(const CTEXTBOX&) = delete;
    CTEXTBOX& operator=(const CTEXTBOX&) = delete;

    // Loads the three window pictures from the system package, creates the
    // four textures on the device, sets up every quad and opens the story
    // font. A picture or font that cannot be loaded is logged and the window
    // is built with what there is. Text style as given, alpha 255. False
    // only when the device is missing.
    bool Create(RenderDevice* device, int textStyle = 1);
    // Frees the textures (the device is going away).
    void Release();

    // The window origin; the story scene sets (0, 444). Only y is used in
    // drawing.
    void SetPosition(int x, int y);
    float X() const { return windowX_; }
    float Y() const { return windowY_; }

    // Line 0..2 of the page: returns 0, or -1 for another line number. A
    // text of more than 30 characters becomes "◆文字数制限オーバー◆".
    int SetLine(int line, std::string_view sjisText);
    const std::string& Line(int line) const;
    int LineLength(int line) const;

    // The speaker name, rasterised at once into the name cells; more than 7
    // characters become "◆文字数オーバー".
    void SetName(std::string_view sjisName);
    const std::string& Name() const { return name_; }
    int NameLength() const { return nameLength_; }
    void ShowName(bool shown) { nameShown_ = shown; }
    bool IsNameShown() const { return nameShown_; }

    // -1 resets the page and returns 0; 0 reveals one character; any other
    // mode reveals up to the next wait marker or the end of the page.
    // Returns kRevealMore, kRevealPageComplete or kRevealAtWaitMarker.
    int Reveal(int mode);
    // Clears the page (Reveal(-1)), hides the name plate and the wait mark
    // and stops an effect: the window as the story scene starts it.
    void Clear();

    // Clamped to 0..255.
    void SetAlpha(int alpha);
    int Alpha() const { return alpha_; }
    // 0 none, 1 drop shadow, 2 outline; returns the previous style.
    int SetTextStyle(int style);
    int TextStyle() const { return textStyle_; }
    // A4R4G4B4 colour written into the glyph pixels; 0 is stored as 1.
    void SetBaseColor(std::uint16_t colour);
    std::uint16_t BaseColor() const { return baseColour_; }

    // Setting the flag either way also restarts the frame timer at 3 ms.
    void ShowWaitMark(bool shown);
    bool IsWaitMarkShown() const { return waitMarkShown_; }
    int WaitMarkFrame() const { return waitMarkFrame_; }
    int WaitMarkX() const { return waitMarkX_; }
    int WaitMarkY() const { return waitMarkY_; }

    // Starts tile effect 0..3 (0 and 2 hide, 1 and 3 show); another type only
    // sets the running flag and the type.
    void StartEffect(int type);
    // Ends a running effect where it stands (a window that is not drawn
    // cannot advance its tiles).
    void EndEffect() { effectRunning_ = false; }
    bool IsEffectRunning() const { return effectRunning_; }
    int EffectType() const { return effectType_; }

    // Reads an external glyph table from the system package entry
    // "textbox\\" followed by the Shift-JIS name. False (logged, the old
    // table kept) when the entry is missing or not a 4-bit 128 x 128 bitmap.
    bool LoadExternalGlyphs(std::string_view sjisEntryName);
    // The current external glyph table, or null; handed to the choice texts.
    const render::ExternalGlyphTable* ExternalGlyphs() const { return externalGlyphs_.get(); }

    // Keeps the page (name, lines, base colour, name and wait-mark flags,
    // cell and wait-marker counts) and brings it back, revealed up to the
    // same wait marker, after a screen that took over the window returns.
    void SaveState();
    void RestoreState();

    // ---- Translated text (TextBoxProse.cpp) ----
    // The font translated text is laid out in; owned by the caller, null
    // for none.
    void SetProseFont(render::ProseFont* font) { proseFont_ = font; }
    // The text area a translated page is laid out in: 720 x 96 pixels at a
    // cell height of 24 (or the larger size the player chose), shrunk down
    // to 16 to fit.
    static render::ProseBox PageBox(int cellHeight = 24);
    // The player's size of translated text, a line's cell height in pixels
    // (24, the original's, or larger); the next SetProse lays out at it.
    void SetProseCellHeight(int pixels) { proseCellHeight_ = pixels; }
    // The readability setting: the band and the name plate drawn opaque and
    // black under the text, for the strongest contrast whatever picture is
    // behind; off, they are the game's pictures at four fifths, as always.
    void SetOpaque(bool on) { opaque_ = on; }
    bool Opaque() const { return opaque_; }
    // How a translated page met the text area.
    enum class ProseFit : std::uint8_t { kFits, kShrunk, kCut };
    // Shows utf8 in place of the page's lines: laid out in proportional
    // glyphs in the text area (720 x 96 pixels at 24, shrunk down to 16 to
    // fit, then cut), revealed one grapheme cluster at a time, a wait marker
    // (U+25BD) stopping the reveal as the original's does. The reveal starts
    // over. The lines stay stored: DropProse shows them again. False,
    // nothing changed, without a font or a device.
    bool SetProse(std::string_view utf8, ProseFit* fit = nullptr);
    void DropProse();
    bool IsProse() const { return prose_.shown; }
    const std::string& ProseText() const { return prose_.text; }
    const render::ProsePage& ProsePage() const { return prose_.page; }
    int ProseRevealed() const { return prose_.revealed; }
    // The name plate's text in proportional glyphs, centred, shrunk to fit;
    // DropProseName shows the stored name again. False without a font.
    bool SetProseName(std::string_view utf8);
    void DropProseName();
    bool IsProseName() const { return prose_.nameShown; }
    const std::string& ProseName() const { return prose_.name; }
    // Starts the reveal of the page on show over and reveals it through
    // waitMarkers stops (the count WaitMarkerCount gave; at least the first
    // section): the same place again after the page has switched between
    // its translation and its lines.
    void RevealAgain(int waitMarkers);

    // Draws one frame and advances the wait mark or the effect by the
    // elapsed milliseconds. Returns true.
    bool Draw(int elapsedMs);

    // Page state, for the story scene and tests.
    int CurrentLine() const { return currentLine_; }
    int CharIndex() const { return charIndex_; }
    int CellCount() const { return cellCount_; }
    int WaitMarkerCount() const { return waitMarkerCount_; }
    struct CellPosition {
        int x = 0, y = 0;
    };
    CellPosition CellAt(int cell) const;
    // An effect tile (row 0..7, column 0..49): milliseconds until it starts
    // to change, and its alpha.
    struct TileState {
        int delay = 0, alpha = 0;
    };
    TileState EffectTileAt(int row, int column) const;

  private:
    // Translated text on show: the page and the name, laid out, painted into
    // one canvas (the page at the top, the name below it).
    struct ProseState {
        bool shown = false;
        std::string text;
        render::ProsePage page;
        int revealed = 0;  // clusters shown
        bool nameShown = false;
        std::string name;
        render::ProsePage namePage;
        render::ProseCanvas canvas;
    };
    struct SavedPage {
        std::string proseText;  // empty: the lines were on show
        std::string proseName;
        std::string name;
        std::array<std::string, kLineCount> lines;
        std::uint16_t baseColour = 0xFFFF;
        bool nameShown = false;
        bool waitMarkShown = false;
        int waitMarkerCount = 0;
        int cellCount = 0;
    };
    // One 16 x 16 piece of the window picture of an effect.
    struct EffectTile {
        CSprite sprite;
        std::int32_t delay = 0;
        std::int32_t alpha = 0;
    };

    // A small deterministic generator owned by the window (a 32-bit linear
    // congruential step), seeded at creation, so that effect delays repeat
    // exactly from run to run under a fixed frame time.
    struct Random {
        std::uint32_t state = 1;
        void Seed(std::uint32_t seed) { state = seed; }
        int Next();  // 0..32767
    };

    void LoadPictures();
    void SetupBackgroundQuads();
    void SetupGlyphQuads();
    // Rasterises one character into the scratch picture and uploads it to
    // the glyph texture at (x, y) of glyphs A or B.
    void UploadGlyph(std::string_view ch, CTexture* texture, int x, int y);
    void UploadTextCell(int cell, std::string_view ch);
    // One reveal step; -1 means go on with the next character.
    int RevealStep(int mode);
    // Reveal of a translated page.
    int RevealProse(int mode);
    // Resets where the reveal stands, the lines and the translation kept.
    void ResetReveal();
    bool EnsureProseCanvas();
    void PaintProse();
    void DrawProse();
    void DrawProseName();
    // A rectangle of the canvas at (x, y), as DrawTextCell draws a cell.
    void DrawProseRect(int sx, int sy, int w, int h, int x, int y, bool decoration);

    void DrawWindow();
    // The decoration copies of the text style for a glyph at (x, y), or the
    // glyph itself.
    void DrawTextCell(CSprite& cell, int x, int y, bool decoration);
    void DrawName();
    void DrawWaitMark(int elapsedMs);
    void DrawEffect(int elapsedMs);
    void DrawTileStretched(EffectTile& tile, int row, int column, float f, int bottomAlpha);
    int BackgroundAlpha() const { return opaque_ ? alpha_ : (alpha_ / 5) * 4; }
    std::uint32_t BackgroundColour() const { return opaque_ ? 0x000000 : 0xFFFFFF; }
    int ShadowAlpha() const { return (6 * (alpha_ - 255)) / 10 + 153; }

    RenderDevice* device_ = nullptr;
    float windowX_ = 0, windowY_ = 0;
    float column_ = 0;
    int alpha_ = 255;
    int textStyle_ = 1;
    bool opaque_ = false;
    int proseCellHeight_ = 24;
    std::uint16_t baseColour_ = 0xFFFF;

    std::array<std::string, kLineCount> lines_;
    std::array<int, kLineCount> lineLengths_{};
    int currentLine_ = 0;
    int charIndex_ = 0;
    int cellCount_ = 0;
    std::array<CellPosition, kCellCount> cellPositions_{};
    std::array<CSprite, kCellCount> textCells_;
    int waitMarkerCount_ = 0;

    std::string name_;
    int nameLength_ = 0;
    bool nameShown_ = false;
    std::array<CSprite, kNameCells> nameCells_;
    CSprite namePlate_;

    std::array<CSprite, kBackgroundCells> backgroundCells_;
    std::array<EffectTile, kEffectTiles> effectTiles_;
    bool effectRunning_ = false;
    int effectType_ = 0;
    Random random_;

    bool waitMarkShown_ = false;
    std::array<CSprite, kWaitMarkFrames> waitMarkFrames_;
    int waitMarkFrame_ = 0;
    int waitMarkTimer_ = 0;
    int waitMarkX_ = 0, waitMarkY_ = 0;

    CTexture windowA_, windowB_, glyphsA_, glyphsB_;
    CImage32 windowPictureB_;
    CImage16 glyphScratch_;
    render::GlyphFont font_;
    std::unique_ptr<render::ExternalGlyphTable> externalGlyphs_;

    render::ProseFont* proseFont_ = nullptr;
    ProseState prose_;

    SavedPage saved_;
};
