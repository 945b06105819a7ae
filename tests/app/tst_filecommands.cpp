/*
 * Tests the main window's New, Open, Save, Save As, Save Objects As, Exit and close commands. Each
 * test gets a fresh temporary folder and a newly created window. script() turns words into queued
 * answers on ScriptedDialogs. A command is then called directly, or queued through the event loop
 * with run(). Afterwards every recorded message box and file dialog is rendered by shown() as one
 * '|'-joined line and compared with lines built by the helpers in the anonymous namespace. Helpers
 * write level, catalogue and bitmap files into the folder and read them back, so the tests can
 * check what was saved and what was left untouched.
 */
#include "../FullDisk.h"
#include "Application.h"
#include "LevelBlock.h"
#include "LevelFile.h"
#include "LevelFiles.h"
#include "Main.h"
#include "MainWindowDriver.h"
#include "ObjectCatalogue.h"
#include "OptionsForm.h"
#include "PaintBox.h"
#include "ScriptedDialogs.h"
#include "Startup.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These are the exact texts of the questions asked. question() and confirmation() wrap them with
// the caption, buttons and icon each one comes with.
const QString LevelChanged = QStringLiteral("The current level has changed. Save changes?");
const QString CatalogueChanged = QStringLiteral("The object's data was modified. Save changes?");
const QString CloseLevel = QStringLiteral("Would you like to save changes to the level?");
const QString CloseCatalogue =
    QStringLiteral("Would you like to save changes to the object's data?");
// Filters use "description|pattern" pairs. This one is what Save As shows, and it is also the
// first pair of Open's filter.
const QString LevelFilter = QStringLiteral("Level Files(*.lev)|*.lev");
// Open's: the level file's, then one for each format it reads.
const QString OpenFilter =
    LevelFilter + QStringLiteral("|Ordelin level (*.lev)|*.lev|Tiled map (*.tmx)|*.tmx|"
                                 "JSON level (*.json)|*.json");
const QString CatalogueFilter = QStringLiteral("Ordelin Object Files(*.lbj)|*.lbj");
// The expected picture filter is built with withFallbackFilters, so it carries whatever
// PicturesAndAllFiles appends.
const QString PictureFilter = withFallbackFilters(
    QStringLiteral(
        "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons "
        "(*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf"),
    FilterFallback::PicturesAndAllFiles);
// This is the window title while no level has been opened or saved under a name.
const QString StartTitle = QStringLiteral("Ordelin v1.0");

// The values are stored as int in the test data of failedSaveDiscardsNothing and turned back into
// a command in its switch.
enum Command { NewCommand, OpenCommand, ExitCommand, CloseCommand };

// Every enumerator gets a fixed word. The "?" after the switch covers any other value, so shown()
// still produces a line.
const char* buttonsName(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return "Ok";
    case MsgButtons::YesNoCancel:
        return "YesNoCancel";
    case MsgButtons::YesNo:
        return "YesNo";
    case MsgButtons::OkCancel:
        return "OkCancel";
    }
    return "?";
}

const char* iconName(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None:
        return "None";
    case MsgIcon::Error:
        return "Error";
    case MsgIcon::Warning:
        return "Warning";
    case MsgIcon::Question:
        return "Question";
    case MsgIcon::Information:
        return "Information";
    }
    return "?";
}

// Everything a message shows, in one comparable line.
QString shown(const MessageRequest& m)
{
    // The caption comes first here, although a MessageRequest is built with the text first. A
    // difference in any of the four parts makes the whole line differ in the QCOMPARE output.
    return m.caption + QLatin1Char('|') + m.text + QLatin1Char('|') +
           QLatin1String(buttonsName(m.buttons)) + QLatin1Char('|') +
           QLatin1String(iconName(m.icon));
}

QString shown(const FileDialogRequest& f)
{
    // Any kind other than Save and Open is shown as OpenPicture.
    const char* kind = f.kind == FileDialogKind::Save   ? "Save"
                       : f.kind == FileDialogKind::Open ? "Open"
                                                        : "OpenPicture";
    return QLatin1String(kind) + QLatin1Char('|') + f.title + QLatin1Char('|') + f.filter +
           QLatin1Char('|') + f.defaultExt + QLatin1Char('|') + f.fileName;
}

QString question(const QString& text)
{
    // The form of the level and catalogue questions asked by New and Exit: Ordelin caption,
    // Yes/No/Cancel buttons, warning icon.
    return shown({text, QStringLiteral("Ordelin"), MsgButtons::YesNoCancel, MsgIcon::Warning});
}

QString confirmation(const QString& text)
{
    // The form of the questions asked when the window is closed: Confirm caption, question icon.
    return shown({text, QStringLiteral("Confirm"), MsgButtons::YesNoCancel, MsgIcon::Question});
}

QString errorBox(const QString& text)
{
    // Every failure the tests expect is reported in this form: an Ok button with the error icon.
    return shown({text, QStringLiteral("Ordelin"), MsgButtons::Ok, MsgIcon::Error});
}

QString saveAsDialog(const QString& proposed = QString())
{
    // The proposed name is empty by default, which is what Save As shows for an unnamed level.
    return shown({FileDialogKind::Save, QStringLiteral("Save As"), LevelFilter,
                  QStringLiteral("lev"), proposed});
}

QString catalogueDialog(const QString& title)
{
    // Catalogue save dialogs differ only in their title. The tests use "Save Objects data", "Save
    // Objects info" and "Save Objects Data As".
    return shown({FileDialogKind::Save, title, CatalogueFilter, QStringLiteral("lbj"), QString()});
}

QString openDialog(const QString& proposed = QString())
{
    return shown({FileDialogKind::Open, QStringLiteral("Open Level"), OpenFilter,
                  QStringLiteral("lev"), proposed});
}

TObjectInfo entry(const char* name, int type)
{
    TObjectInfo info;
    info.Type = type;
    info.Width = 16;
    info.Height = 16;
    SetFieldText(info.Name, sizeof info.Name, name);
    return info;
}

void writeCatalogue(const QString& fileName, const QList<QByteArray>& names)
{
    TObjectCatalogue catalogue;
    // Types are numbered from 1 in list order: {"Door", "Key"} gives Door type 1 and Key type 2.
    // Each name is also the entry's key.
    int type = 1;
    for (const QByteArray& name : names)
        catalogue.AddOrReplace(entry(name.constData(), type++), name);
    catalogue.Save(fileName);
}

// Entry names of a catalogue file; empty when the file is missing.
QList<QByteArray> catalogueInFile(const QString& fileName)
{
    QList<QByteArray> result;
    // A missing file gives an empty list without calling Load, so a test can compare the result
    // directly with an empty list.
    if (!QFile::exists(fileName))
        return result;
    TObjectCatalogue catalogue;
    catalogue.Load(fileName);
    for (int i = 0; i < catalogue.Count(); ++i)
        result.append(FieldText(catalogue.ObjectAt(i).Name, sizeof catalogue.ObjectAt(i).Name));
    return result;
}

