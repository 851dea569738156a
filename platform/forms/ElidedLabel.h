#pragma once
// TElidedLabel: a label for a value that may be longer than its room (a
// path, an address, a status): what does not fit is left out in the middle
// with an ellipsis, never cut at the edge. The label keeps the whole text,
// and shows it as its tip while it is shortened.

#include <QLabel>

namespace velvane {

class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    TElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

    // The text as drawn in the room the label has now.
    QString ShownText() const;
    // Room for a little of the text only: a layout may give it less than
    // the whole text needs.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect Room() const;
    QString tip_;  // the tip this label set, if the owner set none
};

} // namespace velvane
