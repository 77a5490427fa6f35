#pragma once

// Recordings dropped from a file manager onto the queue are added as the file
// dialog adds them. Only local files that exist, are regular files and are of
// a kind the queue takes (IsQueueableFile) count, and local folders, which go
// to `addFolders`; everything else in a drop is ignored.

#include <QObject>
#include <QStringList>
#include <functional>

class QListWidget;
class QMimeData;

namespace vellomar {

class WavDropFilter : public QObject {
    Q_OBJECT
public:
    // Watches the queue's viewport. `accepting` says whether drops are taken
    // right now; the batch run works on the queue's first entry, so the queue
    // must not change under it. Empty means always.
    explicit WavDropFilter(QListWidget* queue, std::function<bool()> accepting = {},
                           std::function<void(const QStringList&)> addFolders = {});

    // The usable paths of a drop, in the order it lists them.
    static QStringList WavPaths(const QMimeData* mime);
    // The local folders of a drop, in the order it lists them.
    static QStringList FolderPaths(const QMimeData* mime);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Accepting() const { return !m_accepting || m_accepting(); }
    bool Usable(const QMimeData* mime) const;

    QListWidget* m_queue; // null once the queue is being destroyed
    std::function<bool()> m_accepting;
    std::function<void(const QStringList&)> m_addFolders;
    bool m_usable = false; // the drag under way carries at least one usable file
};

} // namespace vellomar
