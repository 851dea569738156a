/*
 * Binds TControl, a streamable component, to the Qt widget it wraps. Position, size, enabled state
 * and hint are read from and written to that widget, and DeclareProperties exposes them with the
 * help fields to the filer by name. While a stored form is read, ReadState moves the widget onto
 * the form's window before the component reads its own properties.
 */
#include "platform/forms/Control.h"

#include "platform/classes/Filer.h"
#include "platform/forms/Form.h"

#include <QWidget>

namespace velvane {

const std::vector<String>& HelpTypeIdents()
{
    // HelpType is stored as an index into this list, so its order must follow THelpType's.
    static const std::vector<String> idents = {"htKeyword", "htContext"};
    return idents;
}

TControl::TControl(TComponent* owner, QWidget& widget) : TComponent(owner), widget_(widget) {}

int TControl::Left() const { return widget_.x(); }
int TControl::Top() const { return widget_.y(); }
int TControl::Width() const { return widget_.width(); }
int TControl::Height() const { return widget_.height(); }

bool TControl::Enabled() const { return widget_.isEnabled(); }
void TControl::SetEnabled(bool value) { widget_.setEnabled(value); }

void TControl::SetVisible(bool value) { widget_.setVisible(value); }

bool TControl::VisibleChanging(bool visible)
{
    // The requested visibility is remembered even when refused, so SetParentComponent can restore
    // it. Showing is refused while the widget has no parent; hiding never is.
    visible_ = visible;
    return !visible || widget_.parentWidget();
}

String TControl::Hint() const { return widget_.toolTip().toStdString(); }
void TControl::SetHint(const String& value) { widget_.setToolTip(QString::fromStdString(value)); }

void TControl::DeclareProperties(TPropertyList& list)
{
    TComponent::DeclareProperties(list);
    // Each position setter passes the other three current values back through SetBounds, so one
    // property changes at a time.
    list.Integer("Left", [this] { return Left(); }, [this](std::int64_t v) { SetBounds(static_cast<int>(v), Top(), Width(), Height()); });
    list.Integer("Top", [this] { return Top(); }, [this](std::int64_t v) { SetBounds(Left(), static_cast<int>(v), Width(), Height()); });
    // Width and Height are kept within 0..32767.
    list.Integer("Width", [this] { return Width(); }, [this](std::int64_t v) { SetBounds(Left(), Top(), static_cast<int>(v), Height()); })
        .Range(0, INT16_MAX);
    list.Integer("Height", [this] { return Height(); }, [this](std::int64_t v) { SetBounds(Left(), Top(), Width(), static_cast<int>(v)); })
        .Range(0, INT16_MAX);
    list.Text("Hint", [this] { return Hint(); }, [this](const String& v) { SetHint(v); });
    list.Enum("HelpType", HelpTypeIdents(), [this] { return static_cast<int>(HelpType); },
              [this](int v) { HelpType = static_cast<THelpType>(v); })
        .Default(static_cast<int>(THelpType::htContext));
    list.Text("HelpKeyword", [this] { return HelpKeyword; }, [this](const String& v) { HelpKeyword = v; });
    list.Integer("HelpContext", [this] { return HelpContext; }, [this](std::int64_t v) { HelpContext = static_cast<int>(v); })
        .Default(0);
}

void TControl::ReadState(TReader& reader)
{
    // Of the components that hold others in stored forms, only a window
    // holds controls.
    if (auto* form = dynamic_cast<TForm*>(reader.Parent())) SetParentComponent(form);
    TComponent::ReadState(reader);
}

void TControl::SetParentComponent(TForm* form)
{
    QWidget* window = form->Widget();
    // A form without a window, or one already holding the widget, changes nothing.
    if (!window || window == widget_.parentWidget()) return;
    // Qt hides a widget that changes parent; the control's own switch stays.
    const bool visible = visible_;
    widget_.setParent(window);
    // The switch is reapplied, so a control set visible before the move shows again on its new
    // window.
    SetVisible(visible);
}

} // namespace velvane
