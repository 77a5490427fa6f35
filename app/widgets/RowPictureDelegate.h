#pragma once

// Paints the rows of a list of plain text (the WAV and MP3 lists) from a
// picture of each row, drawn once by the style and kept while the row's
// text, size, state and colours stay the same. Laying out a row's text
// (shaping, eliding) costs far more than copying its picture, and during a
// run of short files the lists repaint ten times a second with mostly the
// same rows, only moved. Every row is exactly `rowHeight` pixels high.

#include <QCache>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QStyledItemDelegate>

class QStyle;

namespace vellomar {

class RowPictureDelegate : public QStyledItemDelegate {
public:
    RowPictureDelegate(int rowHeight, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    struct RowKey {
        QString Text;
        QSize Size;
        int State = 0;
        qint64 Palette = 0;
        QRgb Background = 0;
        int Format = 0;
        qreal PixelRatio = 1;
        bool operator==(const RowKey&) const = default;
    };

private:
    // Pictures and widths drawn in another font or style are dropped.
    void ForgetOnChange(const QStyleOptionViewItem& option) const;

    const int m_rowHeight;
    mutable QCache<RowKey, QImage> m_pictures;
    mutable QHash<QString, int> m_widths;
    mutable QFont m_font;
    mutable const QStyle* m_style = nullptr;
};

size_t qHash(const RowPictureDelegate::RowKey& key, size_t seed = 0) noexcept;

} // namespace vellomar
