#include "Application.h"
#include "MainWindowDriver.h"
#include "OptionsForm.h"
#include "PaintBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace MainWindowDriver;

namespace {

constexpr QRgb TileColour = 0xff2080c0;    // every tile of the level's bitmap
constexpr QRgb PictureColour = 0xffe0a010; // the door's picture

// Runs the action once the modal dialog shows.
void whenShown(QWidget* dialog, std::function<void()> action)
{
    QTimer::singleShot(10, [dialog, action] {
        if (QApplication::activeModalWidget() == dialog)
            action();
        else
            whenShown(dialog, action);
    });
}

} // namespace

// A level opened while the current folder is another one, as from a file manager or a command
// line run elsewhere: its tile bitmap, catalogue and the catalogue's pictures are found beside
// it, and the names it stores stay as they were.
class TestOpenElsewhere : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_previous;
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    QString path(const QString& name) const { return m_root.filePath(name); }
    QString levelName() const { return path(QStringLiteral("levels/mine.lev")); }

    // levels/: mine.lev naming "tiles.bmp" and "objects.lbj", a door of type 5 at (40, 40)
    // whose picture is "pictures/door.bmp", all relative to the level's folder.
    void writeLevelFolder(bool withBitmap)
    {
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("levels/pictures")));
        QImage tiles(64, 64, QImage::Format_RGB32);
        tiles.fill(TileColour);
        if (withBitmap)
            QVERIFY(tiles.save(path(QStringLiteral("levels/tiles.bmp")), "BMP"));
        QImage door(16, 16, QImage::Format_RGB32);
        door.fill(PictureColour);
        QVERIFY(door.save(path(QStringLiteral("levels/pictures/door.bmp")), "BMP"));
        TObjectCatalogue catalogue;
        TObjectInfo info;
        info.Type = 5;
        info.Width = info.Height = 16;
        SetFieldText(info.Name, sizeof info.Name, "Door");
        SetFieldText(info.BitmapFile, sizeof info.BitmapFile, "pictures/door.bmp");
        catalogue.AddOrReplace(info, "Door");
        catalogue.Save(path(QStringLiteral("levels/objects.lbj")));
        TLevelDocument level;
        level.Reset(16, 16, 4);
        level.SetCell(2, 2, 1);
        level.AppendObject({5, 0, 40, 40});
        level.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
        level.setObjectFileName(QStringLiteral("objects.lbj"));
        level.setLevelFileName(levelName());
        WriteLevel(level, {16, 16, 4});
    }

    // File › Open with the level chosen, then the answers that follow.
    static void openThroughTheWindow(
        ScriptedDialogs& dialogs, const QString& iniPath, const QString& level,
        const std::function<void()>& then = [] {})
    {
        createForms(iniPath);
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        dialogs.chooseFile(level);
        then();
        key(Qt::Key_O, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_root.isValid());
        // The current folder is an empty one beside the level's.
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("elsewhere")));
        m_previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(path(QStringLiteral("elsewhere"))));
        m_dialogs = std::make_unique<ScriptedDialogs>();
    }
    void cleanup()
    {
        if (MainForm)
            closeWithoutQuestions();
        m_dialogs.reset();
        QDir::setCurrent(m_previous);
        QDir(path(QStringLiteral("levels"))).removeRecursively();
    }

    void tilesCatalogueAndPicturesBesideTheLevel()
    {
        writeLevelFolder(true);
        const QByteArray original = bytesOf(levelName());
        openThroughTheWindow(*m_dialogs, path(QStringLiteral("test.INI")), levelName());
        TMainForm& form = *MainForm;
        QCOMPARE(m_dialogs->messages.size(), 0);
        QVERIFY(!m_dialogs->unexpected());
        QCOMPARE(form.level().LevelFileName(), levelName());
        QCOMPARE(form.ObjectBox->count(), 1);
        // The view shows the level's tiles and the door's picture.
        QCoreApplication::processEvents();
        const QImage& view = form.PaintBox->surface();
        QCOMPARE(view.pixel(2 * 16 + 4, 2 * 16 + 4), TileColour);
        QCOMPARE(view.pixel(100, 100), TileColour);
        // Off the dashed frame that marks the stored extent, which runs through the picture.
        QCOMPARE(view.pixel(40 + 4, 40 + 4), PictureColour);
        // The names stay relative: a save writes the same bytes.
        form.level().setModified(true);
        save();
        QCOMPARE(form.level().TileBitmapFileName(), QStringLiteral("tiles.bmp"));
        QCOMPARE(form.level().ObjectFileName(), QStringLiteral("objects.lbj"));
        QCOMPARE(bytesOf(levelName()), original);
        // A changed catalogue is saved where it was read from, not in the current folder.
        form.level().setCatalogueModified(true);
        save();
        QVERIFY(!QFile::exists(QStringLiteral("objects.lbj")));
        QVERIFY(!form.catalogue().Modified());
    }

    // A file in the current folder still comes first.
    void theCurrentFolderComesFirst()
    {
        writeLevelFolder(true);
        QImage tiles(64, 64, QImage::Format_RGB32);
        tiles.fill(Qt::red);
        QVERIFY(tiles.save(QStringLiteral("tiles.bmp"), "BMP"));
        openThroughTheWindow(*m_dialogs, path(QStringLiteral("test.INI")), levelName());
        QCOMPARE(m_dialogs->messages.size(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(MainForm->PaintBox->surface().pixel(100, 100), qRgb(255, 0, 0));
        QFile::remove(QStringLiteral("tiles.bmp"));
    }

    // Found in neither folder: the prompt names the stored name, and its dialog opens in the
    // level's folder.
    void missingBitmapIsLookedForFromTheLevelsFolder()
    {
        writeLevelFolder(false);
        const QString chosen = path(QStringLiteral("levels/pictures/door.bmp"));
        openThroughTheWindow(*m_dialogs, path(QStringLiteral("test.INI")), levelName(), [&] {
            m_dialogs->answer(MsgResult::Ok);
            m_dialogs->chooseFile(chosen);
        });
        QVERIFY(m_dialogs->scriptDone());
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY(m_dialogs->messages.at(0).text.contains(QStringLiteral("\ntiles.bmp.\n")));
        // The Open dialog, then the prompt's.
        QCOMPARE(m_dialogs->fileDialogs.size(), 2);
        QCOMPARE(m_dialogs->fileDialogs.at(1).kind, FileDialogKind::OpenPicture);
        QCOMPARE(m_dialogs->fileDialogs.at(1).folder, path(QStringLiteral("levels")));
        QCOMPARE(MainForm->level().TileBitmapFileName(), chosen);
        // The options dialog's own Browse starts where the user left it.
        QVERIFY(Options->OpenPictureDialog1().folder.isEmpty());
    }

    // Edit › Options › Browse offers every picture the readers take; a PNG chosen there is the
    // tile bitmap.
    void optionsBrowseTakesPng()
    {
        writeLevelFolder(true);
        openThroughTheWindow(*m_dialogs, path(QStringLiteral("test.INI")), levelName());
        QImage tiles(64, 64, QImage::Format_RGB32);
        tiles.fill(Qt::green);
        const QString png = path(QStringLiteral("levels/green.png"));
        QVERIFY(tiles.save(png, "PNG"));
        m_dialogs->chooseFile(png);
        whenShown(Options, [] {
            QTest::mouseClick(Options->tileBitmapBrowseButton, Qt::LeftButton);
            QTest::mouseClick(Options->okButton, Qt::LeftButton);
        });
        key(Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(MainForm->Edit->isVisible());
        QTest::keyClick(MainForm->Edit, Qt::Key_O);
        QVERIFY(m_dialogs->scriptDone());
        const FileDialogRequest& asked = m_dialogs->fileDialogs.last();
        QVERIFY2(asked.filter.contains(QStringLiteral("|All pictures|")), qPrintable(asked.filter));
        QVERIFY2(asked.filter.contains(QStringLiteral("*.png")), qPrintable(asked.filter));
        QVERIFY2(asked.filter.endsWith(QStringLiteral("|All files (*)|*")),
                 qPrintable(asked.filter));
        QCOMPARE(MainForm->level().TileBitmapFileName(), png);
        QCoreApplication::processEvents();
        QCOMPARE(MainForm->PaintBox->surface().pixel(100, 100), qRgb(0, 255, 0));
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestOpenElsewhere test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_openelsewhere.moc"
