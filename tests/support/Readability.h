#pragma once
// Whether everything on a window can be read, measured from the window's own
// pixels: each text and glyph against what it stands on (at least 4.5:1);
// each text whole, not cut at its box's edge or the window's; and no text
// smaller than the desktop's font.
//
// A text or glyph is found by taking it away for a moment (a clear text
// colour, no caption, no picture) and seeing which pixels change: the most
// common changed colour is its ink, the most common colour under it its
// ground (the looks turn text smoothing off, so that text has one colour).
// A glyph is judged by its outline, the ink next to the ground. Disabled
// controls are left out of the contrast, as the guidelines leave them out,
// and a selected item's colours are the scheme's own.

#include "components/controls/VELCustomButton.h"
#include "platform/forms/ElidedLabel.h"
#include "platform/graphics/Contrast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace velvane::test {

// qt6ct's "darker" colour scheme, role by role, as a user picks it.
inline QPalette DarkerScheme()
{
    QPalette p;
    const std::pair<QPalette::ColorRole, QRgb> roles[] = {
        {QPalette::WindowText, 0xFFFFFF}, {QPalette::Button, 0x424245},      {QPalette::Light, 0x979797},
        {QPalette::Midlight, 0x5E5C5B},   {QPalette::Dark, 0x302F2E},        {QPalette::Mid, 0x4A4947},
        {QPalette::Text, 0xFFFFFF},       {QPalette::BrightText, 0xFFFFFF},  {QPalette::ButtonText, 0xFFFFFF},
        {QPalette::Base, 0x3D3D3D},       {QPalette::Window, 0x222020},      {QPalette::Shadow, 0xE7E4E0},
        {QPalette::Highlight, 0x12608A},  {QPalette::HighlightedText, 0xF9F9F9}, {QPalette::Link, 0x0986D3},
        {QPalette::LinkVisited, 0xA70B06}, {QPalette::AlternateBase, 0x5C5B5A}, {QPalette::ToolTipBase, 0x3F3F36},
        {QPalette::ToolTipText, 0xFFFFFF}};
    for (const auto& [role, rgb] : roles) p.setColor(role, QColor(rgb));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x808080));
    return p;
}

struct Look {
    const char* name;
    QPalette palette;
    int points;
};

// Qt's own light palette at a usual 9 points, the dark scheme at 14.
inline std::vector<Look> Looks()
{
    return {{"light, 9 pt", QApplication::style()->standardPalette(), 9}, {"dark, 14 pt", DarkerScheme(), 14}};
}

// The look on the whole application while it lives, as a desktop sets it.
class LookApplied {
public:
    explicit LookApplied(const Look& look) : palette_(QApplication::palette()), font_(QApplication::font())
    {
        QApplication::setPalette(look.palette);
        // Text drawn without smoothing, so that its own colour is the one
        // most of its pixels have.
        QFont font(QStringLiteral("DejaVu Sans"), look.points);
        font.setStyleStrategy(QFont::NoAntialias);
        QApplication::setFont(font);
    }
    ~LookApplied()
    {
        QApplication::setPalette(palette_);
        QApplication::setFont(font_);
    }

private:
    QPalette palette_;
    QFont font_;
};

namespace readable {

inline std::string Hex(QRgb c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", c & 0xFFFFFFu);
    return text;
}

// A text as drawn: "&x" underlines x, "&&" is "&".
inline QString WithoutMnemonics(QString text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

struct Ink {
    int pixels = 0;
    QRect box;
    QRgb ink = 0, ground = 0;
};

inline QRgb Commonest(const QHash<QRgb, int>& counts)
{
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most || (it.value() == most && it.key() < best)) best = it.key(), most = it.value();
    return best;
}

// The pixels of region where the two pictures differ; for an outline, only
// those next to an unchanged pixel.
inline Ink Between(const QImage& with, const QImage& without, const QRegion& region, bool outline)
{
    Ink ink;
    QHash<QRgb, int> inks, grounds, strong;
    const auto changed = [&](int x, int y) {
        return with.rect().contains(x, y) && with.pixel(x, y) != without.pixel(x, y);
    };
    for (const QRect& r : region)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                if (!changed(x, y)) continue;
                ++ink.pixels;
                ink.box |= QRect(x, y, 1, 1);
                if (outline && changed(x - 1, y) && changed(x + 1, y) && changed(x, y - 1) && changed(x, y + 1)) continue;
                ++inks[with.pixel(x, y)];
                ++grounds[without.pixel(x, y)];
                // A smoothed picture's faint fringe is not its outline.
                if (outline && ContrastRatio(with.pixel(x, y), without.pixel(x, y)) >= 1.5) ++strong[with.pixel(x, y)];
            }
    ink.ink = Commonest(strong.isEmpty() ? inks : strong);
    ink.ground = Commonest(grounds);
    return ink;
}

