/*
 * Gives TBitBtn its kinds and its drawing. kLooks ties each kind to a caption, a modal result and
 * a cell of the glyph strip. SetKind applies one, and the click handler copies the modal result to
 * the owning form. paintEvent swaps the icon for a recoloured one that reads on the face the style
 * paints, which ReadableIcon caches against the icon and face it was made for.
 */
#include "platform/forms/Buttons.h"

#include "platform/forms/Form.h"

#include "platform/graphics/Contrast.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <set>

#include "resources/platform/BitBtnGlyphs.xpm"

namespace velvane {

namespace {

struct KindLook {
    TBitBtnKind kind;
    const char* caption;
    int modalResult;
};

// In the order of the cells of the glyph strip; the captions in the
// programs' language.
const KindLook kLooks[] = {
    {TBitBtnKind::bkOK, "OK", mrOk},
    {TBitBtnKind::bkCancel, "Cancelar", mrCancel},
    {TBitBtnKind::bkHelp, "&Ajuda", mrNone},
    {TBitBtnKind::bkYes, "&Sim", mrYes},
    {TBitBtnKind::bkNo, "&Não", mrNo},
    {TBitBtnKind::bkClose, "&Fechar", mrNone},
    {TBitBtnKind::bkAbort, "Abortar", mrAbort},
    {TBitBtnKind::bkRetry, "&Repetir", mrRetry},
    {TBitBtnKind::bkIgnore, "&Ignorar", mrIgnore},
    {TBitBtnKind::bkAll, "&Todos", mrAll},
};

} // namespace

QImage BitBtnGlyph(TBitBtnKind kind)
{
    // Decoded and converted once, on first use. Cell i starts at x = i * 16, so bkCancel, second
    // in kLooks, is copied from x 16 to 31. bkCustom is absent from kLooks and gets an empty
    // image.
    static const QImage strip = QImage(BitBtnGlyphs_xpm).convertToFormat(QImage::Format_ARGB32);
    for (size_t i = 0; i < std::size(kLooks); ++i)
        if (kLooks[i].kind == kind) return strip.copy(static_cast<int>(i) * BitBtnGlyphSize, 0, BitBtnGlyphSize, BitBtnGlyphSize);
    return {};
}

TBitBtn::TBitBtn(TForm* form, QWidget* parent) : QPushButton(parent), form_(form)
{
    setIconSize(QSize(BitBtnGlyphSize, BitBtnGlyphSize));
    connect(this, &QPushButton::clicked, this, [this] {
        // mrNone leaves the form's result alone, so a Help or Close button does not end a modal
        // form; a null form is skipped.
        if (ModalResult != mrNone && form_) form_->ModalResult = ModalResult;
    });
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    // The kind it has already: its caption, which may have been set since,
    // stays.
    if (kind == kind_) return;
    kind_ = kind;
    for (const KindLook& look : kLooks) {
        if (look.kind != kind) continue;
        setText(QString::fromUtf8(look.caption));
        ModalResult = look.modalResult;
        setIcon(QIcon(QPixmap::fromImage(BitBtnGlyph(kind))));
        return;
    }
    // A kind absent from kLooks, such as bkCustom, clears only the picture; the caption and the
    // modal result stay as they were.
    setIcon(QIcon());
}

QSize TBitBtn::minimumSizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    QSize content = metrics.size(Qt::TextShowMnemonic, option.text);
    if (!option.icon.isNull()) {
        // A 4-pixel gap between picture and caption, only when there is a caption.
        content.rwidth() += option.iconSize.width() + (option.text.isEmpty() ? 0 : 4);
        content.setHeight(std::max(content.height(), option.iconSize.height()));
    }
    // The margin is added once to each dimension. Example: a button margin of 6 and a frame of 1
    // add 8 to both width and height.
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) +
                       2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    return content + QSize(margin, margin);
}

void TBitBtn::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // A disabled button keeps the style's own disabled rendering of the picture.
    if (!option.icon.isNull() && isEnabled()) option.icon = ReadableIcon(option);
    painter.drawControl(QStyle::CE_PushButton, option);
}

QIcon TBitBtn::ReadableIcon(const QStyleOptionButton& option)
{
    // The face as the style paints it, without picture or caption: its
    // colours across the band the picture is drawn in.
    const QString faceKey = QStringLiteral("%1 %2x%3 %4").arg(palette().cacheKey()).arg(width()).arg(height())
                                .arg(static_cast<int>(option.state));
    // When palette, size, state and icon all match the last call, the earlier recolouring is
    // reused and the face is not painted again.
    if (option.icon.cacheKey() == iconKey_ && faceKey == faceKey_) return readable_;
    QImage face(size(), QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    {
        QPainter painter(&face);
        QStyleOptionButton bare = option;
        bare.text.clear();
        bare.icon = QIcon();
        style()->drawControl(QStyle::CE_PushButtonBevel, &bare, &painter, this);
    }
    const int band = option.iconSize.height();
    // The band is the icon's height, centred vertically and 4 pixels in from each side. Example: a
    // 75x25 button with 16-pixel icons samples x 4..70 and y 4..20.
    const QRect inside = rect().adjusted(4, (height() - band) / 2, -4, -(height() - band) / 2);
    std::set<QRgb> colours;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (face.rect().contains(x, y) && qAlpha(face.pixel(x, y)) == 255) colours.insert(face.pixel(x, y));
    const QImage picture = option.icon.pixmap(option.iconSize).toImage();
    readable_ = QIcon(QPixmap::fromImage(ReadableGlyph(picture, {colours.begin(), colours.end()})));
    iconKey_ = option.icon.cacheKey();
    faceKey_ = faceKey;
    return readable_;
}

} // namespace velvane
