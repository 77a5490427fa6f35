#pragma once

// A label that acts as a link: releasing the left mouse button over it emits
// clicked().

#include <QLabel>

namespace vellomar {

class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace vellomar
