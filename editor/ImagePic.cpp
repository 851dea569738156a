/*
 * A preview dialog shows a picture under a tool bar of three buttons: Btn_1 ends it as OK, Btn_2
 * as Cancel. FitPicture stores the picture, scales it down to the screen's free area when it is
 * larger, and sizes the window to it. SetPicture swaps the image without resizing. SetImageVisible
 * switches between the image and a text label in the same place. Two event filters on the window
 * make Escape end the dialog as Cancel and, on show, widen the window to fit its buttons.
 */
#include "editor/ImagePic.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace velvane {

namespace {

// Escape, pressed anywhere in the dialog, ends it as Cancel.
class EscapeCloses : public QObject {
public:
    // Parented to the window, so the filter goes with it.
    EscapeCloses(TForm* form, QObject* parent) : QObject(parent), form_(form) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only Escape key presses are taken; every other event goes on to the dialog.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        form_->ModalResult = mrCancel;
        return true;
    }

private:
    TForm* form_;
};

// As it shows, the window is made at least as wide as its buttons, whose
// captions grow with the desktop's font (the preview sets them after the
// picture's size).
class WideEnoughForItsButtons : public QObject {
public:
    WideEnoughForItsButtons(QWidget* toolBar, QWidget* window) : QObject(window), toolBar_(toolBar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show) return false;
        auto* window = static_cast<QWidget*>(watched);
        // The width the button row needs at the current font.
        const int need = toolBar_->layout()->minimumSize().width();
        // Only the width grows; a window 200 wide whose buttons need 260 becomes 260 wide at the
        // same height.
        if (window->width() < need) window->setFixedSize(need, window->height());
        // The show event still reaches the window.
        return false;
    }

private:
    QWidget* toolBar_;  // a child of the window
};

} // namespace

TFormPicture::TFormPicture(TComponent* owner) : TForm(owner)
{
    SetName("FormPicture");
    QWidget* window = Widget();
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetCaption("Imagem");
    Position = TPosition::poScreenCenter;
    KeyPreview = true;

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar = new QWidget(window);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setFixedHeight(30);  // at the classic font; see below
    auto* buttons = new QHBoxLayout(ToolBar);
    buttons->setContentsMargins(2, 2, 2, 2);
    Btn_1 = new TBitBtn(this, ToolBar);
    Btn_1->setObjectName("Btn_1");
    Btn_1->setToolTip("Remover imagem");
    Btn_1->setDefault(true);
    Btn_1->ModalResult = mrOk;
    Btn_2 = new TBitBtn(this, ToolBar);
    Btn_2->setObjectName("Btn_2");
    Btn_2->setToolTip("Voltar");
    Btn_2->ModalResult = mrCancel;
    Btn_3 = new TBitBtn(this, ToolBar);
    Btn_3->setObjectName("Btn_3");
    Btn_3->SetKind(TBitBtnKind::bkAll);
    Btn_3->setText("&Aplicar imagem");
    Btn_3->setToolTip("Aplicar imagem ao papel de parede");
    for (QWidget* b : {static_cast<QWidget*>(Btn_1), static_cast<QWidget*>(Btn_2), static_cast<QWidget*>(Btn_3)})
        buttons->addWidget(b);
    buttons->addStretch(1);
    // Higher where the desktop's font makes the buttons higher.
    ToolBar->setFixedHeight(std::max(30, buttons->minimumSize().height()));
    layout->addWidget(ToolBar);

    auto* area = new QWidget(window);
    auto* stack = new QVBoxLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    Image = new QLabel(area);
    Image->setObjectName("Image");
    Image->setAlignment(Qt::AlignCenter);
    MsgLabel = new QLabel("Imagem indisponível", area);
    MsgLabel->setObjectName("MsgLabel");
    MsgLabel->setAlignment(Qt::AlignCenter);
    MsgLabel->setVisible(false);
    stack->addWidget(Image, 1);
    stack->addWidget(MsgLabel, 1);
    layout->addWidget(area, 1);
    // The size before any picture is fitted.
    SetClientSize(219, 69);

    window->installEventFilter(new EscapeCloses(this, window));
    window->installEventFilter(new WideEnoughForItsButtons(ToolBar, window));
}

void TFormPicture::FitPicture(const QImage& picture)
{
    picture_ = picture;
    // Falls back to the primary screen, then to an 800 by 600 area when no screen is known.
    QScreen* screen = Widget()->screen() ? Widget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // Room for the frame the window manager puts around the window.
    constexpr int kFrameWidth = 16;
    constexpr int kFrameHeight = 48;
    const int toolBar = ToolBar->height();
    // Each side is at least 1. An available area of 1920 by 1040 with a 30-pixel tool bar leaves
    // 1904 by 962.
    const QSize room(std::max(area.width() - kFrameWidth, 1), std::max(area.height() - kFrameHeight - toolBar, 1));
    QSize shown = picture.size();
    // Only a picture larger than the room is scaled: 3000 by 2000 in 1904 by 962 becomes 1443 by
    // 962. The result is kept at least 1 by 1, so a very thin picture does not vanish.
    if (shown.width() > room.width() || shown.height() > room.height()) {
        shown = shown.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        Image->setPixmap(QPixmap::fromImage(picture.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else {
        Image->setPixmap(QPixmap::fromImage(picture));
    }
    // At least 200 wide, and as high as the picture plus the tool bar: 1443 by 992 in the example
    // above.
    SetClientSize(std::max(shown.width(), 200), shown.height() + toolBar);
}

void TFormPicture::SetPicture(const QImage& picture)
{
    picture_ = picture;
    // A null image clears the label and leaves the window's size as it is.
    Image->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

void TFormPicture::SetClientSize(int width, int height)
{
    // The whole window is fixed at this size, so the user cannot resize it.
    Widget()->setFixedSize(width, height);
}

int TFormPicture::ClientWidth() const { return Widget()->width(); }

int TFormPicture::ClientHeight() const { return Widget()->height(); }

void TFormPicture::SetImageVisible(bool visible)
{
    Image->setVisible(visible);
    MsgLabel->setVisible(!visible);
}

} // namespace velvane
