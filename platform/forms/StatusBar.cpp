#include "platform/forms/StatusBar.h"

#include "platform/rtl/ErrorTexts.h"
#include "platform/rtl/Exceptions.h"

#include "platform/forms/ElidedLabel.h"
#include "platform/forms/FormLook.h"

namespace velvane {

TStatusBar::TStatusBar(std::initializer_list<int> widths)
{
    int index = 0;
    for (int width : widths) {
        // A status too long for its panel is shortened, not cut.
        auto* label = new TElidedLabel;
        label->setObjectName(QStringLiteral("Panel%1").arg(index));
        label->setMinimumWidth(width);
        if (++index < static_cast<int>(widths.size())) label->setMaximumWidth(width);
        panels_.push_back(label);
    }
}

TStatusBar::TStatusBar(QStatusBar* bar, std::initializer_list<int> widths) : TStatusBar(widths) { PlaceIn(bar); }

TStatusBar::~TStatusBar()
{
    if (bar_) return;
    for (QLabel* label : panels_) delete label;
}

void TStatusBar::PlaceIn(QStatusBar* bar)
{
    if (bar_) return;
    bar_ = bar;
    // A fixed panel's width stands beside the classic font and grows with
    // the bar's (measured only now, see the constructor); the last one
    // stretches anyway.
    const double growth = FontGrowth(bar->font());
    for (QLabel* label : panels_)
        if (label != panels_.back()) label->setFixedWidth(static_cast<int>(label->minimumWidth() * growth));
    // The last panel stretches over what is left.
    for (QLabel* label : panels_) bar->addWidget(label, label == panels_.back() ? 1 : 0);
}

QLabel* TStatusBar::At(int index) const
{
    if (index < 0 || index >= PanelCount())
        throw EListError(ErrorText(TErrorText::ListIndex, {index}));
    return panels_[static_cast<size_t>(index)];
}

String TStatusBar::Panel(int index) const { return At(index)->text().toStdString(); }

void TStatusBar::SetPanel(int index, const String& text) { At(index)->setText(QString::fromStdString(text)); }

} // namespace velvane
