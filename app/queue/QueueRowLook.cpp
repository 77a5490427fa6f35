/*
 * Turns what the run makes of a queue entry into data roles on its list item, and reads that look
 * back from the item. FailedRowLook picks the look for a failure, and SetRowLook maps it back to a
 * failure source to get the status words. The look itself is stored beside the visible roles, so
 * RowLookOf need not infer it from font or icon.
 */
#include "QueueRowLook.h"

#include "AppMessages.h"

#include <QApplication>
#include <QListWidget>
#include <QStyle>

namespace vellomar {

namespace {

BookedFile::FailedSource SourceOf(QueueRowLook look) {
    switch (look) {
    case QueueRowLook::LeftToAnotherRun:
        return BookedFile::FailedSource::LeftToAnotherRun;
    case QueueRowLook::Gone:
        return BookedFile::FailedSource::Gone;
    default:
        return BookedFile::FailedSource::Kept;
    }
}

} // namespace

QueueRowLook FailedRowLook(BookedFile::FailedSource source) {
    switch (source) {
    case BookedFile::FailedSource::Kept:
        break;
    case BookedFile::FailedSource::LeftToAnotherRun:
        return QueueRowLook::LeftToAnotherRun;
    case BookedFile::FailedSource::Gone:
        return QueueRowLook::Gone;
    }
    return QueueRowLook::Failed;
}

void SetRowLook(QListWidgetItem& item, QueueRowLook look, const QString& reason) {
    const QListWidget* list = item.listWidget();
    // An item not yet in a list has no widget to ask, so the application's style and font stand
    // in.
    const QStyle* style = list ? list->style() : QApplication::style();
    // These start invalid and all are written below, so whatever a look leaves unset clears what
    // the previous look put there.
    QVariant font, description, tip, icon;
    switch (look) {
    case QueueRowLook::Waiting:
        break;
    case QueueRowLook::Encoding: {
        QFont bold = list ? list->font() : QApplication::font();
        bold.setBold(true);
        font = bold;
        description = QTr(kBeingEncodedDescription);
        break;
    }
    case QueueRowLook::Failed:
    case QueueRowLook::LeftToAnotherRun:
    case QueueRowLook::Gone: {
        const QString status = FailedText(SourceOf(look));
        description = status;
        tip = reason.isEmpty() ? status : status + QStringLiteral(": ") + reason;
        if (look == QueueRowLook::Gone) {
            // No file is there any more to try again.
            QFont struck = list ? list->font() : QApplication::font();
            struck.setStrikeOut(true);
            font = struck;
        } else {
            // A recording left to another run is not at fault: no warning for it.
            icon = style->standardIcon(look == QueueRowLook::Failed ? QStyle::SP_MessageBoxWarning
                                                                    : QStyle::SP_MessageBoxInformation);
        }
        break;
    }
    }
    item.setData(Qt::FontRole, font);
    item.setData(Qt::AccessibleDescriptionRole, description);
    item.setData(Qt::ToolTipRole, tip);
    item.setData(Qt::DecorationRole, icon);
    // Waiting is stored as no value, so an item reset to it reads the same as one that never had a
    // look.
    item.setData(kRowLookRole, look == QueueRowLook::Waiting ? QVariant() : QVariant(static_cast<int>(look)));
}

QueueRowLook RowLookOf(const QListWidgetItem& item) {
    const QVariant look = item.data(kRowLookRole);
    return look.isValid() ? static_cast<QueueRowLook>(look.toInt()) : QueueRowLook::Waiting;
}

} // namespace vellomar
