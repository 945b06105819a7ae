// The main window's other ways to a level: the recent list in the File menu and a level file
// dropped on the window, in any format that Open reads. Each opens as File › Open would with that
// file chosen.
#include "Main.h"

#include "Dialogs.h"
#include "Error.h"
#include "FileNames.h"
#include "LevelFormat.h"
#include "RecentLevels.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {

// The first local level file among those dragged; empty when there is none.
QString draggedLevel(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // The path's own bytes: toLocalFile() reads them as UTF-8, bytes that are none as U+FFFD.
        const QString fileName =
            FileNameText(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        if (const TLevelFormat* format = LevelFormatFor(fileName); format && format->canRead())
            return fileName;
    }
    return QString();
}

QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

void TMainForm::createRecentMenu()
{
    m_recent = std::make_unique<TRecentLevels>(m_iniPath);
    RecentLevels = new QMenu(QStringLiteral("&Recent Levels"), this);
    RecentLevels->setObjectName(QStringLiteral("RecentLevels"));
    File->addMenu(RecentLevels)->setObjectName(QStringLiteral("RecentLevels"));
    refreshRecentMenu();
}

const QStringList& TMainForm::recentLevels() const
{
    return m_recent->files();
}

void TMainForm::refreshRecentMenu()
{
    RecentLevels->clear();
    const QStringList& files = m_recent->files();
    for (int i = 0; i < files.size(); ++i) {
        const QString fileName = files.at(i);
        QAction* item = RecentLevels->addAction(QStringLiteral("&%1 ").arg(i + 1) +
                                                menuText(ShownName(fileName)));
        item->setObjectName(QStringLiteral("RecentLevel%1").arg(i + 1));
        connect(item, &QAction::triggered, this, [this, fileName] { openRecentLevel(fileName); });
    }
    RecentLevels->setEnabled(!files.isEmpty());
}

void TMainForm::rememberLevel(const QString& fileName)
{
    try {
        m_recent->add(fileName);
    } catch (const std::exception& error) {
        // The command that opened or saved the level goes on; the settings file that could not
        // be written is reported once it is done.
        const QString message = QString::fromUtf8(error.what());
        QMetaObject::invokeMethod(
            this, [message] { throw TError(message); }, Qt::QueuedConnection);
    }
    refreshRecentMenu();
}

void TMainForm::openRecentLevel(const QString& fileName)
{
    if (FileNameExists(fileName)) {
        openLevelFile(fileName);
        return;
    }
    dialogs().message(this, {tr("Cannot find the level %1.\nIt is taken off the list "
                                "of recent levels.")
                                 .arg(ShownName(fileName)),
                             QStringLiteral("Ordelin"), MsgButtons::Ok, MsgIcon::Warning});
    try {
        m_recent->remove(fileName);
    } catch (...) {
        refreshRecentMenu();
        throw;
    }
    refreshRecentMenu();
}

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
