/*
 * Puts the class library's push button on a QPushButton. Each TButton passes library messages
 * through its own TControlWindow to WndProc, turns Qt's clicked signal into Click, and follows the
 * application's focus moves to keep active_ (whether Return clicks it now) and its style current.
 * Setting Default or Cancel installs at most one DialogKeys filter per window. That filter clicks
 * the first visible, enabled button that is the active default or has Cancel set, for a Return or
 * Escape no child took. Tab orders read while a form loads are held until Loaded places them.
 */
#include "platform/forms/PushButton.h"

#include "platform/forms/Screen.h"
#include "platform/forms/TabOrder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace velvane {

namespace {

// Return and Escape that no control of the window took: they click the
// window's default and cancel buttons.
class DialogKeys : public QObject {
public:
    // The object name lets InstallOn find the filter again; as a child of the window it is deleted
    // with it.
    explicit DialogKeys(QWidget* window) : QObject(window) { setObjectName(QStringLiteral("velvane-dialog-keys")); }

    static void InstallOn(QWidget* window)
    {
        // A second Default or Cancel button in the same window shares the filter already there.
        if (window->findChild<DialogKeys*>(QStringLiteral("velvane-dialog-keys"), Qt::FindDirectChildrenOnly))
            return;
        window->installEventFilter(new DialogKeys(window));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only keys delivered to the window itself, that no child accepted, are looked at; false
        // lets every other event through untouched.
        if (event->type() != QEvent::KeyPress || watched != parent()) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (!enter && key != Qt::Key_Escape) return false;
        // Buttons are tried in findChildren order, so with two Cancel buttons the first one found
        // visible and enabled is clicked.
        for (QPushButton* candidate : static_cast<QWidget*>(parent())->findChildren<QPushButton*>()) {
            auto* button = dynamic_cast<TButton*>(candidate);
            if (!button || !button->isVisible() || !button->isEnabled()) continue;
            // Return takes the button that is the active default at this moment (see FocusMoved);
            // Escape takes any button with Cancel set.
            if (enter ? !button->ActiveDefault() : !button->Cancel()) continue;
            button->click();
            // Returning true eats the key, so the window does nothing more with it.
            return true;
        }
        return false;
    }
};

} // namespace

TButton::TButton(TComponent* owner, QWidget* parent) : QPushButton(parent), TControl(owner, *this)
{
    // A focused button clicks on Return, as on Space.
    setAutoDefault(true);
    // Messages reach the virtual WndProc, so a subclass's override sees them.
    window_ = std::make_unique<TControlWindow>(this, [this](TMessage& m) { WndProc(m); });
    connect(this, &QPushButton::clicked, this, [this] { Click(); });
    // Without a QApplication no focus move is followed, and active_ changes only through
    // SetDefault.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        focusWatch_ = connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusMoved(now); });
}

TButton::~TButton()
{
    // Qt moves the focus away only after this part of the button is gone.
    disconnect(focusWatch_);
    // The window record, whose callback calls WndProc on this button, goes while the button is
    // still whole rather than after its base parts.
    window_.reset();
}

String TButton::Caption() const { return text().toStdString(); }

void TButton::SetCaption(const String& caption) { setText(QString::fromStdString(caption)); }

void TButton::SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }

void TButton::setVisible(bool visible)
{
    // When VisibleChanging returns false, Qt's visibility is left as it was.
    if (VisibleChanging(visible)) QPushButton::setVisible(visible);
}

int TButton::TabOrder() const
{
    // During loading an order read but not yet placed is reported as read; otherwise the button's
    // actual place.
    return Loading() && loadedTabOrder_ >= 0 ? loadedTabOrder_ : TabOrderOf(this);
}

void TButton::SetTabOrder(int value)
{
    // A later control of the same form may not exist yet.
    if (Loading()) {
        loadedTabOrder_ = value;
        return;
    }
    // The qualified name calls the free function, not this member.
    velvane::SetTabOrder(this, value);
}

