#include "editor/CheckListRows.h"

#include <QFontMetricsF>
#include <QListWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace velvane {

namespace {

// How many of the entries that look widest are measured for real: the look
// adds up each character's own width, which kerning and shaping change by a
// few pixels only.
constexpr std::size_t kMeasured = 16;

// The entry's width as the sum of its characters' widths, each taken once.
class WidthGuess {
public:
    explicit WidthGuess(const QFont& font) : metrics_(font), widths_(0x10000, -1.0f) {}

    float operator()(const QString& text)
    {
        float sum = 0;
        for (const QChar c : text) {
            float& width = widths_[c.unicode()];
            if (width < 0) width = static_cast<float>(metrics_.horizontalAdvance(c));
            sum += width;
        }
        return sum;
    }

private:
    QFontMetricsF metrics_;
    std::vector<float> widths_;
};

} // namespace

TCheckListRows::TCheckListRows(QListWidget* list) : QStyledItemDelegate(list), list_(list)
{
    list->setUniformItemSizes(true);
    list->setItemDelegate(this);
    QAbstractItemModel* model = list->model();
    const auto forget = [this] { size_ = QSize(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(model, &QAbstractItemModel::modelReset, this, forget);
    // A check box clicked changes no width.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole)) size_ = QSize();
            });
}

QSize TCheckListRows::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (size_.isValid()) return size_;
    const int count = list_->count();
    if (count == 0) return QStyledItemDelegate::sizeHint(option, index);
    WidthGuess guess(option.font);
    std::vector<std::pair<float, int>> widest;
    widest.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) widest.emplace_back(guess(list_->item(row)->text()), row);
    const std::size_t measured = std::min(kMeasured, widest.size());
    std::partial_sort(widest.begin(), widest.begin() + static_cast<std::ptrdiff_t>(measured), widest.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    QSize size;
    for (std::size_t i = 0; i < measured; ++i)
        size = size.expandedTo(QStyledItemDelegate::sizeHint(option, list_->model()->index(widest[i].second, 0)));
    size_ = size;
    return size_;
}

} // namespace velvane
