/*
 * Tests files dropped on the editor's main window. It sends drag-enter, drag-move and then drop or
 * leave events to the native window at a point over the level view, as a platform would. Each test
 * gets a new temporary folder holding a level, a copy with a capital extension, a level whose name
 * has a byte that is not UTF-8, and an empty text file, plus a fresh main window whose boxes are
 * answered from a script. The rows check which dropped file opens, that a modified level asks
 * about saving first, and what Cancel leaves behind.
 */
#include "Application.h"
#include "FileNames.h"
#include "LevelFile.h"
#include "Main.h"
#include "PaintBox.h"
#include "ScriptedDialogs.h"
#include "Startup.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <QtTest>
#include <memory>

namespace {

// A level with cell (2, 3) = 9 whose tile bitmap lies beside it.
void writeLevelFile(const QString& fileName)
{
    // The level names its bitmap by full path; the bitmap lies in the level's folder.
    const QString bitmap = QFileInfo(fileName).dir().filePath(QStringLiteral("tiles.bmp"));
    QImage tiles(64, 16, QImage::Format_RGB32);
    tiles.fill(Qt::darkGreen);
    if (!tiles.save(bitmap, "BMP"))
        qFatal("cannot write the tile bitmap");
    TLevelDocument doc;
    doc.Reset(16, 16, 4);
    doc.SetCell(2, 3, 9);
    doc.setTileBitmapFileName(bitmap);
    doc.setLevelFileName(fileName);
    WriteLevel(doc, {16, 16, 4});
}

} // namespace

// Files dropped on the main window: events as the platform delivers them to the window, which
// hands them to the control under the pointer and on to the window.
class TestDrop : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Made anew for each test, so queued answers and recorded boxes never carry over.
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    // Drags the files over the level view and drops them; whether the window took the drag.
    bool drop(const QStringList& files)
    {
        QMimeData data;
        QList<QUrl> urls;
        // As a file manager names them: the path's bytes, percent-encoded.
        for (const QString& file : files)
            urls << QUrl::fromEncoded("file://" +
                                      FileNameBytes(m_dir->filePath(file)).toPercentEncoding("/"));
        data.setUrls(urls);
        QWindow* window = MainForm->windowHandle();
        // (60, 40) inside the paint box, mapped into main window coordinates, is where every event
        // is aimed.
        const QPoint at = MainForm->PaintBox->mapTo(MainForm, QPoint(60, 40));
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        // Only an accepted enter is followed by a drop; a refused one gets a leave, as a platform
        // sends.
        const bool taken = enter.isAccepted();
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        if (taken) {
            QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                               Qt::NoModifier);
            QCoreApplication::sendEvent(window, &dropped);
            // A drop refused after an accepted enter also counts as not taken.
            if (!dropped.isAccepted())
                return false;
        } else {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window, &leave);
        }
        // What the drop starts runs once the drop itself is over.
        QCoreApplication::processEvents();
        return taken;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_dialogs = std::make_unique<ScriptedDialogs>();
        createForms(m_dir->filePath(QStringLiteral("ordelin.INI")));
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        writeLevelFile(m_dir->filePath(QStringLiteral("level.lev")));
        QVERIFY(QFile::copy(m_dir->filePath(QStringLiteral("level.lev")),
                            m_dir->filePath(QStringLiteral("UPPER.LEV"))));
        // Written under the bytes "caf" and 0xE9, turned into a QString by FileNameText.
        writeLevelFile(m_dir->filePath(FileNameText("caf\xe9.lev")));
        QFile other(m_dir->filePath(QStringLiteral("notes.txt")));
        QVERIFY(other.open(QIODevice::WriteOnly));
    }

    void cleanup()
    {
        destroyForms();
        m_dialogs.reset();
        m_dir.reset();
    }

    // A modified level asks before New. "No" discards the edit and opens the file, while "Cancel"
    // keeps the level and its modified flag. With several files, the level among them is the one
    // opened.
    void droppedFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QStringList>("answers"); // to New's question about the level
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("opened"); // empty: the level stays as it was
        QTest::newRow("a level") << QStringList{"level.lev"} << false << QStringList{} << true
                                 << "level.lev";
        QTest::newRow("capital extension")
            << QStringList{"UPPER.LEV"} << false << QStringList{} << true << "UPPER.LEV";
        QTest::newRow("the level among others") << QStringList{"notes.txt", "level.lev"} << false
                                                << QStringList{} << true << "level.lev";
        // A name whose bytes are no UTF-8 is opened under those bytes.
        QTest::newRow("a name that is no UTF-8")
            << QStringList{FileNameText("caf\xe9.lev")} << false << QStringList{} << true
            << FileNameText("caf\xe9.lev");
        QTest::newRow("no level") << QStringList{"notes.txt"} << false << QStringList{} << false
                                  << "";
        QTest::newRow("changes discarded")
            << QStringList{"level.lev"} << true << QStringList{"No"} << true << "level.lev";
        QTest::newRow("cancelled at New's question")
            << QStringList{"level.lev"} << true << QStringList{"Cancel"} << true << "";
    }
    void droppedFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, modified);
        QFETCH(QStringList, answers);
        QFETCH(bool, taken);
        QFETCH(QString, opened);
        TLevelDocument& level = MainForm->level();
        // Cell (5, 5) = 4 marks the current level: it survives only if nothing opened, while the
        // dropped level holds (2, 3) = 9 and an empty (5, 5).
        level.SetCell(5, 5, 4);
        level.setModified(modified);
        for (const QString& answer : std::as_const(answers))
            m_dialogs->answer(answer == QLatin1String("No") ? MsgResult::No : MsgResult::Cancel);

        QCOMPARE(drop(files), taken);

        QVERIFY2(m_dialogs->scriptDone() && !m_dialogs->unexpected(), "other questions asked");
        // Exactly one box for each scripted answer, and it is the save question.
        QCOMPARE(m_dialogs->messages.size(), answers.size());
        if (!answers.isEmpty())
            QCOMPARE(m_dialogs->messages.at(0).text,
                     QStringLiteral("The current level has changed. Save changes?"));
        if (opened.isEmpty()) {
            QCOMPARE(level.Cell(5, 5), 4);
            QCOMPARE(level.Modified(), modified);
            QCOMPARE(MainForm->windowTitle(), QStringLiteral("Ordelin v1.0"));
        } else {
            const QString path = m_dir->filePath(opened);
            QCOMPARE(level.LevelFileName(), path);
            QCOMPARE(level.Cell(2, 3), 9);
            QCOMPARE(level.Cell(5, 5), 0);
            // The title and the recent list must both carry the absolute name; ShownName gives its
            // displayed form.
            QCOMPARE(MainForm->windowTitle(), ShownName(path) + QStringLiteral(" - Ordelin"));
            QCOMPARE(MainForm->recentLevels().value(0), path);
        }
    }
};

// The Application object comes first so the forms can be created, and its title gives the window
// captions.
int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestDrop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_drop.moc"
