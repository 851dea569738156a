/*
 * Cuts a button bitmap into per-state cells and keeps each built cell in a shared masked image
 * list, one list per cell size, held by the global GlyphCache. TVELGlyph::GetStateCell maps a
 * button state to a slot, builds that slot's cell on first use (cut from the strip, made disabled
 * or embossed, or lifted for a dark face) and caches its list index, and Draw hands that cell's
 * rectangle, strip and mask to LayoutGlyphText. Changing the bitmap, cell count, style or face
 * releases every cell so they are rebuilt from the new values; a list goes once it holds no cells,
 * and the cache goes with the last glyph that finds it empty.
 */
#include "components/controls/velglyph.h"

#include "components/drawing/DrawRoutinesBitmaps.h"
#include "platform/graphics/Contrast.h"
#include "platform/graphics/RasterOps.h"
#include "platform/graphics/SysColors.h"

#include <algorithm>

namespace velvane {

namespace {

#include "resources/components/GlyphStrip.xpm"

// Faces darker than this are a dark scheme's.
constexpr double kDarkFace = 0.2;

// The glyphs are drawn for the light classic face and outlined in dark
// colours; on a dark face those outlines would sink into it. There the
// colours of a cell's outline that fall short of 4.5:1 against the face are
// lifted, their hue kept, so that the picture reads as well as on a light
// face. On a light face a cell stays as drawn.
void ReadOnFace(TBitmap& cell, TColor transparentColor, TColor face)
{
    const QRgb ground = ColorToQRgb(face);
    // A light face returns at once and the cell stays as cut.
    if (RelativeLuminance(ground) >= kDarkFace) return;
    const QRgb clear = ColorToQRgb(ColorToRGB(transparentColor)) & 0xFFFFFFu;
    QImage picture = cell.Image().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb rgb = picture.pixel(x, y) & 0xFFFFFFu;
            // Transparent pixels get alpha 0 so the lifting leaves them alone; every other pixel
            // becomes opaque.
            picture.setPixel(x, y, rgb == clear ? 0u : rgb | 0xFF000000u);
        }
    const QImage lifted = ReadableGlyph(picture, {ground});
    QImage out(picture.size(), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb pixel = lifted.pixel(x, y);
            // Back to an opaque image: anything mostly transparent returns to the transparent
            // colour.
            QRgb rgb = qAlpha(pixel) < 128 ? clear : pixel & 0xFFFFFFu;
            if (qAlpha(pixel) >= 128 && rgb == clear) rgb ^= 1;  // a tint never turns clear
            out.setPixel(x, y, rgb | 0xFF000000u);
        }
    cell.Image() = out;
}

} // namespace

// Created by the first glyph that needs it and deleted by the glyph destructor that finds it
// empty.
TVELGlyphCache* GlyphCache = nullptr;

// ------------------------------------------------------------ TVELGlyphList

TVELGlyphList::TVELGlyphList(int width, int height) : TVELImageListItem(nullptr)
{
    // Every cell of a list has this one size; GlyphCache::GetList finds lists by it.
    SetWidth(width);
    SetHeight(height);
}

int TVELGlyphList::AllocCell()
{
    // The first free cell is reused; with used_ = {true, false, true} this returns 1, and only
    // when none is free is a new cell added.
    const auto free = std::find(used_.begin(), used_.end(), false);
    int index = static_cast<int>(free - used_.begin());
    if (free == used_.end()) {
        index = AddCell();
        used_.resize(static_cast<std::size_t>(index) + 1, false);
    }
    used_[static_cast<std::size_t>(index)] = true;
    return index;
}

int TVELGlyphList::AddGlyph(const TBitmap& bitmap, TColor transparentColor)
{
    const int index = AllocCell();
    ReplaceMasked(index, &bitmap, transparentColor);
    // count_ counts the cells handed out; FreeCell lowers it again.
    ++count_;
    return index;
}

