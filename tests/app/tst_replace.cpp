#include "MainWindowDriver.h"
#include "ObjectsPanel.h"
#include "PaintBox.h"
#include "ReplaceObjectsDialog.h"
#include "ReplaceTilesDialog.h"
#include "Selection.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace MainWindowDriver;

// Edit > Replace Tiles and Replace Objects, driven through the main window as a user does.
class TestReplace : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    static QPoint cell(int x, int y) { return {x * 16 + 8, y * 16 + 8}; }
    static int at(int x, int y) { return MainForm->level().Cell(x, y); }
    static TReplaceTilesDialog* tilesDialog() { return MainForm->replaceTilesDialog(); }

    // Tile 3 at (5, 5), as the example holds it, painted at (6, 5), (8, 5) and (8, 6) with the
    // brush (the tile picked with Alt), and saved: 4 cells in 2 areas.
    static QByteArray paintAndSave()
    {
        TMainForm& form = *MainForm;
        key(Qt::Key_B);
        click(form.PaintBox, cell(5, 5), Qt::AltModifier);
        for (QPoint c : {QPoint(6, 5), QPoint(8, 5), QPoint(8, 6)})
            click(form.PaintBox, cell(c.x(), c.y()));
        save();
        return bytesOf(QStringLiteral("level.lev"));
    }

    // Types the number into the field, as the keyboard does.
    static void type(QSpinBox* field, int value)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, QString::number(value));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    void init() { QVERIFY(m_session.open()); }
    void cleanup() { m_session.close(); }

    void replaceIsOneStepThatUndoRestoresTheFile()
    {
        TMainForm& form = *MainForm;
        const QByteArray saved = paintAndSave();
        QCOMPARE(at(6, 5), 3);

        // Ctrl+H opens the dialog beside the window, its From field taking the tiles picked.
        key(Qt::Key_H, Qt::ControlModifier);
        QApplication::processEvents();
        TReplaceTilesDialog* dialog = tilesDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->countLabel()->text(), QStringLiteral("0 cells in 0 areas"));
        // The eyedropper's pick (Alt with the brush) fills the field that had the focus.
        click(form.PaintBox, cell(8, 6), Qt::AltModifier);
        QCOMPARE(dialog->fromField()->value(), 3);
        type(dialog->toField(), 9);
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        QCOMPARE(dialog->pairList()->count(), 1);
        QApplication::processEvents();

        // Before replacing: the count, and the cells marked in the view.
        QCOMPARE(dialog->countLabel()->text(), QStringLiteral("4 cells in 2 areas"));
        const auto& marks = form.editor().view().overlay().marks;
        QVERIFY(marks);
        QCOMPARE(marks->count(), 4);
        QVERIFY(marks->holds(8, 6) && !marks->holds(7, 5));
        const QImage& shown = form.PaintBox->surface();
        const QRgb tile3 = qRgb(3, 40, 90);
        QVERIFY(shown.pixel(cell(5, 5)) != tile3);
        // A cell of the tile the table does not name is drawn as it is.
        QCOMPARE(shown.pixel(cell(10, 8)), qRgb(0, 40, 90));
        QCOMPARE(at(5, 5), 3);

        QTest::mouseClick(dialog->replaceButton(), Qt::LeftButton);
        QApplication::processEvents();
        for (QPoint c : {QPoint(5, 5), QPoint(6, 5), QPoint(8, 5), QPoint(8, 6)})
            QCOMPARE(at(c.x(), c.y()), 9);
        QCOMPARE(at(7, 5), 0);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Replace Tiles"));
        QCOMPARE(dialog->countLabel()->text(), QStringLiteral("0 cells in 0 areas"));
        QVERIFY(!form.editor().view().overlay().marks);
        QVERIFY(form.level().Modified());

        // One undo takes it all back, Ctrl+Z working in the dialog too (not in a text field);
        // the level saves to the same bytes.
        QTest::keyClick(dialog->pairList(), Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
        QCOMPARE(at(8, 6), 3);
        QVERIFY(!form.level().Modified());
        QCOMPARE(dialog->countLabel()->text(), QStringLiteral("4 cells in 2 areas"));
        QFile::remove(QStringLiteral("level.lev"));
        QTest::keyClick(dialog->pairList(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), saved);

        // Closed, the dialog takes its marks away.
        dialog->hide();
        QVERIFY(!form.editor().view().overlay().marks);
        QVERIFY(!m_session.dialogs->unexpected());
    }

    void tablesSwapRefuseAFromTwiceAndWorkOverTheSelection()
    {
        TMainForm& form = *MainForm;
        paintAndSave();
        form.EditReplaceTiles->trigger();
        TReplaceTilesDialog* dialog = tilesDialog();
        for (auto [from, to] : {std::pair{3, 0}, std::pair{0, 3}, std::pair{3, 5}}) {
            type(dialog->fromField(), from);
            type(dialog->toField(), to);
            QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        }
        // 3 -> 5 is refused: 3 has its pair.
        QCOMPARE(dialog->pairList()->count(), 2);
        QCOMPARE(dialog->table().text(), QByteArray("3\t0\n0\t3\n"));
        QVERIFY(!dialog->selectionScope()->isEnabled());

        // A selection of cells (5, 5)..(6, 6) with the rectangle tool: over it, the 2 tiles 3
        // and the 2 tiles 0 swap, in one area.
        key(Qt::Key_R);
        drag(form.PaintBox, cell(5, 5), cell(6, 6), 2);
        QApplication::processEvents();
        QVERIFY(dialog->selectionScope()->isEnabled());
        QTest::mouseClick(dialog->selectionScope(), Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(dialog->countLabel()->text(), QStringLiteral("4 cells in 1 area"));
        QTest::mouseClick(dialog->replaceButton(), Qt::LeftButton);
        QCOMPARE(at(5, 5), 0);
        QCOMPARE(at(6, 5), 0);
        QCOMPARE(at(5, 6), 3);
        QCOMPARE(at(6, 6), 3);
        QCOMPARE(at(8, 5), 3); // outside the selection
    }

    void selectSameTilesAndTheTableFiles()
    {
        TMainForm& form = *MainForm;
        paintAndSave();
        form.EditReplaceTiles->trigger();
        TReplaceTilesDialog* dialog = tilesDialog();
        type(dialog->fromField(), 3);
        type(dialog->toField(), 1);
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        QApplication::processEvents();

        QTest::mouseClick(dialog->selectButton(), Qt::LeftButton);
        QRegion expected;
        for (QPoint c : {QPoint(5, 5), QPoint(6, 5), QPoint(8, 5), QPoint(8, 6)})
            expected += QRect(c, QSize(1, 1));
        QCOMPARE(form.editor().selection().cells(), expected);
        QCOMPARE(form.editor().state().Mode, emRectangleSelect);
        // Erase Selection takes exactly those cells.
        form.EditEraseSelection->trigger();
        QCOMPARE(at(6, 5), 0);
        QCOMPARE(at(8, 6), 0);
        QCOMPARE(at(7, 5), 0);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Erase Selection"));
        form.EditUndo->trigger();
        QCOMPARE(at(8, 6), 3);

        // Saved and loaded as a tab-separated table; a damaged one is refused with its line.
        m_session.dialogs->chooseFile(QStringLiteral("pairs.tsv"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(bytesOf(QStringLiteral("pairs.tsv")), QByteArray("3\t1\n"));
        QFile damaged(QStringLiteral("damaged.tsv"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("7\t8\n7\t9\n");
        damaged.close();
        m_session.dialogs->chooseFile(QStringLiteral("damaged.tsv"));
        QTest::mouseClick(dialog->loadButton(), Qt::LeftButton);
        QCOMPARE(m_session.dialogs->messages.size(), 1);
        QVERIFY2(m_session.dialogs->messages.first().text.startsWith(QStringLiteral("line 2:")),
                 qPrintable(m_session.dialogs->messages.first().text));
        QCOMPARE(dialog->table().text(), QByteArray("3\t1\n"));
        QFile other(QStringLiteral("other.tsv"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("0\t2\n3\t0\n");
        other.close();
        m_session.dialogs->chooseFile(QStringLiteral("other.tsv"));
        QTest::mouseClick(dialog->loadButton(), Qt::LeftButton);
        QCOMPARE(dialog->pairList()->count(), 2);
        QCOMPARE(dialog->table()[0], 2);
        QApplication::processEvents();
        QCOMPARE(dialog->countLabel()->text(),
                 QStringLiteral("%1 cells in 1 area").arg(1024 * 1024));
        QVERIFY(m_session.dialogs->scriptDone());
    }

    void replaceObjectsOverAllOrTheFilteredOnes()
    {
        TMainForm& form = *MainForm;
        const QByteArray saved = bytesOf(QStringLiteral("level.lev"));
        form.EditReplaceObjects->trigger();
        TReplaceObjectsDialog* dialog = form.replaceObjectsDialog();
        QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
        type(dialog->fromField(), 4);
        type(dialog->toField(), 6);
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(dialog->countLabel()->text(), QStringLiteral("2 objects would change"));

        // The Objects panel's filter leaves the crate of parameter 2.
        form.findChild<QAction*>(QStringLiteral("ViewPanelObjectsPanel"))->trigger();
        QApplication::processEvents();
        auto* panel = form.findChild<TObjectsPanel*>();
        QTest::keyClicks(panel->filterField(), QStringLiteral("param=2"));
        QTest::mouseClick(dialog->filteredScope(), Qt::LeftButton);
        QTRY_COMPARE(dialog->countLabel()->text(), QStringLiteral("1 object would change"));
        QTest::mouseClick(dialog->replaceButton(), Qt::LeftButton);
        QCOMPARE(form.level().ObjectAt(0).Type, 4);
        QCOMPARE(form.level().ObjectAt(1).Type, 6);
        QCOMPARE(form.level().ObjectAt(1).Param, 2);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Replace Objects"));
        QTRY_COMPARE(dialog->countLabel()->text(), QStringLiteral("0 objects would change"));

        // The filter field has the focus, and takes Ctrl+Z for its text: Edit > Undo.
        form.EditUndo->trigger();
        QCOMPARE(form.level().ObjectAt(1).Type, 4);
        QVERIFY(!form.level().Modified());
        QFile::remove(QStringLiteral("level.lev"));
        form.FileSave->trigger();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), saved);
    }

    void theCommandsHaveTheirKeysInPreferences()
    {
        TMainForm& form = *MainForm;
        int found = 0;
        for (const TShortcutTable::Command& command : form.shortcuts().commands()) {
            if (command.action == form.EditReplaceTiles) {
                QCOMPARE(command.builtIn, TKeys{QKeySequence(Qt::CTRL | Qt::Key_H)});
                ++found;
            } else if (command.action == form.EditReplaceObjects) {
                QVERIFY(command.builtIn.isEmpty());
                ++found;
            } else {
                // Ctrl+H is no other command's.
                QVERIFY2(!command.builtIn.contains(QKeySequence(Qt::CTRL | Qt::Key_H)),
                         qPrintable(command.caption));
            }
        }
        QCOMPARE(found, 2);
    }
};

QTEST_MAIN(TestReplace)
#include "tst_replace.moc"
