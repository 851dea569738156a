#include "platform/forms/Form.h"

#include <QObject>
#include <QVariant>

namespace velvane {

std::intptr_t TagOf(const QObject* object)
{
    if (!object) return 0;
    // A control keeps its Tag itself, as stored forms read and write it.
    if (const auto* component = dynamic_cast<const TComponent*>(object)) return component->Tag;
    return static_cast<std::intptr_t>(object->property("Tag").toLongLong());
}

void SetTag(QObject* object, std::intptr_t tag)
{
    if (auto* component = dynamic_cast<TComponent*>(object)) {
        component->Tag = tag;
        return;
    }
    if (object) object->setProperty("Tag", QVariant::fromValue(static_cast<qlonglong>(tag)));
}

} // namespace velvane