void TButton::Loaded()
{
    TControl::Loaded();
    // Every button of this parent read with an order takes its place now,
    // smallest order first, so that each ends where it was asked to.
    QWidget* parent = parentWidget();
    if (!parent) {
        loadedTabOrder_ = -1;  // without a parent there is no order to take
        return;
    }
    // Each sibling's Loaded runs this pass; the first one places every waiting sibling and clears
    // their orders, so later passes find nothing.
    std::vector<TButton*> placed;
    for (QPushButton* child : parent->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (auto* button = dynamic_cast<TButton*>(child); button && button->loadedTabOrder_ >= 0)
            placed.push_back(button);
    // Placing smallest first keeps earlier places fixed: orders read as 2, 0, 1 are set as 0, 1,
    // 2. The stable sort keeps findChildren order for equal orders.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const TButton* a, const TButton* b) { return a->loadedTabOrder_ < b->loadedTabOrder_; });
    for (TButton* button : placed) {
        const int order = button->loadedTabOrder_;
        // Cleared before placing, so TabOrder reports the real place and no later pass moves it
        // again.
        button->loadedTabOrder_ = -1;
        velvane::SetTabOrder(button, order);
    }
}

void TButton::SetDefault(bool value)
{
    if (value == default_) return;
    default_ = value;
    setDefault(value);
    // The filter goes on the window that holds the button at this call.
    if (value) DialogKeys::InstallOn(window());
    // Restyle at once against the current focus, since the focus need not move.
    FocusMoved(QApplication::focusWidget());
}

void TButton::SetCancel(bool value)
{
    // Clearing Cancel leaves the filter installed; it then passes over this button.
    cancel_ = value;
    if (value) DialogKeys::InstallOn(window());
}

void TButton::FocusMoved(QWidget* now)
{
    // A move in another window says nothing about this one.
    if (now && now->window() != window()) return;
    // With no focus widget, a Default button is active. Example: Default OK, focus in an edit, OK
    // is active; focus moves to another button, which becomes active and OK does not.
    const bool active = now == this || (default_ && !qobject_cast<QPushButton*>(now));
    active_ = active;
    SetButtonStyle(active);
}

TForm* TButton::ParentForm() const
{
    const QWidget* top = window();
    // A linear search of the screen's forms for the one whose widget is this window.
    for (int i = 0; i < Screen().FormCount(); ++i)
        if (Screen().Forms(i)->Widget() == top) return Screen().Forms(i);
    return nullptr;
}

void TButton::Click()
{
    // mrNone leaves the form's ModalResult alone, as does a button whose window is no listed form.
    if (ModalResult != mrNone)
        if (TForm* form = ParentForm()) form->ModalResult = ModalResult;
    // OnClick runs after ModalResult is set, so a handler already sees the form's new value.
    if (OnClick) OnClick(this);
}

void TButton::SetOwnerDraw(bool value)
{
    ownerDraw_ = value;
    // Repaint so the switch between Qt's face and the owner-drawn one shows at once.
    update();
}

void TButton::WndProc(TMessage& message)
{
    // Unhandled messages get the default window procedure for the button's handle.
    message.Result = DefWindowProcA(Handle(), message.Msg, message.WParam, message.LParam);
}

// The base only repaints; a subclass overrides it to change its look.
void TButton::SetButtonStyle(bool) { update(); }

void TButton::paintEvent(QPaintEvent* event)
{
    if (!ownerDraw_) {
        QPushButton::paintEvent(event);
        return;
    }
    if (width() <= 0 || height() <= 0) return;
    // The picture is kept between paints and remade only on a size change; it is not cleared here,
    // so the handler paints whatever it needs fresh.
    if (picture_.size() != size()) picture_ = QImage(size(), QImage::Format_RGB32);
    TCanvas canvas(picture_);
    TDrawItemStruct item;
    // Qt's pressed, enabled and focus states become the owner-draw flags.
    item.itemState = (isDown() ? ODS_SELECTED : 0) | (isEnabled() ? 0 : ODS_DISABLED) | (hasFocus() ? ODS_FOCUS : 0);
    item.Canvas = &canvas;
    item.rcItem = ClientRect();
    item.hwndItem = Handle();
    Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    QPainter(this).drawImage(0, 0, picture_);
}

} // namespace velvane
