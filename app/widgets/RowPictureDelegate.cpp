#include "RowPictureDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPaintEngine>
#include <QPainter>

namespace vellomar {

namespace {

// Pictures kept, in kilobytes: some hundreds of rows of a wide list.
constexpr int kPictureKilobytes = 8 * 1024;
// Widths kept before they are all dropped: a queue rarely holds more names.
constexpr qsizetype kWidthsKept = 4096;

// A row of text alone; anything more (an icon, a check box, a font,
// colours or an alignment of its own) is painted and measured as usual.
bool PlainText(const QModelIndex& index) {
    for (const int role : {Qt::DecorationRole, Qt::CheckStateRole, Qt::ForegroundRole, Qt::BackgroundRole,
                           Qt::FontRole, Qt::TextAlignmentRole})
        if (index.data(role).isValid())
            return false;
    return true;
}

// What the view's rows stand on, where it is one opaque colour: a picture
// filled with it and drawn over that background looks exactly as the row
// painted in place, text smoothing included.
bool RowBackground(const QStyleOptionViewItem& option, QColor& colour) {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (!view || !view->viewport()->autoFillBackground())
        return false;
    const QWidget* viewport = view->viewport();
    const QBrush brush = viewport->palette().brush(viewport->backgroundRole());
    if (brush.style() != Qt::SolidPattern || !brush.isOpaque())
        return false;
    colour = brush.color();
    return true;
}

} // namespace

size_t qHash(const RowPictureDelegate::RowKey& key, size_t seed) noexcept {
    return qHashMulti(seed, key.Text, key.Size.width(), key.Size.height(), key.State, key.Palette, key.Background,
                      key.Format, key.PixelRatio);
}

RowPictureDelegate::RowPictureDelegate(int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent), m_rowHeight(rowHeight), m_pictures(kPictureKilobytes) {}

void RowPictureDelegate::ForgetOnChange(const QStyleOptionViewItem& option) const {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    if (style == m_style && option.font == m_font)
        return;
    m_pictures.clear();
    m_widths.clear();
    m_style = style;
    m_font = option.font;
}

void RowPictureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    ForgetOnChange(option);
    QColor background;
    if (option.rect.isEmpty() || !PlainText(index) || !RowBackground(option, background)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A picture in the format of the image painted on blends exactly as the
    // row painted there would.
    const QPaintDevice* target = painter->paintEngine() ? painter->paintEngine()->paintDevice() : nullptr;
    const QImage::Format format = target && target->devType() == QInternal::Image
                                      ? static_cast<const QImage*>(target)->format()
                                      : QImage::Format_ARGB32_Premultiplied;
    const qreal ratio = painter->device()->devicePixelRatio();
    RowKey key{index.data(Qt::DisplayRole).toString(),
               option.rect.size(),
               static_cast<int>(option.state),
               option.palette.cacheKey(),
               background.rgba(),
               static_cast<int>(format),
               ratio};
    if (const QImage* picture = m_pictures.object(key)) {
        painter->drawImage(option.rect.topLeft(), *picture);
        return;
    }
    auto picture = std::make_unique<QImage>(option.rect.size() * ratio, format);
    picture->setDevicePixelRatio(ratio);
    picture->fill(background);
    {
        QPainter onPicture(picture.get());
        QStyleOptionViewItem atOrigin = option;
        atOrigin.rect.moveTopLeft(QPoint(0, 0));
        QStyledItemDelegate::paint(&onPicture, atOrigin, index);
    }
    painter->drawImage(option.rect.topLeft(), *picture);
    const auto kilobytes = picture->sizeInBytes() / 1024 + 1;
    m_pictures.insert(std::move(key), picture.release(), kilobytes);
}

QSize RowPictureDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    ForgetOnChange(option);
    if (!PlainText(index))
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_rowHeight};
    const QString text = index.data(Qt::DisplayRole).toString();
    if (const auto known = m_widths.constFind(text); known != m_widths.cend())
        return {*known, m_rowHeight};
    const int width = QStyledItemDelegate::sizeHint(option, index).width();
    if (m_widths.size() >= kWidthsKept)
        m_widths.clear();
    m_widths.insert(text, width);
    return {width, m_rowHeight};
}

} // namespace vellomar