void TVELGlyphList::FreeCell(int index)
{
    // Out-of-range or already-free indexes are ignored, so a cell is never counted free twice.
    if (index < 0 || index >= static_cast<int>(used_.size()) || !used_[static_cast<std::size_t>(index)]) return;
    // The cell's picture stays in the strip until AllocCell hands the cell out again.
    used_[static_cast<std::size_t>(index)] = false;
    --count_;
}

// ----------------------------------------------------------- TVELGlyphCache

TVELGlyphList* TVELGlyphCache::GetList(int width, int height)
{
    // One list per cell size: glyphs of the same size share cells of one strip.
    for (const auto& list : lists_)
        if (list->Width() == width && list->Height() == height) return list.get();
    auto list = std::make_unique<TVELGlyphList>(width, height);
    list->SetMasked(true);
    lists_.push_back(std::move(list));
    return lists_.back().get();
}

void TVELGlyphCache::ReleaseList(TVELGlyphList* list)
{
    // Only a list with no cells in use is removed; a null list is ignored.
    if (!list || list->Count() != 0) return;
    std::erase_if(lists_, [list](const auto& held) { return held.get() == list; });
}

// ---------------------------------------------------------------- TVELGlyph

TVELGlyph::TVELGlyph()
{
    // -1 marks a slot whose cell is not built yet.
    cells_.fill(-1);
    if (!GlyphCache) GlyphCache = new TVELGlyphCache;
}

TVELGlyph::~TVELGlyph()
{
    // Cleared before the cells are released, so no change is reported from the destructor.
    OnChange = nullptr;
    ReleaseCells();
    if (GlyphCache && GlyphCache->IsEmpty()) {
        delete GlyphCache;
        GlyphCache = nullptr;
    }
}

void TVELGlyph::SetBitmap(const TBitmap* bitmap)
{
    ReleaseCells();
    if (bitmap) bitmap_.Assign(*bitmap);
    else bitmap_.SetSize(0, 0);
    if (bitmap && bitmap->Height() > 0) {
        transparentColor_ = bitmap->TransparentColor();
        const int w = bitmap->Width(), h = bitmap->Height();
        // A strip of square cells sets the count: 64 x 16 gives 4 cells, while 112 x 16 gives 7,
        // which is not below 6 and so counts as 1. A width that is not a multiple of the height
        // keeps the count.
        if (w % h == 0) SetNumGlyphs(w / h < 6 ? w / h : 1);
    }
    if (OnChange) OnChange();
}

void TVELGlyph::BitmapChanged()
{
    transparentColor_ = bitmap_.TransparentColor();
    ReleaseCells();
    if (OnChange) OnChange();
}

void TVELGlyph::SetNumGlyphs(int value)
{
    // A count of 0 and an unchanged count are ignored.
    if (value == numGlyphs_ || value == 0) return;
    ReleaseCells();
    numGlyphs_ = value;
}

void TVELGlyph::SetStyle(int value)
{
    if (value == style_) return;
    ReleaseCells();
    style_ = value;
}

void TVELGlyph::SetFace(TColor face)
{
    if (face == face_) return;
    ReleaseCells();
    face_ = face;
}

void TVELGlyph::ReleaseCells()
{
    for (int& cell : cells_) {
        // Each built cell is handed back to its list before the list may be released.
        if (cell != -1 && list_) list_->FreeCell(cell);
        cell = -1;
    }
    if (GlyphCache) GlyphCache->ReleaseList(list_);
    list_ = nullptr;
}

