// The main window's other ways to a level: a level file dropped on the window. It opens as
// File › Open would with that file chosen.
#include "Main.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// The first local level file among those dragged; empty when there is none.
QString draggedLevel(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl& url : data->urls()) {
        const QString fileName = url.toLocalFile();
        if (fileName.endsWith(QStringLiteral(".lev"), Qt::CaseInsensitive))
            return fileName;
    }
    return QString();
}

} // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!draggedLevel(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    const QString fileName = draggedLevel(event->mimeData());
    if (fileName.isEmpty())
        return;
    event->acceptProposedAction();
    // New's question and Open's boxes come once the drop is over, so that the program the file
    // came from is not kept waiting for its answer.
    QMetaObject::invokeMethod(
        this, [this, fileName] { openLevelFile(fileName); }, Qt::QueuedConnection);
}
