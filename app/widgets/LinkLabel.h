#pragma once

// A label that acts as a link: releasing the left mouse button over it emits
// clicked().

#include <QLabel>

namespace vellomar {

class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace vellomar
