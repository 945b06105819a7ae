/*
 * Drives the main window's Export as Image command the way a user would, with keys and mouse
 * clicks, while a ScriptedDialogs script answers the file dialogs and message boxes. One temporary
 * folder is made current for the whole case. Before each test, init empties that folder and writes
 * a tile bitmap, a one-entry object catalogue and a 12 x 9 cell level that refers to both, then
 * starts the window on that level. After each test, cleanup closes the window. The tests compare
 * the exported PNG with the view's own painted surface, take the progress dialog's Cancel path,
 * and check the error box for a path that cannot be written.
 */
#include "Application.h"
#include "LevelFile.h"
#include "Main.h"
#include "MainWindowStart.h"
#include "ObjectCatalogue.h"
#include "PaintBox.h"
#include "ScriptedDialogs.h"
#include "SpeedButton.h"
#include "Startup.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

// File › Export as Image in the main window, chosen with the menu's keys as a user does.
class TestExport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Restored in cleanupTestCase, so the process no longer sits in the folder QTemporaryDir
    // deletes when the test object is destroyed.
    QString m_previousFolder;
    // Created in init before the window starts and reset in cleanup after it closes, so each test
    // starts with no queued answers and empty records.
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    // Events go to the platform window, so they pass through the same delivery path as real input.
    QWindow* window() const { return MainForm->windowHandle(); }
    void click(QWidget* control)
    {
        // The window gets the events, so the control's centre is mapped into the top-level
        // window's coordinates. The pointer is moved there before the click, as a user's pointer
        // would be.
        const QPoint at = control->mapTo(control->window(), control->rect().center());
        QTest::mouseMove(window(), at);
        QTest::mouseClick(window(), Qt::LeftButton, {}, at);
    }
    // Alt+F, then E for the item, as the menu's mnemonics have it.
    void exportThroughTheMenu()
    {
        // The offscreen platform gives the activation back from a closed menu only when told.
        if (QApplication::activeWindow() != MainForm)
            QApplication::setActiveWindow(MainForm);
        // The popup appears through the event loop, so QTRY_VERIFY waits for it rather than
        // checking at once.
        QTest::keyClick(MainForm, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(MainForm->File->isVisible());
        // E triggers the item. The wait that follows makes sure the menu has closed before the
        // results are checked.
        QTest::keyClick(MainForm->File, Qt::Key_E);
        QTRY_VERIFY(!MainForm->File->isVisible());
        QCoreApplication::processEvents();
    }
    // Used both to empty the shared folder in init and to prove that no stray file is left behind.
    // The names are sorted, so lists compare in a fixed order.
    static QStringList files() { return QDir().entryList(QDir::Files, QDir::Name); }

private Q_SLOTS:
    void initTestCase()
    {
        m_previousFolder = QDir::currentPath();
        // From here on, every relative name below (tiles.bmp, level.lev, the exports) resolves
        // inside the temporary folder.
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(m_previousFolder); }

    void init()
    {
        // The folder lives for the whole case, so exports and files from the previous test are
        // removed first.
        for (const QString& file : files())
            QFile::remove(file);
        // The image is 64 x 1024 pixels, which is 4 x 64 tiles of 16 pixels, or 256 tiles. Red
        // follows y / 4 and green follows x * 4, so no two tiles have the same pixels.
        QImage tiles(64, 1024, QImage::Format_RGB32);
        for (int y = 0; y < tiles.height(); ++y)
            for (int x = 0; x < tiles.width(); ++x)
                tiles.setPixel(x, y, qRgb(y / 4 % 256, x * 4, (x ^ y) % 256));
        QVERIFY(tiles.save(QStringLiteral("tiles.bmp"), "BMP"));
        // The picture is sized 20 x 14, the same as the catalogue entry's Width and Height below.
        QImage picture(20, 14, QImage::Format_RGB32);
        picture.fill(qRgb(250, 200, 10));
        QVERIFY(picture.save(QStringLiteral("crate.bmp"), "BMP"));
        TObjectCatalogue catalogue;
        TObjectInfo crate;
        // Type 4 is the type of the first object appended to the level, so that object is drawn
        // with this entry's picture.
        crate.Type = 4;
        crate.Width = 20;
        crate.Height = 14;
        SetFieldText(crate.Name, sizeof crate.Name, "Crate");
        SetFieldText(crate.BitmapFile, sizeof crate.BitmapFile, "crate.bmp");
        catalogue.AddOrReplace(crate, "Crate");
        catalogue.Save(QStringLiteral("objects.lbj"));
        TLevelDocument level;
        level.Reset(16, 16, 4);
        // Only the top-left 12 x 9 cells get a tile. Each value is 1 + 9x + 17y: for example, (11,
        // 8) gives 1 + 99 + 136 = 236. Every value stays between 1 and 236, inside uint8_t and
        // never 0.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                level.SetCell(x, y, std::uint8_t(1 + x * 9 + y * 17));
        level.AppendObject({4, 1, 37, 21});
        level.AppendObject({7, 2, 100, 90}); // a type without description: its number
        level.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
        level.setObjectFileName(QStringLiteral("objects.lbj"));
        level.setLevelFileName(QStringLiteral("level.lev"));
        WriteLevel(level, {16, 16, 4});

        m_dialogs = std::make_unique<ScriptedDialogs>();
        // The settings file is placed in the temporary folder. That is why test.INI shows up in
        // the file lists checked later.
        startWithLevel(*m_dialogs, m_dir.filePath(QStringLiteral("test.INI")),
                       QStringLiteral("level.lev"));
        // Two objects show that the level was read before any test starts.
        QCOMPARE(MainForm->level().ObjectListCount(), 2);
    }

    void cleanup()
    {
        // The window is closed while the script still exists; only then is the script dropped.
        closeWithoutQuestions();
        m_dialogs.reset();
    }

    // The stored extent, 12 x 9 cells, as the view shows them with its grid and objects.
    void exportsWhatTheViewShows()
    {
        // The Export item must sit directly after Save Objects As in the File menu.
        TMainForm& form = *MainForm;
        QCOMPARE(form.File->actions().indexOf(form.FileExportImage),
                 form.File->actions().indexOf(form.FileSaveObjectsAs) + 1);
        // The loop runs twice. The second pass first clicks the grid button once, so it exports
        // with the grid shown. QString::arg turns the flag into the names level-0.png and
        // level-1.png.
        for (bool grid : {false, true}) {
            if (grid)
                click(form.showGridButton);
            m_dialogs->chooseFile(QStringLiteral("level-%1.png").arg(grid));
            exportThroughTheMenu();
            QVERIFY(m_dialogs->scriptDone());
            QVERIFY(m_dialogs->messages.isEmpty());
            const QImage exported(QStringLiteral("level-%1.png").arg(grid));
            // 12 * 16 by 9 * 16 is 192 x 144 pixels: the filled cells, not the whole 16 x 16 map.
            QCOMPARE(exported.size(), QSize(12 * 16, 9 * 16));
            // The view is repainted with the current grid setting. Then the same 192 x 144 corner
            // of its surface is compared, after converting the PNG to the surface's RGB32 format.
            form.editor().view().paint();
            QCOMPARE(exported.convertToFormat(QImage::Format_RGB32),
                     form.PaintBox->surface().copy(0, 0, 12 * 16, 9 * 16));
        }
        // The last recorded request is the one from the second export.
        const FileDialogRequest& asked = m_dialogs->fileDialogs.last();
        QCOMPARE(asked.kind, FileDialogKind::Save);
        QCOMPARE(asked.title, QStringLiteral("Export as Image"));
        QCOMPARE(asked.filter, QStringLiteral("PNG Images(*.png)|*.png"));
        QCOMPARE(asked.defaultExt, QStringLiteral("png"));
        // First proposed beside the level, then the name chosen last.
        QCOMPARE(m_dialogs->fileDialogs.at(1).fileName, QDir().absoluteFilePath("level.png"));
        QCOMPARE(asked.fileName, QStringLiteral("level-0.png"));
        // Exporting must not mark the level as changed.
        QVERIFY(!form.level().Modified());
    }

    // A long export shows its progress; Cancel there ends it and leaves the earlier file.
    void cancelledExportLeavesTheFileAsItWas()
    {
        TMainForm& form = *MainForm;
        // Setting cell (1023, 1023) stretches the filled extent to 1024 x 1024 cells, so the
        // export runs long enough for its progress dialog to show.
        form.level().SetCell(1023, 1023, 9); // 16,384 pixels square
        QFile earlier(QStringLiteral("big.png"));
        // A 7-byte file already stands under the target name; it must survive the cancelled
        // export.
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
        earlier.close();
        QString label;
        QString title;
        QTimer poll;
        // The export runs inside the menu command, so the test reacts to the progress dialog from
        // a timer that fires while that command is still working.
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            // Ticks that come before the dialog is visible do nothing.
            if (!progress || !progress->isVisible())
                return;
            // The timer is stopped first, so Cancel is clicked only once.
            poll.stop();
            label = progress->labelText();
            title = progress->windowTitle();
            QPushButton* cancel = progress->findChild<QPushButton*>();
            QVERIFY(cancel && cancel->text() == QStringLiteral("Cancel"));
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        poll.start();
        m_dialogs->chooseFile(QStringLiteral("big.png"));
        exportThroughTheMenu();
        // The label and title were captured in the timer while the dialog was open.
        QCOMPARE(title, QStringLiteral("Export as Image"));
        QCOMPARE(label, QStringLiteral("Exporting big.png..."));
        QVERIFY(m_dialogs->messages.isEmpty());
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        // Only big.png is new in the listing, so neither a new image nor any partial file is left
        // beside the old one.
        QCOMPARE(files(), QStringList({"big.png", "crate.bmp", "level.lev", "objects.lbj",
                                       "test.INI", "tiles.bmp"}));
        // No modal widget remains, which means the progress dialog has closed.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A file that cannot be made is told in the error box, and nothing is left behind.
    void failedExportIsTold()
    {
        // The folder does not exist, so the file cannot be created there.
        m_dialogs->chooseFile(QStringLiteral("no-such-folder/level.png"));
        exportThroughTheMenu();
        // Exactly one error box is expected, and its text must name the path asked for.
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY2(
            m_dialogs->messages.first().text.contains(QStringLiteral("no-such-folder/level.png")),
            qPrintable(m_dialogs->messages.first().text));
        QCOMPARE(m_dialogs->messages.first().icon, MsgIcon::Error);
        // The listing matches what init wrote, so nothing is left behind by the failed export.
        QCOMPARE(files(),
                 QStringList({"crate.bmp", "level.lev", "objects.lbj", "test.INI", "tiles.bmp"}));
    }
};

int main(int argc, char* argv[])
{
    // The expected window titles and message captions carry this title.
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestExport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_export.moc"
