#pragma once
// TBitBtn: a push button with a kind (its picture and its first caption and
// modal result) whose click sets its form's modal result. The pictures are
// our own (resources/platform/BitBtnGlyphs.xpm), the captions Portuguese.

#include "platform/forms/ModalService.h"

#include <QImage>
#include <QIcon>
#include <QPushButton>

class QStyleOptionButton;

namespace velvane {

class TForm;

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

constexpr int BitBtnGlyphSize = 16;

// The kind's picture on a clear ground; empty for bkCustom.
QImage BitBtnGlyph(TBitBtnKind kind);

class TBitBtn : public QPushButton {
public:
    TBitBtn(TForm* form, QWidget* parent);

    TBitBtnKind Kind() const { return kind_; }
    // Takes the kind's picture, caption and modal result; the kind it has
    // already changes nothing.
    void SetKind(TBitBtnKind kind);
    int ModalResult = mrNone;

    // What the picture and the caption need inside the frame, without a
    // style's least width for buttons: a window laid out for the classic
    // font keeps its narrower buttons where their caption fits.
    QSize minimumSizeHint() const override;

protected:
    // The picture is drawn in colours that read on the face the style
    // paints under it (see ReadableGlyph): the pictures are drawn for light
    // faces, and a dark scheme's face would swallow them.
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon ReadableIcon(const QStyleOptionButton& option);
    qint64 iconKey_ = 0;
    QString faceKey_;
    QIcon readable_;
    TForm* form_;
    TBitBtnKind kind_ = TBitBtnKind::bkCustom;
};

} // namespace velvane