int TVELGlyph::GetStateCell(int state)
{
    if (bitmap_.Width() <= 0 || bitmap_.Height() <= 0) return -1;
    // A bitmap narrower than its cell count has one-pixel cells, as many as
    // fit, rather than cells of no width read past its right edge.
    const int cellCount = std::clamp(numGlyphs_, 1, bitmap_.Width());
    int slot = state;
    // States 1 and 7 share the disabled slot. A state beyond the strip falls back: with 2 cells,
    // state 2 uses slot 0 (the normal picture) unless the style is gsUnColored, which uses slot 4
    // for state 6 and slot 2 for the others.
    if (state == 1 || state == 7) slot = 1;
    else if (state > cellCount - 1) slot = style_ == gsUnColored ? (state == 6 ? 4 : 2) : 0;
    if (slot < 0 || slot >= static_cast<int>(cells_.size())) return -1;
    if (cells_[static_cast<std::size_t>(slot)] != -1) return cells_[static_cast<std::size_t>(slot)];

    // A 64 x 16 bitmap of 4 cells gives cells 16 wide and 16 high.
    const int width = bitmap_.Width() / cellCount, height = bitmap_.Height();
    if (!GlyphCache) GlyphCache = new TVELGlyphCache;
    if (!list_) list_ = GlyphCache->GetList(width, height);

    auto cutCell = [&](TBitmap& to, int n) {
        to.SetSize(width, height);
        BitBlt(to.Canvas().Handle(), 0, 0, width, height, bitmap_.Canvas().Handle(), n * width, 0, SRCCOPY);
        to.SetTransparentColor(transparentColor_);
    };
    TBitmap cell;
    // A cell drawn in the strip is used as it stands, except slot 0 under gsUnColored, which the
    // next branch greys.
    if (slot < cellCount && !(style_ == gsUnColored && slot == 0)) {
        cutCell(cell, slot);
        ReadOnFace(cell, transparentColor_, face_);
    } else if (slot == 0) {
        TBitmap coloured;
        cutCell(coloured, 0);
        MakeDisabledBitmap(cell, coloured);
    } else if (slot == 1) {
        TBitmap normal;
        cutCell(normal, 0);
        cell.SetSize(width, height);
        MakeEmbossedBitmap(cell, normal, 0, 0);
    } else if (slot <= 4) {
        cutCell(cell, 0);
        ReadOnFace(cell, transparentColor_, face_);
    } else {
        return -1;
    }
    const int index = list_->AddGlyph(cell, transparentColor_);
    cells_[static_cast<std::size_t>(slot)] = index;
    return index;
}

void TVELGlyph::Draw(TCanvas& canvas, const String& text, TVELFxCaption* caption, const TRect& target, int state,
                     const TVELButtonLayout& layout, unsigned options, bool multiLine, unsigned textFlags)
{
    const int cell = GetStateCell(state);
    TRect source;
    TCanvas* image = nullptr;
    TBitmap* mask = nullptr;
    // With no cell, only the text is handed over: no image, mask or source rectangle.
    if (cell >= 0) {
        source = list_->GetCellRect(cell);
        image = &list_->ImageStrip().Canvas();
        mask = &list_->MaskStrip();
    }
    TVELLayoutResult result;
    LayoutGlyphText(canvas, text, caption, result, textFlags, options, true, true, multiLine, layout,
                    transparentColor_, mask, source, image, target);
}

// --------------------------------------------------------- the glyph strip

void LoadGlyphCell(TBitmap* bitmap, int n)
{
    if (!bitmap) return;
    constexpr int w = 13, h = 14;
    // The picture number is a byte of 0..127 in stored buttons; anything
    // outside the eight pictures is held to the strip's ends instead of
    // copying from beyond them.
    n = std::clamp(n % 128, 1, GlyphStripCells);
    // The whole strip is loaded, the chosen picture is copied to its left edge, and the width is
    // then cut to one picture.
    bitmap->Image() = QImage(GlyphStrip_xpm).convertToFormat(QImage::Format_RGB32);
    bitmap->SetPixelFormat(TPixelFormat::pf4bit);
    // Picture 1 already sits at the left edge.
    if (n != 1)
        BitBlt(bitmap->Canvas().Handle(), 0, 0, w, h, bitmap->Canvas().Handle(), (n - 1) * w, 0, SRCCOPY);
    bitmap->SetWidth(w);
}

} // namespace velvane
