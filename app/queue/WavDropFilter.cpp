#include "WavDropFilter.h"

#include "QueueOrder.h"
#include "QueueableFile.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

namespace vellomar {

namespace {

// Copy (or link) only: accepting a move would let the source delete its file.
bool SetHarmlessAction(QDropEvent* event) {
    if (event->possibleActions().testFlag(Qt::CopyAction))
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions().testFlag(Qt::LinkAction))
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    return true;
}

} // namespace

WavDropFilter::WavDropFilter(QListWidget* queue, std::function<bool()> accepting)
    : QObject(queue), m_queue(queue), m_accepting(std::move(accepting)) {
    queue->viewport()->setAcceptDrops(true);
    queue->viewport()->installEventFilter(this);
}

QStringList WavDropFilter::WavPaths(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo file(url.toLocalFile());
        if (IsQueueableFile(file))
            paths.append(file.absoluteFilePath());
    }
    return paths;
}

bool WavDropFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_queue->viewport())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        m_usable = Accepting() && !WavPaths(drag->mimeData()).isEmpty();
        if (m_usable && SetHarmlessAction(drag))
            drag->accept();
        else
            drag->ignore();
        return true;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (m_usable && Accepting() && SetHarmlessAction(drag))
            drag->accept();
        else
            drag->ignore();
        return true;
    }
    case QEvent::DragLeave:
        m_usable = false;
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        m_usable = false;
        const QStringList paths = Accepting() ? WavPaths(drop->mimeData()) : QStringList();
        if (paths.isEmpty() || !SetHarmlessAction(drop)) {
            drop->ignore();
            return true;
        }
        drop->accept();
        AddToQueue(*m_queue, paths);
        return true;
    }
    default:
        return false;
    }
}

} // namespace vellomar
