#pragma once
// TControl: what every control of the windows has as the class library's
// controls have it, beside its Qt widget: bounds, a hint and help settings
// that stored forms keep, its own Visible, and the parent a stored form
// gives it. TButton and TGraphicControl derive from it.
//
// Visible is the control's own switch, not whether it shows now: a control
// in a window that is not shown yet, or one without a parent, is still
// Visible until it is hidden. A control without a parent never shows as a
// window of its own; it shows once it has a parent.

#include "platform/classes/Component.h"
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <vector>

class QWidget;

namespace velvane {

class TForm;

enum class THelpType : std::uint8_t { htKeyword, htContext };
const std::vector<String>& HelpTypeIdents();

class TControl : public TComponent {
public:
    // widget is the control itself, as a Qt widget.
    TControl(TComponent* owner, QWidget& widget);
    const char* ClassName() const override { return "TControl"; }

    // Position in the parent's client area, and size.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    virtual void SetBounds(int left, int top, int width, int height) = 0;
    TRect ClientRect() const { return TRect{0, 0, Width(), Height()}; }

    bool Enabled() const;
    void SetEnabled(bool value);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool value);
    // The tip the control shows (its tool tip).
    String Hint() const;
    void SetHint(const String& value);

    // Kept for stored forms; no help viewer reads them.
    THelpType HelpType = THelpType::htContext;
    String HelpKeyword;
    int HelpContext = 0;

    // Tag, then Left, Top, Width, Height, Hint, HelpType, HelpKeyword and
    // HelpContext, as the class library lists them.
    void DeclareProperties(TPropertyList& list) override;

protected:
    // A control read into a window takes the window as its parent first.
    void ReadState(TReader& reader) override;
    // The widget's setVisible asks this first: it records the control's own
    // Visible and answers whether the widget may follow now.
    bool VisibleChanging(bool visible);

private:
    void SetParentComponent(TForm* form);

    QWidget& widget_;
    bool visible_ = true;
};

} // namespace velvane
