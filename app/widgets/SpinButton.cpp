/*
 * Builds both buttons in the initialiser list and relays their clicks signal to signal; the widget
 * keeps no value or position, so what a step means is up to whoever connects.
 */
#include "SpinButton.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace vellomar {

namespace {

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(arrow);
    // Expanding both ways lets the layout share the full height between the two arrows; a tool
    // button's own policy is fixed.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setFocusPolicy(Qt::NoFocus); // the list beside keeps the focus and its current entry
    return button;
}

} // namespace

TSpinButton::TSpinButton(QWidget* parent)
    : QWidget(parent), m_up(MakeArrow(this, Qt::UpArrow, "SpinButton_Up")),
      m_down(MakeArrow(this, Qt::DownArrow, "SpinButton_Down")) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, &TSpinButton::up);
    connect(m_down, &QToolButton::clicked, this, &TSpinButton::down);
}

} // namespace vellomar
