/*
 * Implements an owner-drawn button whose face, glyph and caption are painted by the library's
 * drawing routines. Changes to the font, glyph, layout and font effects funnel into PartChanged,
 * which updates the size hint and repaints; an image list, when set, feeds the glyph through a
 * change link and a free notification. Painting arrives as CN_DRAWITEM in WndProc, and DrawButton
 * records the drawn state that the mouse-enter handling later reads. Repeated clicks while the
 * button is held use a timer from the application's pool, started on press and stopped on release,
 * on hiding and on destruction. DeclareProperties and DefineProperties describe how the button is
 * read from and written to forms.
 */
#include "components/controls/VELCustomButton.h"

#include "components/drawing/DrawRoutinesButtonFace.h"
#include "components/foundation/velclass.h"
#include "platform/classes/Filer.h"
#include "platform/forms/TabOrder.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/SysColors.h"

#include <QRegularExpression>
#include <QToolTip>

#include <algorithm>

namespace velvane {

namespace {

// The styles for which DrawButton fills the client rect with the button colour before the face is
// drawn.
bool FilledLook(TVELUserButtonStyle style)
{
    using S = TVELUserButtonStyle;
    return style == S::ubsExplorer || style == S::ubsExplorerColored || style == S::ubsWinXP ||
           style == S::ubsWinXPCombo || style == S::ubsWinXPTool;
}

// The pool takes periods in whole steps of its tick: a period between steps
// is taken up to the next one rather than refused on every press.
int PoolPeriod(int milliseconds)
{
    const int step = GlobalApplication->TimerPool()->MinInterval();
    // Rounds up to whole ticks, with at least one. With a 10 ms tick, 25 ms gives (25+9)/10 = 3
    // steps, so 30 ms, and 0 ms gives 10 ms. The result is capped at the largest multiple of the
    // tick not above 65535, which is 65530 for a 10 ms tick.
    const int steps = std::max((milliseconds + step - 1) / step, 1);
    return std::min(steps * step, 65535 / step * step);
}

} // namespace

// The glyph data reads from glyph_ and writes through SetGlyph, so a glyph set that way takes the
// SetGlyph path; fontProperties_ wraps font_ and reports edits as PartChanged(&font_).
TVELCustomButton::TVELCustomButton(TComponent* owner, QWidget* parent)
    : TButton(owner, parent),
      glyphData_([this]() -> const TBitmap& { return glyph_.Bitmap(); }, [this](const TBitmap& b) { SetGlyph(&b); }),
      fontProperties_(font_, [this] { PartChanged(&font_); }),
      hints_(new THintSwitch(this))
{
    glyph_.OnChange = [this] { PartChanged(&glyph_); };
    layout_.OnChange = [this](TPersistent*) { PartChanged(&layout_); };
    fontFX_.OnChange = [this](TPersistent*) { PartChanged(&fontFX_); };
    // A change in the image list only reloads the glyph from it; each other part passes itself as
    // sender, so PartChanged can tell font changes apart.
    link_.OnChange = [this](TPersistent*) { UpdateListGlyph(); };
    // The caption in the scheme's text colour for faces, so that it reads on
    // a dark face as on a light one.
    font_.Color = clBtnText;
    SetOwnerDraw(true);
    // This class's SetBounds runs here, so a size change from the default is reported through
    // BoundsChanged unless the button is loading.
    SetBounds(Left(), Top(), 75, 25);
}

TVELCustomButton::~TVELCustomButton()
{
    // The repeat timer is stopped first, dropping the callback that captures this button.
    StopRepeat();
    // SetImageList(nullptr) below reloads the glyph, which would fire glyph_.OnChange; clearing
    // the handlers first keeps that from reaching PartChanged on a button being destroyed.
    glyph_.OnChange = nullptr;
    layout_.OnChange = nullptr;
    fontFX_.OnChange = nullptr;
    link_.OnChange = nullptr;
    SetImageList(nullptr);
}

void TVELCustomButton::SetFont(const TFont& value)
{
    font_ = value;
    PartChanged(&font_);
}

void TVELCustomButton::SetGlyph(const TBitmap* value)
{
    // A picture given directly replaces the image list, so the list is dropped, which also clears
    // the glyph before the new one is set; while the form is loading the list is kept.
    if (!Loading() && imageList_) SetImageList(nullptr);
    glyph_.SetBitmap(value);
    Invalidate();
}

void TVELCustomButton::SetNumGlyphs(int value)
{
    // Repeating the same count returns early and skips the repaint.
    if (value == glyph_.NumGlyphs()) return;
    glyph_.SetNumGlyphs(value);
    Invalidate();
}

void TVELCustomButton::SetImageList(TVELCustomImageList* value)
{
    if (imageList_) {
        // A list being freed has already let go of the link.
        if (link_.Sender() == imageList_) imageList_->RemoveChangeLink(&link_);
        imageList_->RemoveFreeNotification(this);
    }
    imageList_ = value;
    if (imageList_) {
        imageList_->AddChangeLink(&link_);
        imageList_->FreeNotification(this);
    }
    // Runs on every call, also with the same list or with null, to reload or clear the glyph
    // unless a built-in glyph is in use.
    UpdateListGlyph();
}

void TVELCustomButton::SetIndex(int index, int value)
{
    // Index 0 is what the ImageIndex property sets and 1 is what ListIndex sets. A negative value
    // is ignored rather than clamped, so setting ImageIndex to -1 keeps the old index.
    if (value < 0 || value == indexes_[index]) return;
    indexes_[index] = value;
    if (imageList_) UpdateListGlyph();
}

void TVELCustomButton::SetUseCaption(bool value)
{
    if (value == useCaption_) return;
    useCaption_ = value;
    // A null sender skips the font branch, so ParentFont stays as it is; only the size hint is
    // updated and the button repainted.
    PartChanged(nullptr);
}

void TVELCustomButton::SetMultiLine(bool value)
{
    if (value == multiLine_) return;
    multiLine_ = value;
    PartChanged(nullptr);
}

void TVELCustomButton::SetExtStyle(TVELUserButtonStyle value)
{
    if (value == extStyle_) return;
    using S = TVELUserButtonStyle;
    // Only these three styles draw the glyph uncoloured; every other style gets the coloured
    // glyph.
    const bool unColored = value == S::ubsFlatUnColored || value == S::ubsNavigator || value == S::ubsExplorer;
    glyph_.SetStyle(unColored ? gsUnColored : gsColored);
    extStyle_ = value;
    Invalidate();
}

void TVELCustomButton::SetColor(TColor value)
{
    // Setting a colour cuts the link to the parent's colour.
    color_ = value;
    parentColor_ = false;
    Invalidate();
}

void TVELCustomButton::SetParentColor(bool value)
{
    parentColor_ = value;
    Invalidate();
}

void TVELCustomButton::SetBounds(int left, int top, int width, int height)
{
    const QRect old = geometry();
    TButton::SetBounds(left, top, width, height);
    // A bit set: 2 when the position moved, 1 when the size changed. A move together with a resize
    // gives 3, and no change skips BoundsChanged.
    const int kinds = (old.x() != x() || old.y() != y() ? 2 : 0) | (old.size() != size() ? 1 : 0);
    if (kinds != 0 && !Loading()) BoundsChanged(kinds);
}

void TVELCustomButton::SetVisible(bool value)
{
    // Hot state and repeating are cleared before the button hides, so it is not drawn hot when
    // shown again.
    if (!value) {
        hot_ = false;
        StopRepeat();
    }
    TButton::SetVisible(value);
}

void TVELCustomButton::Loaded()
{
    TButton::Loaded();
    // After the form is read, the glyph is taken again from the image list when IsListConnector
    // accepts it.
    if (IsListConnector(imageList_)) UpdateListGlyph();
}

void TVELCustomButton::Notification(TComponent* component, TOperation operation)
{
    TButton::Notification(component, operation);
    // When the image list is freed, the reference is dropped; SetImageList then skips
    // RemoveChangeLink, because the list has already let go of the link.
    if (operation == TOperation::opRemove && component == imageList_) SetImageList(nullptr);
}

void TVELCustomButton::SetButtonStyle(bool isDefault)
{
    // Refreshes only when the default look actually flips; DrawButton adds bffFocused for it.
    if (isDefault == defaultLook_) return;
    defaultLook_ = isDefault;
    Refresh();
}

void TVELCustomButton::WndProc(TMessage& message)
{
    switch (message.Msg) {
    // Draw requests are handled fully here and never reach TButton; measure requests are
    // swallowed.
    case CN_DRAWITEM: DrawButton(*reinterpret_cast<const TDrawItemStruct*>(message.LParam)); return;
    case CN_MEASUREITEM: return;
    // A theme switch only needs a repaint; unlike a system colour change, the glyph's cells are
    // kept.
    case CM_THEMESWITCHED: Invalidate(); return;
    // The disabled and uncoloured cells were made in the old colours.
    case CM_SYSCOLORCHANGE:
        glyph_.ReleaseCells();
        Invalidate();
        return;
    // The window's font changed: a caption that follows it is drawn anew
    // and needs another size. Setting the button's own Font goes through
    // SetFont instead.
    case CM_FONTCHANGED:
        updateGeometry();
        Invalidate();
        return;
    default: break;
    }
    // The second switch runs only after the base class has processed the message.
    TButton::WndProc(message);
    switch (message.Msg) {
    case CM_ENABLEDCHANGED: Invalidate(); break;
    case CM_MOUSEENTER:
        // In the designer the mouse neither fires the events nor makes the button hot.
        if (Designing()) break;
        // Not for a button last drawn disabled or pressed.
        if (drawnState_ == 0 && OnMouseEnter) OnMouseEnter(this);
        if (!hot_) {
            hot_ = true;
            Invalidate();
        }
        break;
    case CM_MOUSELEAVE:
        if (Designing()) break;
        if (OnMouseExit) OnMouseExit(this);
        if (hot_) {
            hot_ = false;
            // drawnState_ is reset to 0, so entering again raises OnMouseEnter even if the last
            // paint was pressed and no new paint came in between.
            drawnState_ = 0;
            Invalidate();
        }
        // An open tooltip is closed on leaving only when HideHint is set.
        if (HideHint) QToolTip::hideText();
        break;
    // A double click is a second press.
    case WM_LBUTTONDOWN:
    // StartRepeat ignores a press while a timer is already running, so a double click does not add
    // a second timer.
    case WM_LBUTTONDBLCLK: StartRepeat(); break;
    case WM_LBUTTONUP:
        if (RepeatedClick) StopRepeat();
        break;
    default: break;
    }
}

void TVELCustomButton::DrawButton(const TDrawItemStruct& item)
{
    // The built-in picture is loaded on the first paint that needs it.
    if (builtInGlyph_ != 0 && glyph_.Bitmap().Empty()) LoadBuiltInGlyph();
    TCanvas& canvas = *item.Canvas;
    TRect rect = ClientRect();
    // Checked in order: 1 when disabled, 4 when ODS_SELECTED, 2 when hot, else 0, so a disabled
    // button under the mouse gets 1.
    drawnState_ = !Enabled() ? 1 : (item.itemState & ODS_SELECTED) ? 4 : hot_ ? 2 : 0;
    // Bit 1 is always set; bffFocused is added for the default button, bffDarkFrame when the item
    // has focus and 0x40 when hot. A focused default button under the mouse gets all four.
    const std::uint16_t flags = 1 | (defaultLook_ ? bffFocused : 0) | ((item.itemState & ODS_FOCUS) ? bffDarkFrame : 0) |
                                (hot_ ? 0x40 : 0);
    if (FilledLook(extStyle_)) {
        // The filled styles get the client rect painted in Color() before DrawButtonFace draws
        // over it.
        canvas.Brush.Color = Color();
        canvas.Brush.Style = TBrushStyle::bsSolid;
        canvas.FillRect(rect);
    }
    DrawButtonFace(Handle(), canvas, hot_, Color(), flags, drawnState_, extStyle_, rect);
    const bool themed = GlobalApplication && GlobalApplication->ThemesActive();
    // A themed combo style stops after the face: no glyph or caption is drawn on it.
    if (extStyle_ == TVELUserButtonStyle::ubsWinXPCombo && themed) return;
    // The glyph gets the face colour as RGB before the content is drawn.
    glyph_.SetFace(ColorToRGB(Color()));
    canvas.Font = DrawFont();
    DrawContent(canvas, rect, 0);
}

TFont TVELCustomButton::DrawFont() const
{
    // With ParentFont off, font_ is used as it is; otherwise font_ keeps its colour and other
    // fields, while name, size and style come from the window's QFont.
    if (!ParentFont) return font_;
    TFont drawn = font_;
    const QFont window = font();
    drawn.Name = window.family().toStdString();
    // A 13-pixel window font becomes Size -13.
    drawn.Size = -QFontInfo(window).pixelSize();  // pixels
    drawn.Style = (window.bold() ? fsBold : 0) | (window.italic() ? fsItalic : 0) |
                  (window.underline() ? fsUnderline : 0) | (window.strikeOut() ? fsStrikeOut : 0);
    return drawn;
}

QSize TVELCustomButton::sizeHint() const
{
    // The face's frame and margins take 5 pixels a side (DrawButtonFace
    // leaves the content that far inside); the caption measures 2 larger
    // for the layout's one-pixel offset.
    constexpr int kFace = 10;
    const QFontMetrics metrics(QFontOf(DrawFont()));
    const String text = GetDrawText();
    QSize caption(0, 0);
    if (!text.empty()) {
        QString shown = QString::fromStdString(text);
        // Each & not followed by another is dropped: "&Save" is measured as "Save" and "A&&B" as
        // "A&B".
        shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        caption = QSize(metrics.horizontalAdvance(shown) + 2, metrics.height() + 2);
    }
    const TBitmap& glyph = glyph_.Bitmap();
    // The bitmap's width is split by the glyph count: a 64-pixel-wide bitmap with 4 glyphs gives a
    // 16-pixel cell; max keeps a count of 0 from dividing by zero.
    const QSize picture = glyph.Empty() ? QSize(0, 0) : QSize(glyph.Width() / std::max(NumGlyphs(), 1), glyph.Height());
    const int spacing = !caption.isEmpty() && !picture.isEmpty() ? layout_.Spacing() : 0;
    // Arrangements from taTop on stack text and glyph, adding heights; the others add widths. A
    // 40×15 caption, a 16×16 glyph and spacing 4 side by side give 60×16, so 70×26 with the face.
    const bool stacked = layout_.AlignText2Glyph() >= TVELTextArrange::taTop;
    const QSize content = stacked ? QSize(std::max(caption.width(), picture.width()),
                                          caption.height() + spacing + picture.height())
                                  : QSize(caption.width() + spacing + picture.width(),
                                          std::max(caption.height(), picture.height()));
    return content + QSize(kFace, kFace);
}

void TVELCustomButton::DrawContent(TCanvas& canvas, const TRect& rect, unsigned textFlags)
{
    glyph_.Draw(canvas, GetDrawText(), &fontFX_, rect, drawnState_, layout_, Enabled() ? 6 : 5, multiLine_,
                textFlags);
}

void TVELCustomButton::StartRepeat()
{
    // Returns when repeating is off, a timer is already running or there is no application.
    if (!RepeatedClick || repeatTimer_ != 0 || !GlobalApplication) return;
    const std::uint16_t ident =
        GlobalApplication->AllocTimer(PoolPeriod(RepeatingDelay), [this](TPersistent*) {
            if (hot_) RepeatClick();
        });
    // Ident 0 means the pool had no timer to give.
    if (ident == 0) throw EOutOfResources("Not enough timers available");
    repeatTimer_ = ident;
    if (TVELTimerItem* item = GlobalApplication->FindTimer(ident)) item->SetEnabled(true);
}

void TVELCustomButton::RepeatClick()
{
    // On each tick the period is set to RepeatingInterval, so after the first tick the repeats
    // come at that rate instead of the delay.
    if (repeatTimer_ != 0 && GlobalApplication)
        if (TVELTimerItem* item = GlobalApplication->FindTimer(repeatTimer_))
            item->SetInterval(static_cast<TVELTimerInterval>(PoolPeriod(RepeatingInterval)));
    Click();
}

void TVELCustomButton::StopRepeat()
{
    if (repeatTimer_ == 0 || !GlobalApplication || GlobalApplication->TimerPool()->IndexOfIdent(repeatTimer_) < 0)
        return;
    const std::uint16_t ident = repeatTimer_;
    // The callback is dropped and the timer disabled before it goes back to the pool, so the
    // lambda that captures this is not called again.
    repeatTimer_ = 0;
    if (TVELTimerItem* item = GlobalApplication->FindTimer(ident)) {
        item->OnTimer = nullptr;
        item->SetEnabled(false);
    }
    GlobalApplication->ReleaseTimer(ident);
}

void TVELCustomButton::UpdateListGlyph()
{
    // A built-in glyph takes precedence, so changes to the list or its indexes leave it alone.
    if (builtInGlyph_ != 0) return;
    // No list, or an index pair the list rejects, clears the glyph rather than keeping the old
    // picture.
    if (!imageList_ || !imageList_->IsValidImage(ListIndex(), ImageIndex())) {
        glyph_.SetBitmap(nullptr);
    } else {
        TBitmap cell;
        imageList_->GetImage(ListIndex(), ImageIndex(), &cell);
        glyph_.SetBitmap(&cell);
    }
    Invalidate();
}

void TVELCustomButton::LoadBuiltInGlyph()
{
    // A built-in glyph is one cell, so the count is set before the bitmap arrives.
    glyph_.SetNumGlyphs(1);
    TBitmap cell;
    LoadGlyphCell(&cell, builtInGlyph_);
    glyph_.SetBitmap(&cell);
}

void TVELCustomButton::PartChanged(const void* sender)
{
    // While loading, nothing is resized or repainted and ParentFont stays as it was read.
    if (Loading()) return;
    updateGeometry();  // the caption or the glyph may need another size
    if (sender == &font_ || sender == &fontFX_) {
        // Editing the font or its effects makes the font the button's own, so it is stored and no
        // longer follows the window's.
        ParentFont = false;
        // Only outline fonts turn.
        if (fontFX_.Angle() != 0 && !IsTrueTypeFont(font_)) {
            if (sender == &font_) {
                fontFX_.SetAngle(0);
            } else {
                font_.Name = "Arial";
                Invalidate();
            }
            return;
        }
    }
    Invalidate();
}

void TVELCustomButton::DeclareProperties(TPropertyList& list)
{
    TButton::DeclareProperties(list);
    list.Object("ButtonLayout", [this] { return &layout_; });
    list.Object("FontFX", [this] { return &fontFX_; });
    // A glyph from an image list is the list's to store.
    list.Object("Glyph", [this] { return &glyphData_; }).Stored([this] { return !imageList_ || builtInGlyph_ != 0; });
    list.Integer("NumGlyphs", [this] { return NumGlyphs(); }, [this](std::int64_t v) { SetNumGlyphs(static_cast<int>(v)); })
        .Default(1)
        .Range(0, 5);
    list.Boolean("HideHint", [this] { return HideHint; }, [this](bool v) { HideHint = v; }).Default(1);
    list.Boolean("UseCaption", [this] { return useCaption_; }, [this](bool v) { SetUseCaption(v); }).Default(1);
    // A shared list is stored as "Internal" instead.
    list.Reference("ImageList", [this] { return imageList_; },
                   [this](TComponent* v) { SetImageList(dynamic_cast<TVELCustomImageList*>(v)); })
        .Stored([this] { return !IsSharedList(imageList_); });
    list.Integer("ImageIndex", [this] { return ImageIndex(); }, [this](std::int64_t v) { SetIndex(0, static_cast<int>(v)); })
        .Default(0);
    list.Integer("ListIndex", [this] { return ListIndex(); }, [this](std::int64_t v) { SetIndex(1, static_cast<int>(v)); })
        .Default(0);
    list.Boolean("MultiLine", [this] { return multiLine_; }, [this](bool v) { SetMultiLine(v); }).Default(0);
    list.Boolean("RepeatedClick", [this] { return RepeatedClick; }, [this](bool v) { RepeatedClick = v; }).Default(0);
    // The value is cut to 16 bits; Range keeps a valid value within that.
    list.Integer("RepeatingDelay", [this] { return RepeatingDelay; },
                 [this](std::int64_t v) { RepeatingDelay = static_cast<std::uint16_t>(v); })
        .Default(500)
        .Range(0, 65535);
    list.Integer("RepeatingInterval", [this] { return RepeatingInterval; },
                 [this](std::int64_t v) { RepeatingInterval = static_cast<std::uint16_t>(v); })
        .Default(100)
        .Range(0, 65535);
    list.Enum("ExtStyle", UserButtonStyleIdents(), [this] { return static_cast<int>(extStyle_); },
              [this](int v) { SetExtStyle(static_cast<TVELUserButtonStyle>(v)); })
        .Default(0);
    // Color is written only while ParentColor is off; reading a stored Color goes through
    // SetColor, which also turns ParentColor off.
    ColorProperty(list, "Color", [this] { return color_; }, [this](TColor v) { SetColor(v); })
        .Default(static_cast<std::int32_t>(clWindow))
        .Stored([this] { return !parentColor_; });
    list.Boolean("ParentColor", [this] { return parentColor_; }, [this](bool v) { SetParentColor(v); }).Default(1);
    list.Boolean("ParentFont", [this] { return ParentFont; }, [this](bool v) { ParentFont = v; }).Default(1);
    hints_->DeclareParentShowHint(list);
    list.Boolean("Cancel", [this] { return Cancel(); }, [this](bool v) { SetCancel(v); }).Default(0);
    list.Boolean("Default", [this] { return Default(); }, [this](bool v) { SetDefault(v); }).Default(0);
    list.Boolean("Enabled", [this] { return Enabled(); }, [this](bool v) { SetEnabled(v); }).Default(1);
    list.Boolean("TabStop", [this] { return TabStopOf(this); }, [this](bool v) { SetTabStop(this, v); }).Default(1);
    list.Text("Caption", [this] { return Caption(); }, [this](const String& v) { SetCaption(v); });
    // Written only when ParentFont is off; edits through fontProperties_ reach PartChanged, which
    // turns ParentFont off.
    list.Object("Font", [this] { return &fontProperties_; }).Stored([this] { return !ParentFont; });
    list.Integer("ModalResult", [this] { return ModalResult; }, [this](std::int64_t v) { ModalResult = static_cast<int>(v); })
        .Default(0);
    hints_->DeclareShowHint(list);
    list.Integer("TabOrder", [this] { return TabOrder(); }, [this](std::int64_t v) { SetTabOrder(static_cast<int>(v)); })
        .Default(-1)
        .Range(-1, 32767);
    list.Boolean("Visible", [this] { return Visible(); }, [this](bool v) { SetVisible(v); });
}

void TVELCustomButton::DefineProperties(TFiler& filer)
{
    TButton::DefineProperties(filer);
    // A shared list goes under "Internal" through ReadListRef and WriteListRef; the last argument,
    // IsSharedList(imageList_), decides whether it is written, the reverse of ImageList's Stored
    // condition.
    filer.DefineProperty(
        "Internal", [this](TReader& reader) { SetImageList(ReadListRef(reader)); },
        [this](TWriter& writer) { WriteListRef(writer, imageList_); }, IsSharedList(imageList_));
    // Read only: the look's older name and its three values.
    filer.DefineProperty(
        "Style",
        [this](TReader& reader) {
            const String ident = reader.ReadIdent();
            const char* const names[] = {"nbsAutoDetect", "nbsWin31", "nbsWin40"};
            // Each old name maps to its position, so "nbsWin40" gives extStyle_ 2; an unknown
            // identifier leaves the style unchanged.
            for (int i = 0; i < 3; ++i)
                if (ident == names[i]) extStyle_ = static_cast<TVELUserButtonStyle>(i);
        },
        nullptr, false);
}

} // namespace velvane
