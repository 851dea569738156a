// The editor's image list with long documents: laid out without measuring
// each entry, as wide as its widest entry, and no heavier than a plain list.

#include "editor/Main.h"

#include "editor/ImageListDocument.h"
#include "platform/forms/Application.h"
#include "tests/support/QtApp.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/TempEnv.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QListWidget>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStackedWidget>

#include <malloc.h>

#include <string>
#include <vector>

using namespace velvane;

namespace {

// Passes every call on to the list's own delegate, counting the sizes asked.
class CountingRows : public QAbstractItemDelegate {
public:
    explicit CountingRows(QAbstractItemDelegate* inner) : inner_(inner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        inner_->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++asked;
        return inner_->sizeHint(option, index);
    }
    mutable int asked = 0;

private:
    QAbstractItemDelegate* inner_;
};

struct Painted : QObject {
    bool eventFilter(QObject*, QEvent* event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
    bool painted = false;
};

class CheckListRowsTest : public testing::Test {
protected:
    CheckListRowsTest()
    {
        test::EnsureApplication();
        TMainForm::WatchConnection = false;
        form = Application->CreateForm<TMainForm>();
    }
    ~CheckListRowsTest() override { delete form; }

    // Opens the entries as a document, on the list's page of a shown window.
    void Open(const std::vector<TImageEntry>& entries)
    {
        const String path = env.Path("lista.vnx");
        WriteImageList(path, entries);
        dialogs.Queue(ModalAnswer(mrOk, path));
        form->AbrirClick(nullptr);
    }

    // Focus entering the address box at the first show brings the browser
    // page to the front: the list's page is asked for until it is painted.
    void ShowList()
    {
        form->Show();
        form->Notebook->resize(300, 200);
        Painted painted;
        form->CheckList->viewport()->installEventFilter(&painted);
        EXPECT_TRUE(test::ProcessEventsUntil([&] {
            form->Notebook->setCurrentIndex(1);
            return painted.painted;
        }));
        form->CheckList->viewport()->removeEventFilter(&painted);
    }

    int Reach() const { return form->CheckList->horizontalScrollBar()->maximum() + form->CheckList->viewport()->width(); }

    test::TempEnv env;
    test::ScriptedResponder dialogs;
    TMainForm* form = nullptr;
};

std::vector<TImageEntry> Numbered(int count, const String& stem = "/home/user/Imagens/foto-")
{
    std::vector<TImageEntry> entries;
    for (int i = 0; i < count; ++i) entries.push_back({stem + std::to_string(i) + ".jpg", i % 3 != 0});
    return entries;
}

} // namespace

TEST_F(CheckListRowsTest, ALongDocumentShowsWithoutMeasuringEachEntry)
{
    Open(Numbered(5000));
    CountingRows counting(form->CheckList->itemDelegate());
    form->CheckList->setItemDelegate(&counting);
    ShowList();
    EXPECT_EQ(form->CheckList->count(), 5000);
    EXPECT_LT(counting.asked, 10);
    form->CheckList->setItemDelegate(nullptr);
}

TEST_F(CheckListRowsTest, TheListScrollsAsFarAsItsWidestEntry)
{
    std::vector<TImageEntry> entries = Numbered(200);
    const String longest = "/home/user/Imagens/uma pasta de nome muito, muito comprido/WWWWWWWWWWWWWWWWWWWW.jpg";
    entries.insert(entries.begin() + 57, {longest, true});
    Open(entries);
    ShowList();
    const QFontMetrics metrics(form->CheckList->font());
    const int wide = metrics.horizontalAdvance(QString::fromStdString(longest));
    EXPECT_GE(Reach(), wide);

    // An entry added later widens the rows; a document of short ones narrows them.
    const String longer = longest + "/e mais um pedaço do nome.jpg";
    form->AddEntry(longer, false);
    ShowList();
    EXPECT_GE(Reach(), metrics.horizontalAdvance(QString::fromStdString(longer)));
    Open({{"/a.jpg", true}, {"/b.jpg", false}});
    ShowList();
    EXPECT_EQ(form->CheckList->horizontalScrollBar()->maximum(), 0);
}

// The heap each entry of an open document takes, against the same entries
// in a plain list of checkable items: what a second batch of entries adds,
// so that what either list holds whatever its length is left out.
TEST_F(CheckListRowsTest, AnEntryWeighsNoMoreThanInAPlainList)
{
    const auto inUse = [] { return static_cast<long>(mallinfo2().uordblks); };
    constexpr int batch = 20000;
    ShowList();
    Open(Numbered(batch));
    ShowList();
    const long one = inUse();
    Open(Numbered(2 * batch));
    ShowList();
    const long window = (inUse() - one) / batch;

    QListWidget plain;
    plain.resize(300, 200);
    plain.show();
    const auto fill = [&](int count) {
        plain.clear();
        for (const TImageEntry& entry : Numbered(count)) {
            auto* item = new QListWidgetItem(QString::fromStdString(entry.Text));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
            plain.addItem(item);
        }
        Painted painted;
        plain.viewport()->installEventFilter(&painted);
        EXPECT_TRUE(test::ProcessEventsUntil([&] { return painted.painted; }));
        plain.viewport()->removeEventFilter(&painted);
        return inUse();
    };
    const long plainOne = fill(batch);
    const long plainEntry = (fill(2 * batch) - plainOne) / batch;
    EXPECT_LE(window, plainEntry) << "bytes an entry";
}