// A control's text taken away and given back.
struct Item {
    enum Fit { Whole, HeightOnly, Scrolls };
    QWidget* widget;
    QString text;  // as drawn
    Fit fit;       // Whole: cut if narrower or lower; HeightOnly: the text scrolls sideways
    std::function<void()> hide, show;
};

inline std::function<void()> ClearText(QWidget* w, const std::vector<QPalette::ColorRole>& roles)
{
    const bool own = w->testAttribute(Qt::WA_SetPalette);
    const QPalette before = w->palette();
    QPalette clear = before;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : roles) clear.setColor(group, role, Qt::transparent);
    w->setPalette(clear);
    return [w, own, before] { w->setPalette(own ? before : QPalette()); };
}

inline std::vector<Item> TextsOf(QWidget* window)
{
    using R = QPalette::ColorRole;
    std::vector<Item> items;
    const auto add = [&](QWidget* w, const QString& text, Item::Fit fit, std::vector<R> roles) {
        if (text.trimmed().isEmpty()) return;
        auto restore = std::make_shared<std::function<void()>>();
        items.push_back({w, text, fit, [w, roles, restore] { *restore = ClearText(w, roles); },
                         [restore] { (*restore)(); }});
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow()) continue;
        if (auto* b = dynamic_cast<TVELCustomButton*>(w)) {
            if (b->GetDrawText().empty()) continue;
            items.push_back({w, WithoutMnemonics(QString::fromStdString(b->Caption())), Item::Whole,
                             [b] { b->SetUseCaption(false); }, [b] { b->SetUseCaption(true); }});
        } else if (auto* value = dynamic_cast<TElidedLabel*>(w)) {
            add(w, value->ShownText(), Item::Whole, {R::WindowText});
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            add(w, label->buddy() ? WithoutMnemonics(label->text()) : label->text(), Item::Whole, {R::WindowText});
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            add(w, WithoutMnemonics(button->text()), Item::Whole, {R::WindowText, R::ButtonText});
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            add(w, WithoutMnemonics(box->title()), Item::Whole, {R::WindowText, R::Text, R::ButtonText});
        } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable()) {
            add(w, combo->currentText(), Item::Whole, {R::ButtonText, R::Text, R::WindowText});
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            add(w, edit->text(), Item::HeightOnly, {R::Text});
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            if (view->model() && view->model()->rowCount(view->rootIndex()) > 0)
                add(w, QStringLiteral("(items)"), Item::Scrolls, {R::Text});
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            add(w, memo->toPlainText(), Item::Scrolls, {R::Text});
        } else if (qobject_cast<QMenuBar*>(w)) {
            add(w, QStringLiteral("(menus)"), Item::Scrolls, {R::ButtonText, R::WindowText, R::Text});
        }
    }
    return items;
}

// The part of the window a control draws its own text on.
inline QRegion RegionOf(QWidget* w, QWidget* window)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        return QRect(area->viewport()->mapTo(window, QPoint()), area->viewport()->size()) & window->rect();
    QRegion region = QRect(w->mapTo(window, QPoint()), w->size()) & window->rect();
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(window) && !child->isWindow())
            region -= QRect(child->mapTo(window, QPoint()), child->size());
    return region;
}

inline QImage Picture(QWidget* window) { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }

inline std::string Name(QWidget* w, const QString& text)
{
    const QString name = w->objectName().isEmpty() ? QString::fromUtf8(w->metaObject()->className()) : w->objectName();
    return name.toStdString() + " \"" + text.left(40).toStdString() + "\"";
}

