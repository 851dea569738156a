#include "platform/forms/FormLook.h"

#include "platform/forms/Control.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QLayout>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velvane {

namespace {

// The chevron of a tool bar too narrow for its buttons, in the window's
// text colour: the style's own picture is dark whatever the scheme, and
// sinks into a dark one. Each size is drawn for itself, unscaled.
QIcon Chevron(const QPalette& palette)
{
    // Two arrow heads on a grid of seven by seven cells, each cell a block
    // of whole pixels, drawn for every size the style may ask: nothing is
    // scaled or smoothed into the bar's colour.
    static const char* const rows[] = {"       ", "XX XX  ", " XX XX ", "  XX XX", " XX XX ", "XX XX  ", "       "};
    QIcon icon;
    for (int size = 7; size <= 32; ++size) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        const int cell = size / 7, margin = (size - 7 * cell) / 2;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                if (rows[y][x] == 'X')
                    painter.fillRect(margin + x * cell, margin + y * cell, cell, cell,
                                     palette.color(QPalette::WindowText));
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

class FlatBackground : public QObject {
public:
    explicit FlatBackground(QWidget* widget) : QObject(widget)
    {
        more_ = widget->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        if (!more_) return;
        more_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == more_) {
            // The bar puts the style's picture back whenever it lays out.
            if (event->type() == QEvent::Paint &&
                (more_->icon().cacheKey() != chevron_.cacheKey() || palette_ != more_->palette().cacheKey())) {
                palette_ = more_->palette().cacheKey();
                chevron_ = Chevron(more_->palette());
                more_->setIcon(chevron_);
            }
            return false;
        }
        if (event->type() != QEvent::Paint || watched != parent()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        QPainter(widget).fillRect(widget->rect(), widget->palette().window());
        return true;
    }

private:
    QToolButton* more_ = nullptr;  // a child of the bar, as this is
    QIcon chevron_;
    qint64 palette_ = 0;
};

// Whether the widget has a place of its own, not one a layout gives it.
bool PlacedByHand(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    return parent && (!parent->layout() || parent->layout()->indexOf(const_cast<QWidget*>(w)) < 0);
}

// A part that a compound control places itself (a combo box's edit, a
// scroll area's bars): the control's own size covers it.
bool InnerPart(const QWidget* w)
{
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        if (p->objectName().startsWith(QStringLiteral("qt_"))) return true;
        const QWidget* holder = p->parentWidget();
        if (qobject_cast<const QComboBox*>(holder) || qobject_cast<const QAbstractSpinBox*>(holder) ||
            qobject_cast<const QAbstractScrollArea*>(holder))
            return true;
    }
    return false;
}

int Scaled(int value, double factor) { return static_cast<int>(std::lround(value * factor)); }

// Keeps the places and sizes a window was laid out with, and lays it out
// again, grown as its font needs, now and whenever its font changes.
class FontFit : public QObject {
public:
    explicit FontFit(QWidget* window) : QObject(window), window_(window), size_(window->size())
    {
        fixed_ = window->minimumSize() == window->maximumSize();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->window() != window || InnerPart(w)) continue;
            const bool byHand = PlacedByHand(w);
            if (byHand || w->minimumSize() != QSize(0, 0))
                parts_.push_back({w, byHand, w->geometry(), w->minimumSize(), w->minimumSize() == w->maximumSize()});
        }
        window->installEventFilter(this);
    }

    void Apply()
    {
        double across = 1, down = 1;
        for (const Part& p : parts_) {
            if (!p.widget || !p.byHand) continue;
            const QSize need = p.widget->minimumSizeHint();
            if (!need.isValid()) continue;
            if (p.place.width() > 0) across = std::max(across, double(need.width()) / p.place.width());
            if (p.place.height() > 0) down = std::max(down, double(need.height()) / p.place.height());
        }
        const auto grown = [&](const QRect& r) {
            const int left = Scaled(r.left(), across), top = Scaled(r.top(), down);
            return QRect(left, top, Scaled(r.left() + r.width(), across) - left,
                         Scaled(r.top() + r.height(), down) - top);
        };
        for (const Part& p : parts_) {
            QWidget* w = p.widget;
            if (!w) continue;
            if (p.least != QSize(0, 0)) w->setMinimumSize(Scaled(p.least.width(), across), Scaled(p.least.height(), down));
            if (p.fixed) w->setMaximumSize(w->minimumSize());
            if (!p.byHand) continue;
            const QRect r = grown(p.place);
            if (auto* control = dynamic_cast<TControl*>(w)) control->SetBounds(r.x(), r.y(), r.width(), r.height());
            else w->setGeometry(r);
        }
        const QSize size(Scaled(size_.width(), across), Scaled(size_.height(), down));
        if (fixed_) window_->setFixedSize(size);
        else window_->resize(window_->size().expandedTo(size));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The children take the new font after the window: lay out once
        // they all have it.
        if (watched == window_ && event->type() == QEvent::FontChange)
            QMetaObject::invokeMethod(this, [this] { Apply(); }, Qt::QueuedConnection);
        return false;
    }

private:
    struct Part {
        QPointer<QWidget> widget;
        bool byHand;
        QRect place;
        QSize least;
        bool fixed;
    };
    QWidget* window_;
    QSize size_;
    bool fixed_ = false;
    std::vector<Part> parts_;
};

} // namespace

double FontGrowth(const QFont& font)
{
    const QFontMetricsF now(font), then(ClassicFont());
    return std::max({1.0, now.height() / then.height(), now.averageCharWidth() / then.averageCharWidth()});
}

void FitToFont(QWidget* window)
{
    // The desktop's font, followed from now on.
    window->setFont(QFont());
    (new FontFit(window))->Apply();
}

void PaintFlat(QWidget* widget)
{
    widget->installEventFilter(new FlatBackground(widget));
}

} // namespace velvane
