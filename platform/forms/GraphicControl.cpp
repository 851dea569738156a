/*
 * Paint draws on a transparent picture the size of the control, and the picture is then copied
 * onto the widget. SetBounds sends bounds through the placement object, which adjusts them and
 * then records them. Messages come in through the control window made in the constructor and reach
 * the virtual WndProc, whose default passes them on.
 */
#include "platform/forms/GraphicControl.h"

#include <QPainter>

namespace velvane {

TGraphicControl::TGraphicControl(TComponent* owner, QWidget* parent)
    : QWidget(parent), TControl(owner, *this), placement_(new TControlPlacement(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    window_ = std::make_unique<TControlWindow>(this, [this](TMessage& m) { WndProc(m); });
}

TGraphicControl::~TGraphicControl()
{
    // The window record's procedure calls WndProc on this control, so it goes first, before the
    // rest of the control is torn down.
    window_.reset();
}

void TGraphicControl::SetBounds(int left, int top, int width, int height)
{
    setGeometry(placement_->Place(QRect(left, top, width, height)));
    // Records the bounds as placed, after the widget has them.
    placement_->Remember();
}

void TGraphicControl::setVisible(bool visible)
{
    if (VisibleChanging(visible)) QWidget::setVisible(visible);
}

void TGraphicControl::WndProc(TMessage& message)
{
    message.Result = DefWindowProcA(Handle(), message.Msg, message.WParam, message.LParam);
}

void TGraphicControl::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0) return;
    // A new picture is made only when the size changes; otherwise the old one is cleared and
    // reused.
    if (picture_.size() != size()) picture_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    // Clear: the parent shows wherever Paint draws nothing.
    picture_.fill(Qt::transparent);
    TCanvas canvas(picture_);
    // Points canvas_ at the local canvas for Paint, and sets it back to null on leaving, even if
    // Paint throws, so Canvas() is null outside a paint.
    struct Bind {
        TCanvas*& slot;
        Bind(TCanvas*& s, TCanvas* c) : slot(s) { slot = c; }
        ~Bind() { slot = nullptr; }
    } bind(canvas_, &canvas);
    Paint();
    QPainter(this).drawImage(0, 0, picture_);
}

} // namespace velvane
