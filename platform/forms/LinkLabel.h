#pragma once
// TLinkLabel: a label that reacts to a click like a link (a press and a
// release of the left button over it), with the hand cursor. An address too
// long for its room is shortened in the middle; the click takes it whole.

#include "platform/forms/ElidedLabel.h"
#include "platform/forms/Form.h"

namespace velvane {

class TLinkLabel : public TElidedLabel {
public:
    explicit TLinkLabel(QWidget* parent = nullptr);

    TNotifyEvent OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace velvane