bool writeBitmap(const QString& fileName, QColor colour)
{
    // The bitmap is 32 x 8 pixels in one colour. Tests read pixel (0, 0) to tell which bitmap the
    // tile set holds.
    QImage image(32, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(fileName, "BMP");
}

// A level with cell (1, 1) = tile, one object, metrics 8, 8, 4 and the two names.
void writeLevelFile(const QString& fileName, std::uint8_t tile, const QString& bitmap,
                    const QString& catalogue)
{
    TLevelDocument doc;
    // writeLevelFile gives Reset and WriteLevel the same metrics. Cell (1, 1) and object {2, 77,
    // 40, 24} are what the Open tests look for after reading the file.
    doc.Reset(8, 8, 4);
    doc.SetCell(1, 1, tile);
    doc.AppendObject({2, 77, 40, 24});
    doc.setTileBitmapFileName(bitmap);
    doc.setObjectFileName(catalogue);
    doc.setLevelFileName(fileName);
    WriteLevel(doc, {8, 8, 4});
}

QByteArray bytesOf(const QString& fileName)
{
    QFile file(fileName);
    // A file that cannot be opened reads as an empty array. It then differs from any saved content
    // the tests compare it with.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The level and catalogue files in the current folder.
QStringList filesHere()
{
    // The listing includes only *.lev and *.lbj. The INI file and the bitmaps the tests write are
    // left out, so the lists name only saved levels and catalogues.
    return QDir::current().entryList({QStringLiteral("*.lev"), QStringLiteral("*.lbj")},
                                     QDir::Files, QDir::Name);
}

} // namespace

// The file commands of the main window, answered by a script, on files in a folder of their own.
class TestFileCommands : public QObject
{
    Q_OBJECT

    QString m_previousFolder;
    // Held by pointer so that init can make a new folder for every test and cleanup can remove it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    TMainForm& form() { return *MainForm; }
    TLevelDocument& level() { return MainForm->level(); }
    const TObjectCatalogue& catalogue() { return MainForm->catalogue(); }

    // Words for the script: Yes, No, Cancel, Ok answer a message; "-" cancels a file dialog;
    // anything else is the file chosen.
    void script(const QStringList& steps)
    {
        // Each step is queued in order, and answers are taken in the order the code asks for them.
        // A file literally named Yes, No, Cancel, Ok or "-" therefore cannot be chosen.
        for (const QString& step : steps) {
            if (step == QLatin1String("Yes"))
                m_dialogs->answer(MsgResult::Yes);
            else if (step == QLatin1String("No"))
                m_dialogs->answer(MsgResult::No);
            else if (step == QLatin1String("Cancel"))
                m_dialogs->answer(MsgResult::Cancel);
            else if (step == QLatin1String("Ok"))
                m_dialogs->answer(MsgResult::Ok);
            else if (step == QLatin1String("-"))
                m_dialogs->cancelFile();
            else
                m_dialogs->chooseFile(step);
        }
    }

    // As the menu runs it: from the event loop, whose error box shows what escapes.
    void run(void (TMainForm::*handler)())
    {
        // processEvents runs the queued call before run returns, so the test can check its results
        // straight away.
        QMetaObject::invokeMethod(MainForm, handler, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }

    QStringList messagesShown() const
    {
        QStringList result;
        for (const MessageRequest& m : m_dialogs->messages)
            result.append(shown(m));
        return result;
    }

    QStringList fileDialogsShown() const
    {
        QStringList result;
        for (const FileDialogRequest& f : m_dialogs->fileDialogs)
            result.append(shown(f));
        return result;
    }

    void verifyScriptUsedUp()
    {
        // The first check fails when a request came with no answer left. The second fails when
        // answers were left unused.
        QVERIFY2(!m_dialogs->unexpected(), "more was asked than the script answers");
        QVERIFY2(m_dialogs->scriptDone(), "less was asked than the script answers");
    }

    // Cell (3, 2) = 7 and one object: what the tests expect to be kept or saved.
    void editLevel(const QString& fileName = QString())
    {
        // An empty name leaves the level unnamed, which sends a Save through the Save As dialog.
        // The level is marked modified explicitly, so the questions are asked.
        level().setLevelFileName(fileName);
        level().SetCell(3, 2, 7);
        level().AppendObject({4, 9, 100, 50});
        level().setModified(true);
    }

    void verifyLevelKept()
    {
        QCOMPARE(level().Cell(3, 2), 7);
        QCOMPARE(level().ObjectListCount(), 1);
        QVERIFY(level().Modified());
    }

    void verifyLevelDiscarded()
    {
        // This is the state New leaves behind: cell 0, no objects, no file name and not modified.
        QCOMPARE(level().Cell(3, 2), 0);
        QCOMPARE(level().ObjectListCount(), 0);
        QVERIFY(level().LevelFileName().isEmpty());
        QVERIFY(!level().Modified());
    }

    static bool holdsEdit(const QString& fileName)
    {
        if (!QFile::exists(fileName))
            return false;
        // The file is read back, and it holds the edit only when both the cell value and the
        // object count from editLevel are there.
        const auto doc = readLevelFile(fileName);
        return doc->Cell(3, 2) == 7 && doc->ObjectListCount() == 1;
    }

    void editCatalogue(const QString& fileName = QString())
    {
        // The catalogue name is set before the entry is added. The check that follows confirms
        // that adding the entry marks the catalogue modified.
        level().setObjectFileName(fileName);
        level().addOrReplaceObjectInfo(entry("Door", 5), "Door");
        QVERIFY(catalogue().Modified());
    }

private Q_SLOTS:
    // The starting folder is taken once. init changes the current folder for every test, and
    // cleanup returns to it.
    void initTestCase() { m_previousFolder = QDir::currentPath(); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // The settings file goes into the fresh folder. The window is shown and exposed, so
        // isVisible and activation checks mean something.
        createForms(m_dir->filePath(QStringLiteral("ordelin.INI")));
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    }

    void cleanup()
    {
        // The forms are destroyed while the script still exists. The folder is restored before the
        // temporary one is removed, so the removed folder is not the current one.
        destroyForms();
        m_dialogs.reset();
        QDir::setCurrent(m_previousFolder);
        m_dir.reset();
    }

    void newWithoutChangesAsksNothingAndStartsOver()
    {
        // Before New, the level, catalogue, dialogs, title and editor state all get values
        // different from a fresh start. The checks after New then tell which of them New resets
        // and which it leaves alone.
        TTileSet& tiles = form().editor().tileSet();
        level().setTileMetrics({24, 20, 8});
        QVERIFY(writeBitmap(QStringLiteral("tiles.bmp"), Qt::red));
        tiles.LoadTileBitmap(QStringLiteral("tiles.bmp"));
        level().setTileBitmapFileName(QStringLiteral("tiles.bmp"));
        level().setObjectFileName(QStringLiteral("cat.lbj"));
        level().setLevelFileName(QStringLiteral("old.lev"));
        level().SetCell(5, 5, 3);
        level().editHeader([&](TLevelHeader& h) { h.FixedWidth = 1; });
        level().editHeader([&](TLevelHeader& h) { h.Width = 30; });
        // The header edits come before this line. Clearing the flags here means New finds nothing
        // to ask about.
        level().setModified(false);
        level().addOrReplaceObjectInfo(entry("Door", 5), "Door");
        level().setCatalogueModified(false);
        form().editor().tools().refillObjectBox();
        form().SaveDialog().fileName = QStringLiteral("old.lev");
        form().OpenDialog().fileName = QStringLiteral("picked.lev");
        form().setWindowTitle(QStringLiteral("old.lev - Ordelin"));
        TEditorState& state = form().editor().state();
        state.Mode = emPutTile;
        state.CurrentTile = 9;
        state.ScrollX = 4;
        state.ObjectWidth = 33;

        // The level and catalogue are both unmodified, so New must proceed without any message or
        // file dialog.
        form().FileNewClick();

        QVERIFY(m_dialogs->messages.isEmpty());
        QVERIFY(m_dialogs->fileDialogs.isEmpty());
        QVERIFY(!form().NewCancelled);
        // New clears the cells, names, catalogue, object box, tool mode, current tile, scroll and
        // Save dialog name. ObjectWidth keeps its value of 33.
        QCOMPARE(level().Cell(5, 5), 0);
        QVERIFY(level().LevelFileName().isEmpty());
        QVERIFY(level().ObjectFileName().isEmpty());
        QCOMPARE(level().Header().TileWidth, 24);
        QCOMPARE(level().Header().TileHeight, 20);
        QCOMPARE(level().Header().TilesPerRow, 8);
        QCOMPARE(catalogue().Count(), 0);
        QVERIFY(!catalogue().Modified());
        QCOMPARE(form().ObjectBox->count(), 0);
        QCOMPARE(state.Mode, emNone);
        QCOMPARE(state.CurrentTile, 0);
        QCOMPARE(state.ScrollX, 0);
        QCOMPARE(state.ObjectWidth, 33);
        QVERIFY(form().SaveDialog().fileName.isEmpty());
        // Left alone.
        QCOMPARE(form().OpenDialog().fileName, QStringLiteral("picked.lev"));
        QCOMPARE(form().windowTitle(), QStringLiteral("old.lev - Ordelin"));
        // Tile metrics, the tile bitmap and its name, and the header's FixedWidth and Width
        // survive New as well.
        QCOMPARE(level().TileBitmapFileName(), QStringLiteral("tiles.bmp"));
        QCOMPARE(tiles.TileBitmap.pixel(0, 0), QColor(Qt::red).rgb());
        QCOMPARE(level().tileMetrics(), (TTileMetrics{24, 20, 8}));
        QCOMPARE(level().Header().FixedWidth, 1);
        QCOMPARE(level().Header().Width, 30);
        QVERIFY(filesHere().isEmpty());
    }

    // In each row the level is modified. An empty levelName makes Yes go through Save As.
    // cancelled is the expected NewCancelled and decides whether the level is kept or discarded.
    void newLevelQuestion_data()
    {
        QTest::addColumn<QString>("levelName");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("fileDialogs");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QStringList>("files");

        QTest::newRow("No") << "a.lev" << QStringList{"No"} << QStringList() << false
                            << QStringList();
        QTest::newRow("Yes, named")
            << "a.lev" << QStringList{"Yes"} << QStringList() << false << QStringList{"a.lev"};
        QTest::newRow("Cancel") << "a.lev" << QStringList{"Cancel"} << QStringList() << true
                                << QStringList();
        QTest::newRow("Yes, unnamed, saved as")
            << "" << QStringList{"Yes", "b.lev"} << QStringList{saveAsDialog()} << false
            << QStringList{"b.lev"};
        // Discarding the level here would lose it; the New is called off instead.
        QTest::newRow("Yes, unnamed, Save As cancelled")
            << "" << QStringList{"Yes", "-"} << QStringList{saveAsDialog()} << true
            << QStringList();
    }

    void newLevelQuestion()
    {
        QFETCH(QString, levelName);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, fileDialogs);
        QFETCH(bool, cancelled);
        QFETCH(QStringList, files);
        editLevel(levelName);
        script(answers);

        form().FileNewClick();

        verifyScriptUsedUp();
        // Every row expects exactly one message: the level question.
        QCOMPARE(messagesShown(), QStringList{question(LevelChanged)});
        QCOMPARE(fileDialogsShown(), fileDialogs);
        QCOMPARE(form().NewCancelled, cancelled);
        QCOMPARE(filesHere(), files);
        // Every file written must hold the edit made by editLevel.
        for (const QString& file : files)
            QVERIFY(holdsEdit(file));
        if (cancelled)
            verifyLevelKept();
        else
            verifyLevelDiscarded();
    }

    // In each row only the catalogue is modified. savedTo is the catalogue file expected
    // afterwards, or empty when none is written.
    void newCatalogueQuestion_data()
    {
        QTest::addColumn<QString>("catalogueName");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("fileDialogs");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("savedTo");

        const QString title = QStringLiteral("Save Objects data");
        QTest::newRow("No") << "cat.lbj" << QStringList{"No"} << QStringList() << false << "";
        QTest::newRow("Cancel") << "cat.lbj" << QStringList{"Cancel"} << QStringList() << true
                                << "";
        QTest::newRow("Yes, named")
            << "cat.lbj" << QStringList{"Yes"} << QStringList() << false << "cat.lbj";
        QTest::newRow("Yes, unnamed, chosen")
            << "" << QStringList{"Yes", "mine.lbj"} << QStringList{catalogueDialog(title)} << false
            << "mine.lbj";
        // Cancelling the catalogue's name dialog does not stop New. The catalogue is still
        // written, under objects.lbj.
        QTest::newRow("Yes, unnamed, dialog cancelled")
            << "" << QStringList{"Yes", "-"} << QStringList{catalogueDialog(title)} << false
            << "objects.lbj";
    }

    void newCatalogueQuestion()
    {
        QFETCH(QString, catalogueName);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, fileDialogs);
        QFETCH(bool, cancelled);
        QFETCH(QString, savedTo);
        editCatalogue(catalogueName);
        script(answers);

        form().FileNewClick();

        verifyScriptUsedUp();
        QCOMPARE(messagesShown(), QStringList{question(CatalogueChanged)});
        QCOMPARE(fileDialogsShown(), fileDialogs);
        QCOMPARE(form().NewCancelled, cancelled);
        QCOMPARE(filesHere(), savedTo.isEmpty() ? QStringList() : QStringList{savedTo});
        if (!savedTo.isEmpty())
            QCOMPARE(catalogueInFile(savedTo), QList<QByteArray>{"Door"});
        // The catalogue keeps its entry, modified flag and file name only when New was cancelled;
        // otherwise all three are cleared.
        QCOMPARE(catalogue().Count(), cancelled ? 1 : 0);
        QCOMPARE(catalogue().Modified(), cancelled);
        QCOMPARE(level().ObjectFileName(), cancelled ? catalogueName : QString());
    }

    void newCancelAtTheCatalogueKeepsTheLevelSave()
    {
        editLevel(QStringLiteral("a.lev"));
        editCatalogue();
        // The script reads: Yes saves a.lev; "-" cancels the catalogue name dialog that the level
        // save opens; Cancel answers the catalogue question that follows.
        script({"Yes", "-", "Cancel"});

        form().FileNewClick();

        verifyScriptUsedUp();
        QCOMPARE(messagesShown(),
                 (QStringList{question(LevelChanged), question(CatalogueChanged)}));
        // The dialog opened by the level's save carries the title "Save Objects info", unlike the
        // one opened by New's own catalogue question.
        QCOMPARE(fileDialogsShown(),
                 QStringList{catalogueDialog(QStringLiteral("Save Objects info"))});
        QVERIFY(form().NewCancelled);
        QCOMPARE(filesHere(), QStringList{"a.lev"});
        QVERIFY(holdsEdit(QStringLiteral("a.lev")));
        // a.lev was already written before the Cancel, so the level is no longer modified, while
        // the catalogue stays modified with its entry.
        QVERIFY(!level().Modified());
        QCOMPARE(level().Cell(3, 2), 7);
        QCOMPARE(catalogue().Count(), 1);
        QVERIFY(catalogue().Modified());
    }

    void newAfterSavingANamedCatalogueWithTheLevelAsksOnce()
    {
        editLevel(QStringLiteral("a.lev"));
        editCatalogue(QStringLiteral("cat.lbj"));
        // A single Yes is enough: saving the level also saves the named catalogue, so no catalogue
        // question follows.
        script({"Yes"});

        form().FileNewClick();

        verifyScriptUsedUp();
        QCOMPARE(messagesShown(), QStringList{question(LevelChanged)});
        QCOMPARE(filesHere(), (QStringList{"a.lev", "cat.lbj"}));
        QCOMPARE(catalogueInFile(QStringLiteral("cat.lbj")), QList<QByteArray>{"Door"});
        verifyLevelDiscarded();
    }

    void newAsksAboutACatalogueTheLevelSaveLeftUnsaved()
    {
        editLevel(QStringLiteral("a.lev"));
        editCatalogue();
        // The script reads: Yes to the level; cancel the "Save Objects info" dialog; Yes to the
        // catalogue question; cancel the "Save Objects data" dialog. The last cancel falls back to
        // objects.lbj.
        script({"Yes", "-", "Yes", "-"});

        form().FileNewClick();

        verifyScriptUsedUp();
        QCOMPARE(messagesShown(),
                 (QStringList{question(LevelChanged), question(CatalogueChanged)}));
        QCOMPARE(fileDialogsShown(),
                 (QStringList{catalogueDialog(QStringLiteral("Save Objects info")),
                              catalogueDialog(QStringLiteral("Save Objects data"))}));
        QCOMPARE(filesHere(), (QStringList{"a.lev", "objects.lbj"}));
        QVERIFY(holdsEdit(QStringLiteral("a.lev")));
        verifyLevelDiscarded();
    }

    void openStopsWhenNewIsCancelled()
    {
        editLevel(QStringLiteral("a.lev"));
        // Open starts with New's question. Cancel there stops Open before its file dialog.
        script({"Cancel"});

        form().FileOpenClick();

        verifyScriptUsedUp();
        QVERIFY(m_dialogs->fileDialogs.isEmpty());
        verifyLevelKept();
    }

    void openCancelledLeavesTheEmptyLevel()
    {
        editLevel(QStringLiteral("a.lev"));
        form().setWindowTitle(QStringLiteral("a.lev - Ordelin"));
        // No discards the edit, then "-" cancels the Open dialog. The level stays empty and the
        // title keeps its earlier text.
        script({"No", "-"});

        form().FileOpenClick();

        verifyScriptUsedUp();
        QCOMPARE(fileDialogsShown(), QStringList{openDialog()});
        verifyLevelDiscarded();
        QCOMPARE(form().windowTitle(), QStringLiteral("a.lev - Ordelin"));
        QVERIFY(filesHere().isEmpty());
    }

    void openReadsLevelBitmapAndCatalogue()
    {
        QVERIFY(writeBitmap(QStringLiteral("tiles.bmp"), Qt::blue));
        writeCatalogue(QStringLiteral("cat.lbj"), {"Door", "Key"});
        writeLevelFile(QStringLiteral("level.lev"), 6, QStringLiteral("tiles.bmp"),
                       QStringLiteral("cat.lbj"));
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("level.lev"));
        // The answer is an absolute path, so the level name, the window title and the dialog's
        // remembered name are compared with that same path.
        script({path});

        form().FileOpenClick();

        verifyScriptUsedUp();
        QVERIFY(m_dialogs->messages.isEmpty());
        QCOMPARE(fileDialogsShown(), QStringList{openDialog()});
        QCOMPARE(level().LevelFileName(), path);
        QCOMPARE(level().Cell(1, 1), 6);
        QCOMPARE(level().ObjectListCount(), 1);
        QCOMPARE(level().ObjectAt(0), (TLevelObject{2, 77, 40, 24}));
        QVERIFY(!level().Modified());
        TTileSet& tiles = form().editor().tileSet();
        QCOMPARE(level().tileMetrics(), (TTileMetrics{8, 8, 4}));
        QCOMPARE(tiles.TileBitmap.pixel(0, 0), QColor(Qt::blue).rgb());
        QCOMPARE(catalogue().Count(), 2);
        QVERIFY(!catalogue().Modified());
        QCOMPARE(form().ObjectBox->count(), 2);
        QCOMPARE(form().ObjectBox->itemText(1), QStringLiteral("Key"));
        // After Open, the window title reads "<path> - Ordelin".
        QCOMPARE(form().windowTitle(), path + QStringLiteral(" - Ordelin"));
        QCOMPARE(form().OpenDialog().fileName, path);

        // Save As proposes the level's own name; a second Open the last one chosen.
        script({"-", "-"});
        // Both dialogs are cancelled. Save As proposes the level's own name, and the second Open
        // proposes the last name chosen.
        form().FileSaveAsClick();
        form().FileOpenClick();
        verifyScriptUsedUp();
        QCOMPARE(fileDialogsShown(),
                 (QStringList{openDialog(), saveAsDialog(path), openDialog(path)}));
    }

    void openMissingLevelFile()
    {
        // gone.lev does not exist, so Open reports that and Ok closes the error box.
        script({"gone.lev", "Ok"});

        run(&TMainForm::FileOpenClick);

        verifyScriptUsedUp();
        // After the failure the level is empty and the window keeps its starting title.
        QCOMPARE(messagesShown(),
                 QStringList{errorBox(QStringLiteral("Cannot open file gone.lev."))});
        verifyLevelDiscarded();
        QCOMPARE(form().windowTitle(), StartTitle);
    }

    void openMalformedLevel_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("short header") << "level_short_header.lev";
        QTest::newRow("short rows") << "level_short_rows.lev";
        QTest::newRow("width 1025") << "level_width_1025.lev";
        QTest::newRow("object count too large") << "level_count_too_large.lev";
    }

    void openMalformedLevel()
    {
        QFETCH(QString, fixture);
        // ORDELIN_TEST_DATA names the folder the malformed fixtures are copied from. Each row
        // copies one of them to bad.lev.
        QVERIFY(QFile::copy(QStringLiteral(ORDELIN_TEST_DATA "/") + fixture,
                            QStringLiteral("bad.lev")));
        const QByteArray before = bytesOf(QStringLiteral("bad.lev"));
        editLevel(QStringLiteral("a.lev"));
        // No drops the edited level, bad.lev is chosen in the Open dialog, and Ok closes the error
        // box.
        script({"No", "bad.lev", "Ok"});

        run(&TMainForm::FileOpenClick);

        verifyScriptUsedUp();
        // Two messages are expected: the level question first, then the error naming bad.lev.
        QCOMPARE(m_dialogs->messages.size(), 2);
        const MessageRequest& error = m_dialogs->messages.at(1);
        QCOMPARE(error.icon, MsgIcon::Error);
        QVERIFY2(error.text.contains(QStringLiteral("bad.lev")), qPrintable(error.text));
        verifyLevelDiscarded();
        QCOMPARE(form().windowTitle(), StartTitle);
        // The refused file's name is not kept for the Save dialog.
        QVERIFY(form().SaveDialog().fileName.isEmpty());

        // Saving the empty level cannot reach the refused file without the user naming it.
        level().setModified(true);
        // The level is unnamed, so Save opens Save As; cancelling it leaves bad.lev byte for byte
        // as before.
        script({"-"});
        form().FileSaveClick();
        verifyScriptUsedUp();
        QCOMPARE(bytesOf(QStringLiteral("bad.lev")), before);
        QCOMPARE(filesHere(), QStringList{"bad.lev"});
    }

    void openRefusesSpecialFiles()
    {
        // FIFOs nobody writes to: opening any of them for reading would wait for ever.
        for (const char* name : {"fifo.lev", "fifo.bmp", "fifo.lbj"})
            QCOMPARE(::mkfifo(name, 0600), 0);
        // level.lev itself is a regular file, but it names the FIFO bitmap and catalogue.
        writeLevelFile(QStringLiteral("level.lev"), 6, QStringLiteral("fifo.bmp"),
                       QStringLiteral("fifo.lbj"));
        script({"fifo.lev", "Ok"});
        run(&TMainForm::FileOpenClick);
        verifyScriptUsedUp();
        QCOMPARE(messagesShown(), QStringList{errorBox(QStringLiteral(
                                      "Cannot open file fifo.lev: it is not a regular file."))});
        verifyLevelDiscarded();

        // The level's pictures and catalogue count as not found, and may be looked for.
        script({"level.lev", "Ok", "-", "Ok", "-"});
        // Messages from the first attempt are cleared, so only this attempt's two not-found
        // messages are counted.
        m_dialogs->messages.clear();
        run(&TMainForm::FileOpenClick);
        verifyScriptUsedUp();
        // The first message is about the bitmap and the second about the catalogue. Both dialogs
        // are cancelled, yet the level is read and the title is set.
        QCOMPARE(messagesShown().size(), 2);
        QVERIFY(messagesShown().at(0).contains(QStringLiteral("fifo.bmp")));
        QVERIFY(messagesShown().at(1).contains(QStringLiteral("fifo.lbj")));
        QCOMPARE(level().Cell(1, 1), 6);
        QCOMPARE(form().windowTitle(), QStringLiteral("level.lev - Ordelin"));
    }

    void fullDiskSaveReportsAndKeepsTheLevel()
    {
        // The file is written with no bitmap or catalogue name. Its bytes are kept to prove that
        // the failed save leaves the file unchanged.
        writeLevelFile(QStringLiteral("full.lev"), 6, QString(), QString());
        const QByteArray before = bytesOf(QStringLiteral("full.lev"));
        editLevel(QStringLiteral("full.lev"));
        level().SetCell(40, 200, 1); // 8,553 bytes to store
        script({"Ok"});

        // A file-size limit stands in for a disk with 4 KiB left: a part of the level fits.
        const QByteArray report = runWithFileSizeLimit(4096, [this]() -> QByteArray {
            // The report is built inside the lambda and returned as bytes. The comparison below
            // uses only what runWithFileSizeLimit hands back.
            run(&TMainForm::FileSaveClick);
            return (messagesShown().join(QLatin1Char('\n')) +
                    (level().Modified() ? QStringLiteral(" (modified)") : QString()))
                .toUtf8();
        });

        // The expected error carries the system's text for the failed write, and the level is
        // still modified.
        QCOMPARE(report,
                 errorBox(QStringLiteral("Cannot write file full.lev: File too large.")).toUtf8() +
                     " (modified)");
        QCOMPARE(bytesOf(QStringLiteral("full.lev")), before);
        // Listing hidden files as well shows that no temporary file is left beside full.lev.
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("full.lev")});
    }

    void openFindsMissingFiles_data()
    {
        QTest::addColumn<QString>("bitmapName");
        QTest::addColumn<QString>("catalogueName");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("fileDialogs");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QString>("bitmapNameAfter");
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<QString>("catalogueNameAfter");
        QTest::addColumn<int>("entries");

        // The expected bitmap not-found message carries the missing name between line breaks. It
        // has an Ok button and no icon.
        const QString bitmapMessage =
            shown({QStringLiteral("Не найден файл рисунка \ngone.bmp.\nПопробуйте найти его сами."),
                   QStringLiteral("Ошибка загрузки рисунка"), MsgButtons::Ok, MsgIcon::None});
        const QString catalogueMessage =
            shown({QStringLiteral(
                       "Не найден файл описаний объектов \ngone.lbj.\nПопробуйте найти его сами."),
                   QStringLiteral("Ошибка загрузки объектов"), MsgButtons::Ok, MsgIcon::None});
        // The picture and catalogue dialogs that Open shows for a missing file have no title,
        // default extension or proposed name.
        const QString pictureDialog =
            shown({FileDialogKind::OpenPicture, QString(), PictureFilter, QString(), QString()});
        const QString catalogueDialog =
            shown({FileDialogKind::Open, QString(), QStringLiteral("Object Files (*.lbj)|*.lbj"),
                   QString(), QString()});
        // Green comes from before.bmp, loaded before Open, and blue from tiles.bmp, so pixel (0,
        // 0) shows whether a new bitmap was loaded.
        const QRgb before = QColor(Qt::green).rgb();
        const QRgb found = QColor(Qt::blue).rgb();
        const QStringList open = {openDialog()};

        QTest::newRow("bitmap picked")
            << "gone.bmp"
            << "cat.lbj" << QStringList{"level.lev", "Ok", "tiles.bmp"}
            << QStringList{bitmapMessage} << (open + QStringList{pictureDialog}) << true
            << "tiles.bmp" << found << "cat.lbj" << 2;
        // A cancelled bitmap dialog keeps the stored name gone.bmp and the green tiles, and Open
        // still completes.
        QTest::newRow("bitmap dialog cancelled")
            << "gone.bmp"
            << "cat.lbj" << QStringList{"level.lev", "Ok", "-"} << QStringList{bitmapMessage}
            << (open + QStringList{pictureDialog}) << true << "gone.bmp" << before << "cat.lbj"
            << 2;
        // When the file chosen in the dialog is missing too, Open stops with an error. The level
        // keeps the new name, but the catalogue is not loaded (0 entries) and the title stays as
        // it started.
        QTest::newRow("bitmap missing twice")
            << "gone.bmp"
            << "cat.lbj" << QStringList{"level.lev", "Ok", "also.bmp", "Ok"}
            << QStringList{bitmapMessage, errorBox(QStringLiteral("Cannot open file also.bmp."))}
            << (open + QStringList{pictureDialog}) << false << "also.bmp" << before << "cat.lbj"
            << 0;
        // With no bitmap name the message shows an empty name. An empty catalogue name brings no
        // message and leaves 0 entries.
        QTest::newRow("no bitmap name")
            << ""
            << "" << QStringList{"level.lev", "Ok", "-"}
            << QStringList{shown(
                   {QStringLiteral("Не найден файл рисунка \n.\nПопробуйте найти его сами."),
                    QStringLiteral("Ошибка загрузки рисунка"), MsgButtons::Ok, MsgIcon::None})}
            << (open + QStringList{pictureDialog}) << true << "" << before << "" << 0;
        QTest::newRow("catalogue picked")
            << "tiles.bmp"
            << "gone.lbj" << QStringList{"level.lev", "Ok", "cat.lbj"}
            << QStringList{catalogueMessage} << (open + QStringList{catalogueDialog}) << true
            << "tiles.bmp" << found << "cat.lbj" << 2;
        // A cancelled catalogue dialog keeps the name gone.lbj and loads no entries, but Open
        // still completes.
        QTest::newRow("catalogue dialog cancelled")
            << "tiles.bmp"
            << "gone.lbj" << QStringList{"level.lev", "Ok", "-"} << QStringList{catalogueMessage}
            << (open + QStringList{catalogueDialog}) << true << "tiles.bmp" << found << "gone.lbj"
            << 0;
        QTest::newRow("catalogue missing twice")
            << "tiles.bmp"
            << "gone.lbj" << QStringList{"level.lev", "Ok", "also.lbj", "Ok"}
            << QStringList{catalogueMessage, errorBox(QStringLiteral("Cannot open file also.lbj."))}
            << (open + QStringList{catalogueDialog}) << false << "tiles.bmp" << found << "also.lbj"
            << 0;
    }

    void openFindsMissingFiles()
    {
        QFETCH(QString, bitmapName);
        QFETCH(QString, catalogueName);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, fileDialogs);
        QFETCH(bool, completed);
        QFETCH(QString, bitmapNameAfter);
        QFETCH(QRgb, pixel);
        QFETCH(QString, catalogueNameAfter);
        QFETCH(int, entries);
        QVERIFY(writeBitmap(QStringLiteral("before.bmp"), Qt::green));
        // The green bitmap is loaded before Open, so a bitmap that is not replaced shows up as
        // green.
        form().editor().tileSet().LoadTileBitmap(QStringLiteral("before.bmp"));
        QVERIFY(writeBitmap(QStringLiteral("tiles.bmp"), Qt::blue));
        writeCatalogue(QStringLiteral("cat.lbj"), {"Door", "Key"});
        writeLevelFile(QStringLiteral("level.lev"), 6, bitmapName, catalogueName);
        script(answers);

        run(&TMainForm::FileOpenClick);

        verifyScriptUsedUp();
        QCOMPARE(messagesShown(), messages);
        QCOMPARE(fileDialogsShown(), fileDialogs);
        // The level itself is read in every case.
        QCOMPARE(level().LevelFileName(), QStringLiteral("level.lev"));
        QCOMPARE(level().Cell(1, 1), 6);
        QCOMPARE(level().TileBitmapFileName(), bitmapNameAfter);
        // Pixel (0, 0) shows which bitmap the tile set holds after Open.
        QCOMPARE(form().editor().tileSet().TileBitmap.pixel(0, 0), pixel);
        QCOMPARE(level().ObjectFileName(), catalogueNameAfter);
        QCOMPARE(catalogue().Count(), entries);
        // The object box is filled only when Open completes.
        QCOMPARE(form().ObjectBox->count(), completed ? entries : 0);
        // The title is set only when Open completes.
        QCOMPARE(form().windowTitle(),
                 completed ? QStringLiteral("level.lev - Ordelin") : StartTitle);
    }

    void saveNamedLevel()
    {
        editLevel(QStringLiteral("a.lev"));
        // The metrics differ from the defaults, so reading them back below proves they were
        // written.
        form().level().setTileMetrics({12, 10, 5});

        form().FileSaveClick();

        QVERIFY(m_dialogs->messages.isEmpty());
        QVERIFY(m_dialogs->fileDialogs.isEmpty());
        QVERIFY(!level().Modified());
        QVERIFY(holdsEdit(QStringLiteral("a.lev")));
        QFile file(QStringLiteral("a.lev"));
        OpenForReading(file);
        TLevelDocument doc;
        // ReadLevel returns the metrics stored in the file.
        QCOMPARE(ReadLevel(file, doc), (TTileMetrics{12, 10, 5}));
        // Saving a level that already has a name leaves the title unchanged.
        QCOMPARE(form().windowTitle(), StartTitle);
    }

    void saveAs_data()
    {
        // Both Save on an unnamed level and Save As open the same dialog. "-" cancels it.
        QTest::addColumn<bool>("viaSave");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("Save As, chosen") << false << "b.lev";
        QTest::newRow("Save As, cancelled") << false << "-";
        QTest::newRow("Save of an unnamed level, chosen") << true << "b.lev";
        QTest::newRow("Save of an unnamed level, cancelled") << true << "-";
    }

    void saveAs()
    {
        QFETCH(bool, viaSave);
        QFETCH(QString, chosen);
        editLevel();
        script({chosen});

        if (viaSave)
            form().FileSaveClick();
        else
            form().FileSaveAsClick();

        verifyScriptUsedUp();
        QVERIFY(m_dialogs->messages.isEmpty());
        QCOMPARE(fileDialogsShown(), QStringList{saveAsDialog()});
        // A cancelled dialog leaves the level modified and unnamed, with no file written.
        if (chosen == QLatin1String("-")) {
            verifyLevelKept();
            QVERIFY(level().LevelFileName().isEmpty());
            QCOMPARE(form().windowTitle(), StartTitle);
            QVERIFY(filesHere().isEmpty());
        } else {
            // The name chosen becomes the level's name and appears in the window title.
            QCOMPARE(level().LevelFileName(), chosen);
            QVERIFY(!level().Modified());
            QCOMPARE(form().windowTitle(), chosen + QStringLiteral(" - Ordelin"));
            QCOMPARE(filesHere(), QStringList{chosen});
            QVERIFY(holdsEdit(chosen));
        }
    }

    void catalogueSavedAfterTheLevel_data()
    {
        QTest::addColumn<QString>("catalogueName");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("fileDialogs");
        QTest::addColumn<QStringList>("files");

        // An unnamed catalogue saved together with the level opens a dialog titled "Save Objects
        // info".
        const QString info = catalogueDialog(QStringLiteral("Save Objects info"));
        QTest::newRow("named") << "cat.lbj" << QStringList() << QStringList()
                               << QStringList{"a.lev", "cat.lbj"};
        QTest::newRow("named at its first save")
            << "" << QStringList{"mine.lbj"} << QStringList{info}
            << QStringList{"a.lev", "mine.lbj"};
        // Cancelling that dialog still saves a.lev, but the catalogue is not written and stays
        // modified.
        QTest::newRow("dialog cancelled")
            << "" << QStringList{"-"} << QStringList{info} << QStringList{"a.lev"};
    }

    void catalogueSavedAfterTheLevel()
    {
        QFETCH(QString, catalogueName);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, fileDialogs);
        QFETCH(QStringList, files);
        editLevel(QStringLiteral("a.lev"));
        editCatalogue(catalogueName);
        script(answers);

        form().FileSaveClick();

        verifyScriptUsedUp();
        QCOMPARE(fileDialogsShown(), fileDialogs);
        QCOMPARE(filesHere(), files);
        QVERIFY(holdsEdit(QStringLiteral("a.lev")));
        // Exactly two files means the catalogue was written; the second name is the catalogue
        // file.
        const bool saved = files.size() == 2;
        QCOMPARE(catalogue().Modified(), !saved);
        if (!saved)
            return;
        QCOMPARE(level().ObjectFileName(), files.at(1));
        QCOMPARE(catalogueInFile(files.at(1)), QList<QByteArray>{"Door"});
        // The level file was complete before the catalogue got its name; the next save adds it.
        QCOMPARE(readLevelFile(QStringLiteral("a.lev"))->ObjectFileName(), catalogueName);
        // This second save opens no dialog and writes the catalogue's new name into the level
        // file.
        form().FileSaveClick();
        QCOMPARE(readLevelFile(QStringLiteral("a.lev"))->ObjectFileName(), files.at(1));
        verifyScriptUsedUp();
    }

    // Even with a name set, an unmodified catalogue gets neither a dialog nor a file when the
    // level is saved.
    void unmodifiedCatalogueIsNotSavedWithTheLevel()
    {
        editLevel(QStringLiteral("a.lev"));
        level().setObjectFileName(QStringLiteral("cat.lbj"));

        form().FileSaveClick();

        QVERIFY(m_dialogs->fileDialogs.isEmpty());
        QCOMPARE(filesHere(), QStringList{"a.lev"});
    }

    void saveObjectsAs_data()
    {
        QTest::addColumn<QString>("catalogueName");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("named, chosen") << "cat.lbj"
                                       << "copy.lbj";
        QTest::newRow("unnamed, chosen") << ""
                                         << "copy.lbj";
        QTest::newRow("cancelled") << "cat.lbj"
                                   << "-";
    }

    void saveObjectsAs()
    {
        QFETCH(QString, catalogueName);
        QFETCH(QString, chosen);
        editCatalogue(catalogueName);
        script({chosen});

        form().FileSaveObjectsAsClick();

        verifyScriptUsedUp();
        QVERIFY(m_dialogs->messages.isEmpty());
        QCOMPARE(fileDialogsShown(),
                 QStringList{catalogueDialog(QStringLiteral("Save Objects Data As"))});
        // Save Objects As writes a copy without changing the level's catalogue name, even when
        // that name is empty.
        QCOMPARE(level().ObjectFileName(), catalogueName);
        const bool cancelled = chosen == QLatin1String("-");
        // Only a successful Save As clears the modified flag.
        QCOMPARE(catalogue().Modified(), cancelled);
        QCOMPARE(filesHere(), cancelled ? QStringList() : QStringList{chosen});
        if (!cancelled)
            QCOMPARE(catalogueInFile(chosen), QList<QByteArray>{"Door"});
    }

    void failedSaveKeepsLevelAndPreviousFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("viaSaveAs");
        // kept.lev is made read-only just below. The first row saves onto it under its own name,
        // while the folder rows never touch it.
        QTest::newRow("read-only file") << "kept.lev" << false;
        QTest::newRow("missing folder") << "nofolder/a.lev" << false;
        // Through Save As the name is chosen in the dialog, and the level is unnamed before that.
        QTest::newRow("Save As into a missing folder") << "nofolder/a.lev" << true;
    }

    void failedSaveKeepsLevelAndPreviousFile()
    {
        QFETCH(QString, target);
        QFETCH(bool, viaSaveAs);
        writeLevelFile(QStringLiteral("kept.lev"), 6, QString(), QString());
        QVERIFY(QFile::setPermissions(QStringLiteral("kept.lev"),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = bytesOf(QStringLiteral("kept.lev"));
        editLevel(viaSaveAs ? QString() : target);
        // The file answer is queued before the Ok that closes the error box, which is the order in
        // which Save As asks for them.
        if (viaSaveAs)
            script({target});
        script({"Ok"});

        run(viaSaveAs ? &TMainForm::FileSaveAsClick : &TMainForm::FileSaveClick);

        verifyScriptUsedUp();
        // The error box names the target exactly as it was given.
        QCOMPARE(messagesShown(),
                 QStringList{errorBox(QStringLiteral("Cannot create file %1.").arg(target))});
        verifyLevelKept();
        QCOMPARE(bytesOf(QStringLiteral("kept.lev")), before);
        QCOMPARE(filesHere(), QStringList{"kept.lev"});
        // The save does not create the missing folder.
        QVERIFY(!QDir(QStringLiteral("nofolder")).exists());
        // The title follows the name chosen, which was set before the write failed.
        QCOMPARE(form().windowTitle(),
                 viaSaveAs ? target + QStringLiteral(" - Ordelin") : StartTitle);
    }

    void failedSaveDiscardsNothing_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("catalogueOnly");
        QTest::newRow("New, level") << int(NewCommand) << false;
        QTest::newRow("New, catalogue") << int(NewCommand) << true;
        QTest::newRow("Open") << int(OpenCommand) << false;
        QTest::newRow("Exit, level") << int(ExitCommand) << false;
        QTest::newRow("Exit, catalogue") << int(ExitCommand) << true;
        QTest::newRow("close, level") << int(CloseCommand) << false;
        QTest::newRow("close, catalogue") << int(CloseCommand) << true;
    }

    void failedSaveDiscardsNothing()
    {
        QFETCH(int, command);
        QFETCH(bool, catalogueOnly);
        const QString name =
            catalogueOnly ? QStringLiteral("nofolder/cat.lbj") : QStringLiteral("nofolder/a.lev");
        if (catalogueOnly)
            editCatalogue(name);
        else
            editLevel(name);
        // Yes answers the save question, and Ok closes the error box that follows the failed
        // write.
        script({"Yes", "Ok"});

        switch (command) {
        case NewCommand:
            run(&TMainForm::FileNewClick);
            break;
        case OpenCommand:
            run(&TMainForm::FileOpenClick);
            break;
        case ExitCommand:
            run(&TMainForm::FileExitClick);
            break;
        default:
            // close() returns false because the failed save keeps the window open.
            QVERIFY(!form().close());
        }

        verifyScriptUsedUp();
        // Two messages are expected: the question first, then the error naming the unwritable
        // path. No file dialog opens, since the level or catalogue already has a name.
        QCOMPARE(m_dialogs->messages.size(), 2);
        QCOMPARE(shown(m_dialogs->messages.at(1)),
                 errorBox(QStringLiteral("Cannot create file %1.").arg(name)));
        QVERIFY(m_dialogs->fileDialogs.isEmpty());
        QVERIFY(form().isVisible());
        // Only the commands that run New's questions are checked for NewCancelled.
        if (command != CloseCommand)
            QVERIFY(form().NewCancelled);
        if (catalogueOnly) {
            QCOMPARE(catalogue().Count(), 1);
            QVERIFY(catalogue().Modified());
            QCOMPARE(level().ObjectFileName(), name);
        } else {
            verifyLevelKept();
            QCOMPARE(level().LevelFileName(), name);
        }
    }

    // Through the window, as the user saves: Ctrl+S, with the main window active.
    void saveWithTheKey()
    {
        // The window must be active before the key is sent, so activation is awaited first.
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        MainWindowDriver::save();
    }

    // A save through a symbolic link writes the file it leads to and keeps the link; one that
    // leads nowhere is refused, naming where it leads, and the level stays unsaved.
    void saveThroughASymbolicLink()
    {
        QVERIFY(QDir().mkdir(QStringLiteral("files")));
        writeLevelFile(QStringLiteral("files/mine.lev"), 6, QString(), QString());
        // The link target is relative, so it resolves from the folder that holds the link, here
        // files/mine.lev.
        QCOMPARE(::symlink("files/mine.lev", "link.lev"), 0);
        editLevel(QStringLiteral("link.lev"));

        saveWithTheKey();

        QVERIFY(m_dialogs->messages.isEmpty());
        QVERIFY(!level().Modified());
        // The link itself stays a link.
        QVERIFY(QFileInfo(QStringLiteral("link.lev")).isSymLink());
        QVERIFY(holdsEdit(QStringLiteral("files/mine.lev")));
        // QDir::System also lists broken links, so this listing would show any stray or temporary
        // file left beside the link.
        QCOMPARE(QDir::current().entryList({QStringLiteral("*.lev"), QStringLiteral(".*")},
                                           QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"link.lev"});
        // Inside files/, only mine.lev is present, so the save left no temporary file there.
        QCOMPARE(QDir(QStringLiteral("files")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"mine.lev"});

        // gone/ does not exist, so this link leads nowhere.
        QCOMPARE(::symlink("gone/mine.lev", "dangling.lev"), 0);
        editLevel(QStringLiteral("dangling.lev"));
        script({"Ok"});
        saveWithTheKey();
        verifyScriptUsedUp();
        // The error names the link and where it leads.
        QCOMPARE(messagesShown(),
                 QStringList{errorBox(QStringLiteral("Cannot create file dangling.lev: it is a "
                                                     "symbolic link to gone/mine.lev, which "
                                                     "does not exist."))});
        // The level stays modified, the link is kept, and the missing folder is not created.
        QVERIFY(level().Modified());
        QVERIFY(QFileInfo(QStringLiteral("dangling.lev")).isSymLink());
        QVERIFY(!QDir(QStringLiteral("gone")).exists());
    }

    // The longest name a folder takes, 255 bytes, saves: the temporary file's name is short.
    void saveAsTheLongestName()
    {
        // 251 'n' characters plus ".lev" give 255 ASCII characters, which is 255 bytes.
        const QString name = QString(251, QLatin1Char('n')) + QStringLiteral(".lev");
        editLevel();
        script({name});
        saveWithTheKey();
        verifyScriptUsedUp();
        QVERIFY(m_dialogs->messages.isEmpty());
        QVERIFY(!level().Modified());
        QCOMPARE(filesHere(), QStringList{name});
        QVERIFY(holdsEdit(name));
    }

    // A tile bitmap field of 128 bytes without a NUL opens as that name; the save refuses it,
    // naming the field and its length, and the file stays as it was.
    void saveRefusesANameThatFillsItsField()
    {
        // The bytes are built by hand: five little-endian 32-bit values at the listed offsets,
        // then a 128-byte name from offset 36, with zeros everywhere else in the 300 bytes.
        QByteArray bytes(300, '\0');
        for (const auto& [at, value] : {std::pair{12, 8}, {16, 8}, {20, 4}, {24, 2}, {28, 2}})
            qToLittleEndian<std::int32_t>(value, bytes.data() + at);
        const QByteArray name(128, 't');
        // The name fills the whole field, so no NUL follows it before offset 164.
        bytes.replace(36, name.size(), name);
        {
            QFile file(QStringLiteral("full.lev"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        // Open, and the not-found prompt for the picture is answered by giving up on it.
        script({"full.lev", "Ok", "-"});
        run(&TMainForm::FileOpenClick);
        verifyScriptUsedUp();
        // Open keeps all 128 characters as the level's tile bitmap name.
        QCOMPARE(level().TileBitmapFileName(), QString::fromLatin1(name));
        level().SetCell(1, 1, 5);
        level().setModified(true);
        // The Open messages are cleared, so only the save's error is compared.
        m_dialogs->messages.clear();

        script({"Ok"});
        saveWithTheKey();

        verifyScriptUsedUp();
        QCOMPARE(messagesShown(),
                 QStringList{errorBox(QStringLiteral("The tile bitmap file name is 128 bytes "
                                                     "long; a level file holds at most 127 "
                                                     "bytes: ") +
                                      QString::fromLatin1(name) + QLatin1Char('.'))});
        // The refused save leaves the file byte for byte as written above, and the level stays
        // modified.
        QCOMPARE(bytesOf(QStringLiteral("full.lev")), bytes);
        QVERIFY(level().Modified());
    }

    // Paste through the window: objects that would lie outside the map, or more than a level
    // file holds, are refused with the error box; here nothing else is pasted, so nothing
    // changes, and a save after writes the file as it was.
    void pasteRefusalsKeepTheLevel_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("message");
        // Two objects are placed at (INT32_MAX, INT32_MIN). The message reports both as outside
        // the map, so nothing is pasted.
        QTest::newRow("2^31 from the block's corner")
            << 2 << QPoint(INT32_MAX, INT32_MIN)
            << "2 of the block's objects would lie outside the map, 8192 x 8192 pixels from (0, "
               "0), and are left out.";
        // mine.lev already holds one object, so the total would be one more than the block's
        // count, which the message reports as more than a level file holds.
        QTest::newRow("as many as a level file holds")
            << MaxLevelObjects << QPoint(0, 0)
            << "Pasting the block's 1048576 objects would give the level 1048577, more than the "
               "1048576 a level file holds. Nothing is pasted.";
    }

    void pasteRefusalsKeepTheLevel()
    {
        QFETCH(int, count);
        QFETCH(QPoint, at);
        QFETCH(QString, message);
        QVERIFY(writeBitmap(QStringLiteral("tiles.bmp"), Qt::red));
        writeLevelFile(QStringLiteral("mine.lev"), 6, QStringLiteral("tiles.bmp"), QString());
        script({"mine.lev"});
        run(&TMainForm::FileOpenClick);
        const QByteArray before = bytesOf(QStringLiteral("mine.lev"));
        TLevelBlock block;
        // Every object in the block has type 2 and the same position, taken from the row.
        block.objects.assign(std::size_t(count), TLevelObject{2, 0, at.x(), at.y()});
        auto* mime = new QMimeData;
        // The block is put on the clipboard in the block's own MIME format. The clipboard takes
        // ownership of the QMimeData.
        mime->setData(QString::fromLatin1(BlockFormat::MimeType), BlockFormat::encode(block));
        QGuiApplication::clipboard()->setMimeData(mime);
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        script({"Ok"});

        // Ctrl+V picks up the block, and the click on the paint box drops it, which brings up the
        // refusal.
        MainWindowDriver::key(Qt::Key_V, Qt::ControlModifier);
        MainWindowDriver::click(form().PaintBox, QPoint(45, 45));
        QCoreApplication::processEvents();

        verifyScriptUsedUp();
        QCOMPARE(messagesShown(), QStringList{errorBox(message)});
        // Still one object, still unmodified, and Undo is disabled, so no edit was recorded.
        QCOMPARE(level().ObjectListCount(), 1);
        QVERIFY(!level().Modified());
        QVERIFY(!form().EditUndo->isEnabled());
        // The block stays on the pointer until Esc; then no tool, as before the paste.
        QCOMPARE(form().editor().state().Mode, emPaste);
        MainWindowDriver::key(Qt::Key_Escape);
        QCOMPARE(form().editor().state().Mode, emNone);
        // The level is marked modified only so Ctrl+S writes it. Identical bytes show that nothing
        // from the paste reached the level.
        level().setModified(true);
        saveWithTheKey();
        QCOMPARE(bytesOf(QStringLiteral("mine.lev")), before);
    }

    void exitWithoutChangesCloses()
    {
        run(&TMainForm::FileExitClick);

        QVERIFY(m_dialogs->messages.isEmpty());
        // With nothing modified, Exit asks nothing and the window closes.
        QVERIFY(!form().isVisible());
    }

    void exitQuestions_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");

        QTest::newRow("Yes") << QStringList{"Yes"} << QStringList{question(LevelChanged)} << true
                             << true;
        QTest::newRow("No") << QStringList{"No"} << QStringList{question(LevelChanged)} << true
                            << false;
        // Cancel at Exit's question leads to a second question, the close confirmation, and its
        // answer decides the outcome.
        QTest::newRow("Cancel, then No")
            << QStringList{"Cancel", "No"}
            << QStringList{question(LevelChanged), confirmation(CloseLevel)} << true << false;
        // Cancel twice keeps the window open and writes nothing.
        QTest::newRow("Cancel, then Cancel")
            << QStringList{"Cancel", "Cancel"}
            << QStringList{question(LevelChanged), confirmation(CloseLevel)} << false << false;
        // Yes at the close confirmation saves a.lev and closes the window.
        QTest::newRow("Cancel, then Yes")
            << QStringList{"Cancel", "Yes"}
            << QStringList{question(LevelChanged), confirmation(CloseLevel)} << true << true;
    }

    void exitQuestions()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, messages);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        editLevel(QStringLiteral("a.lev"));
        script(answers);

        run(&TMainForm::FileExitClick);

        verifyScriptUsedUp();
        QCOMPARE(messagesShown(), messages);
        QCOMPARE(form().isVisible(), !closed);
        QCOMPARE(holdsEdit(QStringLiteral("a.lev")), saved);
        QCOMPARE(filesHere(), saved ? QStringList{"a.lev"} : QStringList());
    }

    void exitKeepsALevelWhoseSaveAsIsCancelled()
    {
        editLevel();
        // The script reads: Yes to Exit's question; "-" cancels Save As; Cancel answers the close
        // confirmation.
        script({"Yes", "-", "Cancel"});

        run(&TMainForm::FileExitClick);

        verifyScriptUsedUp();
        // The unnamed level keeps its edit and the window stays open.
        QCOMPARE(messagesShown(), (QStringList{question(LevelChanged), confirmation(CloseLevel)}));
        QVERIFY(form().isVisible());
        verifyLevelKept();
    }

    void closeQuestion_data()
    {
        QTest::addColumn<bool>("levelModified");
        QTest::addColumn<bool>("catalogueModified");
        QTest::addColumn<QString>("levelName");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("fileDialogs");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("files");

        // When both are modified, the level is asked about first and the catalogue second.
        const QStringList both = {confirmation(CloseLevel), confirmation(CloseCatalogue)};
        // Close's catalogue dialog carries the title "Save Objects data", as New's does.
        const QString data = catalogueDialog(QStringLiteral("Save Objects data"));
        QTest::newRow("nothing modified")
            << false << false << "a.lev" << QStringList() << QStringList() << QStringList() << true
            << QStringList();
        QTest::newRow("level Yes") << true << false << "a.lev" << QStringList{"Yes"}
                                   << QStringList{confirmation(CloseLevel)} << QStringList() << true
                                   << QStringList{"a.lev"};
        QTest::newRow("level No") << true << false << "a.lev" << QStringList{"No"}
                                  << QStringList{confirmation(CloseLevel)} << QStringList() << true
                                  << QStringList();
        QTest::newRow("level Cancel")
            << true << false << "a.lev" << QStringList{"Cancel"}
            << QStringList{confirmation(CloseLevel)} << QStringList() << false << QStringList();
        // A cancelled Save As keeps the window open and asks nothing about the catalogue.
        QTest::newRow("level Yes, Save As cancelled")
            << true << false << "" << QStringList{"Yes", "-"}
            << QStringList{confirmation(CloseLevel)} << QStringList{saveAsDialog()} << false
            << QStringList();
        QTest::newRow("catalogue Yes, unnamed, chosen")
            << false << true << "" << QStringList{"Yes", "mine.lbj"}
            << QStringList{confirmation(CloseCatalogue)} << QStringList{data} << true
            << QStringList{"mine.lbj"};
        // A cancelled catalogue dialog still writes objects.lbj, and the window closes.
        QTest::newRow("catalogue Yes, unnamed, dialog cancelled")
            << false << true << "" << QStringList{"Yes", "-"}
            << QStringList{confirmation(CloseCatalogue)} << QStringList{data} << true
            << QStringList{"objects.lbj"};
        QTest::newRow("catalogue No")
            << false << true << "" << QStringList{"No"} << QStringList{confirmation(CloseCatalogue)}
            << QStringList() << true << QStringList();
        QTest::newRow("catalogue Cancel")
            << false << true << "" << QStringList{"Cancel"}
            << QStringList{confirmation(CloseCatalogue)} << QStringList() << false << QStringList();
        QTest::newRow("both No") << true << true << "a.lev" << QStringList{"No", "No"} << both
                                 << QStringList() << true << QStringList();
        // Cancel on the level still leads to the catalogue question. The catalogue is saved, but
        // the window stays open.
        QTest::newRow("level Cancel, catalogue Yes")
            << true << true << "a.lev" << QStringList{"Cancel", "Yes", "-"} << both
            << QStringList{data} << false << QStringList{"objects.lbj"};
        QTest::newRow("level Cancel, catalogue No")
            << true << true << "a.lev" << QStringList{"Cancel", "No"} << both << QStringList()
            << false << QStringList();
        // A cancelled Save As followed by No to the catalogue keeps the window open.
        QTest::newRow("level Save As cancelled, catalogue No")
            << true << true << "" << QStringList{"Yes", "-", "No"} << both
            << QStringList{saveAsDialog()} << false << QStringList();
    }

    void closeQuestion()
    {
        QFETCH(bool, levelModified);
        QFETCH(bool, catalogueModified);
        QFETCH(QString, levelName);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, fileDialogs);
        QFETCH(bool, closes);
        QFETCH(QStringList, files);
        // Only what the row marks as modified is edited. The level gets the row's name, and the
        // catalogue stays unnamed.
        if (levelModified)
            editLevel(levelName);
        if (catalogueModified)
            editCatalogue();
        script(answers);

        // close() returns whether the window accepted the close.
        QCOMPARE(form().close(), closes);

        verifyScriptUsedUp();
        QCOMPARE(messagesShown(), messages);
        QCOMPARE(fileDialogsShown(), fileDialogs);
        QCOMPARE(form().isVisible(), !closes);
        QCOMPARE(filesHere(), files);
        // Each saved level must hold the edit, and each saved catalogue its Door entry.
        if (files.contains(QStringLiteral("a.lev")))
            QVERIFY(holdsEdit(QStringLiteral("a.lev")));
        for (const QString& file : files) {
            if (file.endsWith(QLatin1String(".lbj")))
                QCOMPARE(catalogueInFile(file), QList<QByteArray>{"Door"});
        }
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    // The expected captions and window titles carry this title.
    app.setTitle(QStringLiteral("Ordelin"));
    TestFileCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filecommands.moc"
