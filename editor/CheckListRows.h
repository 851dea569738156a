#pragma once
// The rows of the image list: each entry is one line of text beside its
// check box, so every row is as high as one and the list lays itself out
// without shaping the text of each entry, which for a long document took
// seconds at its first show. The rows are as wide as the widest entry, so the
// list still scrolls far enough to show the longest.

#include <QSize>
#include <QStyledItemDelegate>

class QListWidget;

namespace velvane {

class TCheckListRows : public QStyledItemDelegate {
public:
    // Sets itself up as the list's delegate, the list's rows as uniform.
    explicit TCheckListRows(QListWidget* list);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QListWidget* list_;
    mutable QSize size_;  // empty while the entries changed since it was taken
};

} // namespace velvane
