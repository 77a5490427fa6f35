/*
 * Keeps a field's typing limit in a dynamic property, because maxLength itself is raised while the
 * field holds a longer text.
 */
#include "TypingLimit.h"

#include <QLineEdit>
#include <QVariant>
#include <algorithm>

namespace vellomar {
namespace {

constexpr const char* kLimitProperty = "vellomarTypingLimit";

int TypingLimit(const QLineEdit* edit) {
    const QVariant limit = edit->property(kLimitProperty);
    // Without KeepTypingLimit first, a maxLength raised by SetTextUncut would count as the limit
    // from then on.
    return limit.isValid() ? limit.toInt() : edit->maxLength();
}

} // namespace

void KeepTypingLimit(QLineEdit* edit) {
    edit->setProperty(kLimitProperty, edit->maxLength());
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        const int limit = TypingLimit(edit);
        if (text.size() <= limit && edit->maxLength() != limit)
            edit->setMaxLength(limit);
    });
}

void SetTextUncut(QLineEdit* edit, const QString& text) {
    const int limit = TypingLimit(edit);
    // Must come before setText, which cuts at maxLength: a limit of 30 and a text of 50 give 50.
    edit->setMaxLength(std::max<int>(limit, int(text.size())));
    edit->setText(text);
    if (text.size() <= limit)
        edit->setMaxLength(limit);
}

} // namespace vellomar