inline void JudgeContrast(std::vector<std::string>& faults, QWidget* w, const std::string& what, const Ink& ink)
{
    if (!w->isEnabled()) return;
    const double ratio = ContrastRatio(ink.ink, ink.ground);
    if (ratio >= ReadableContrast) return;
    std::ostringstream out;
    out.precision(2);
    out << std::fixed << what << ": " << ratio << ":1, " << Hex(ink.ink) << " on " << Hex(ink.ground);
    faults.push_back(out.str());
}

} // namespace readable

// Everything on a shown window that cannot be read, one line each. With
// VELVANE_SHOTS naming a folder, the window's picture goes there as
// name-points-scheme.png, to be seen by eye.
inline std::vector<std::string> Unreadable(QWidget* window, const std::string& name = "window")
{
    using namespace readable;
    std::vector<std::string> faults;
    const QImage whole = Picture(window);
    if (const char* shots = std::getenv("VELVANE_SHOTS"))
        whole.save(QStringLiteral("%1/%2-%3-%4.png")
                       .arg(QString::fromUtf8(shots), QString::fromStdString(name).replace(' ', '-'))
                       .arg(QApplication::font().pointSize())
                       .arg(QApplication::palette().window().color().lightness() < 128 ? "dark" : "light"));
    for (Item& item : TextsOf(window)) {
        item.hide();
        const QImage without = Picture(window);
        item.show();
        const Ink ink = Between(whole, without, RegionOf(item.widget, window), false);
        const std::string what = Name(item.widget, item.text);
        if (ink.pixels == 0) {
            faults.push_back(what + ": nothing of it shows");
            continue;
        }
        JudgeContrast(faults, item.widget, what, ink);
        if (QFontInfo(item.widget->font()).pixelSize() < QFontInfo(QApplication::font()).pixelSize())
            faults.push_back(what + ": smaller than the desktop's font");
        if (item.fit == Item::Scrolls) continue;
        const QRect needed = QFontMetrics(item.widget->font()).tightBoundingRect(item.text.trimmed());
        const bool narrow = item.fit == Item::Whole && ink.box.width() + 2 < needed.width();
        // Only letters of some height tell a cut top or bottom ("----" does not).
        const bool low = needed.height() >= QFontMetrics(item.widget->font()).xHeight() &&
                         ink.box.height() + 2 < needed.height();
        if (narrow || low)
            faults.push_back(what + ": cut, " + std::to_string(ink.box.width()) + "x" + std::to_string(ink.box.height()) +
                             " of " + std::to_string(needed.width()) + "x" + std::to_string(needed.height()));
    }

    // Glyphs: with the control's text away, once with the picture and once
    // without.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow()) continue;
        std::function<void()> hide, show, textBack;
        if (auto* b = dynamic_cast<TVELCustomButton*>(w)) {
            if (b->ImageList() ? !b->ImageList()->IsValidImage(b->ListIndex(), b->ImageIndex()) : b->Glyph().Empty())
                continue;
            const bool caption = b->UseCaption();
            b->SetUseCaption(false);
            textBack = [b, caption] { b->SetUseCaption(caption); };
            if (b->ImageList()) {
                const int index = b->ImageIndex();
                hide = [b] { b->SetIndex(0, 9999); };
                show = [b, index] { b->SetIndex(0, index); };
            } else {
                auto kept = std::make_shared<TBitmap>();
                kept->Assign(b->Glyph());
                hide = [b] { b->SetGlyph(nullptr); };
                show = [b, kept] { b->SetGlyph(kept.get()); };
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->icon().isNull()) {
            textBack = button->text().isEmpty() ? std::function<void()>([] {})
                                                : ClearText(w, {QPalette::WindowText, QPalette::ButtonText});
            const QSize size = button->iconSize();
            hide = [button] { button->setIconSize(QSize(0, 0)); };
            show = [button, size] { button->setIconSize(size); };
            // A flat tool button has no face: its glyph stands on the bar.
            if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->autoRaise()) {
                hide = [tool] { tool->setVisible(false); };
                show = [tool] { tool->setVisible(true); };
            }
        } else {
            continue;
        }
        const QImage with = Picture(window);
        hide();
        const QImage without = Picture(window);
        show();
        textBack();
        const Ink ink = Between(with, without, RegionOf(w, window), true);
        const std::string what = Name(w, QStringLiteral("(glyph)"));
        if (ink.pixels == 0) faults.push_back(what + ": nothing of it shows");
        else JudgeContrast(faults, w, what, ink);
    }
    return faults;
}

} // namespace velvane::test
