#pragma once
// Small helpers for building the programs' windows out of Qt widgets.

#include <QFont>
#include <QString>
#include <QWidget>

namespace velvane {

// Gives a widget the name of the component it stands for.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

// The classic dialog font ("MS Sans Serif", 8 points), which the windows'
// stored places and sizes were laid out for; DejaVu Sans stands in where
// that is missing, so the windows look the same on every machine.
inline QFont ClassicFont()
{
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
    return font;
}

inline void SetClassicFont(QWidget* window) { window->setFont(ClassicFont()); }

// A window laid out in fixed places for the classic font takes the
// desktop's font instead, and grows where its text then needs more room:
// each control's need (its minimum size hint) against the room it has gives
// a factor across and one down, and the window, every place and every fixed
// size on it grow by them, so the layout keeps its shape. The laid-out sizes
// are the least: a window never shrinks below them.
void FitToFont(QWidget* window);

// How much larger than the classic font the font is (1 when not larger),
// for sizes fixed in pixels that should grow with the text.
double FontGrowth(const QFont& font);

// Paints the widget's own area flat in its window colour instead of the
// style's shading (a tool bar's gradient): the library's buttons on it have
// faces of that colour, and a face and what it sits on are one colour. A
// tool bar's chevron (shown when the bar is too narrow for its buttons) is
// drawn in the window's text colour, to read on any scheme.
void PaintFlat(QWidget* widget);

} // namespace velvane
