#pragma once

// A label that acts as a link: releasing the left mouse button over it emits
// clicked(). Its text is in the palette's link colour, made stronger (mixed
// with the text colour) where that would be too faint on the window's
// background, as with some dark colour schemes; it follows palette changes.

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
    void changeEvent(QEvent* event) override;

private:
    void FollowLinkColour();

    bool m_following = false; // our own palette change is under way
};

} // namespace vellomar
