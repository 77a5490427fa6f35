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

// The dropped local paths whose file information `takes` accepts, absolute.
template <typename Takes> QStringList LocalPaths(const QMimeData* mime, Takes takes) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo file(url.toLocalFile());
        if (takes(file))
            paths.append(file.absoluteFilePath());
    }
    return paths;
}

} // namespace

WavDropFilter::WavDropFilter(QListWidget* queue, std::function<bool()> accepting,
                             std::function<void(const QStringList&)> addFolders)
    : QObject(queue), m_queue(queue), m_accepting(std::move(accepting)), m_addFolders(std::move(addFolders)) {
    queue->viewport()->setAcceptDrops(true);
    queue->viewport()->installEventFilter(this);
    // By the time a widget says it is destroyed its list part is gone, and Qt
    // still sends the viewport an event as it deletes it: from then on the
    // filter calls nothing of the queue (nor of whoever gave `accepting`).
    connect(queue, &QObject::destroyed, this, [this] { m_queue = nullptr; });
}

QStringList WavDropFilter::WavPaths(const QMimeData* mime) {
    return LocalPaths(mime, [](const QFileInfo& file) { return IsQueueableFile(file); });
}

QStringList WavDropFilter::FolderPaths(const QMimeData* mime) {
    return LocalPaths(mime, [](const QFileInfo& file) { return file.isDir(); });
}

bool WavDropFilter::Usable(const QMimeData* mime) const {
    // Folders count when there is a callback to take them; otherwise a drag of folders alone is
    // refused.
    return !WavPaths(mime).isEmpty() || (m_addFolders && !FolderPaths(mime).isEmpty());
}

bool WavDropFilter::eventFilter(QObject* watched, QEvent* event) {
    if (!m_queue || watched != m_queue->viewport())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        m_usable = Accepting() && Usable(drag->mimeData());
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
        const bool usable = Accepting() && Usable(drop->mimeData());
        if (!usable || !SetHarmlessAction(drop)) {
            drop->ignore();
            return true;
        }
        drop->accept();
        AddToQueue(*m_queue, WavPaths(drop->mimeData()));
        if (m_addFolders)
            if (const QStringList folders = FolderPaths(drop->mimeData()); !folders.isEmpty())
                m_addFolders(folders);
        return true;
    }
    default:
        return false;
    }
}

} // namespace vellomar
