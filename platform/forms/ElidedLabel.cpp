#include "platform/forms/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace velvane {

QRect TElidedLabel::Room() const
{
    // The indent counts on the left, where this system's labels start.
    return contentsRect().adjusted(std::max(indent(), 0), 0, 0, 0);
}

QString TElidedLabel::ShownText() const { return fontMetrics().elidedText(text(), Qt::ElideMiddle, Room().width()); }

QSize TElidedLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    return {std::min(whole.width(), fontMetrics().horizontalAdvance(QStringLiteral("M…M")) + m.left() + m.right()),
            whole.height()};
}

void TElidedLabel::paintEvent(QPaintEvent* event)
{
    if (!pixmap().isNull() || textFormat() == Qt::RichText) return QLabel::paintEvent(event);
    QFrame::paintEvent(event);
    const QString shown = ShownText();
    // A tip the owner set stays; ours tells the whole text while it is shortened.
    if (toolTip() == tip_) {
        tip_ = shown != text() ? text() : QString();
        setToolTip(tip_);
    }
    QPainter painter(this);
    style()->drawItemText(&painter, Room(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

} // namespace velvane
