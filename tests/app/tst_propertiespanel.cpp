#include "LevelFile.h"
#include "Main.h"
#include "MainWindowDriver.h"
#include "ObjectsPanel.h"
#include "PaintBox.h"
#include "Panels.h"
#include "PropertiesPanel.h"
#include "Selection.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

using namespace MainWindowDriver;

// The Properties panel in the main window, driven through the window's own input: the example
// level's two crates of type 4 at (200, 100) and (300, 100), parameters 1 and 2, and a third
// object of type 9, which the catalogue does not describe, at (40, 100) with parameter 3.
class TestPropertiesPanel : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    static TPropertiesPanel* panel()
    {
        return MainForm->panels()
            .panel(QStringLiteral("PropertiesPanel"))
            ->findChild<TPropertiesPanel*>();
    }
    static QLineEdit* field(const char* name)
    {
        return panel()->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    static QComboBox* typeBox()
    {
        return panel()->findChild<QComboBox*>(QStringLiteral("PropertiesType"));
    }
    static void type(const QByteArray& text)
    {
        for (char c : text)
            QTest::keyClick(window(), c);
    }
    static void showPanel()
    {
        MainForm->panels().item(QStringLiteral("PropertiesPanel"))->trigger();
        QTRY_VERIFY(panel()->isVisible());
        // The window widens for the panel once shown.
        QTRY_VERIFY(MainForm->rect().contains(field("PropertiesY")->mapTo(MainForm, QPoint(4, 4))));
    }
    // A rubber band of the move tool around all three objects.
    static void selectAllThree()
    {
        key(Qt::Key_M);
        drag(MainForm->PaintBox, QPoint(10, 60), QPoint(420, 200), 4);
        QCOMPARE(MainForm->editor().selection().objects(), (std::vector<int>{0, 1, 2}));
    }
    // The field, its text chosen whole, ready to be typed over.
    static void enter(QLineEdit* edit)
    {
        click(edit, QPoint(4, edit->height() / 2));
        QCOMPARE(QApplication::focusWidget(), edit);
        key(Qt::Key_A, Qt::ControlModifier);
    }
    // The parameter's fields: decimal, hexadecimal, low and high word, bytes 1 to 4.
    static QByteArrayList paramFields()
    {
        return {"PropertiesParam", "PropertiesParamHex", "PropertiesLowWord", "PropertiesHighWord",
                "PropertiesByte1", "PropertiesByte2",    "PropertiesByte3",   "PropertiesByte4"};
    }
    static QStringList paramTexts()
    {
        QStringList texts;
        for (const QByteArray& name : paramFields())
            texts.append(field(name.constData())->text());
        return texts;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    void init()
    {
        QVERIFY(m_session.open());
        MainForm->level().AppendObject({9, 3, 40, 100});
        MainForm->editor().history().clear();
        QApplication::setActiveWindow(MainForm);
        showPanel();
    }
    void cleanup() { m_session.close(); }

    void paramOfThreeAsOneStep()
    {
        TMainForm& form = *MainForm;
        QCOMPARE(field("PropertiesParam")->isEnabled(), false);
        QCOMPARE(field("PropertiesParam")->text(), QString());
        QCOMPARE(typeBox()->isEnabled(), false);
        selectAllThree();
        QTRY_COMPARE(panel()->findChild<QLabel*>(QStringLiteral("PropertiesCount"))->text(),
                     QStringLiteral("3 objects selected"));

        // Parameters 1, 2 and 3 differ in their low byte alone; x and type differ, y is shared.
        QCOMPARE(paramTexts(), (QStringList{"", "", "", "0", "", "0", "0", "0"}));
        QCOMPARE(field("PropertiesParam")->placeholderText(), QStringLiteral("(differ)"));
        QCOMPARE(field("PropertiesX")->text(), QString());
        QCOMPARE(field("PropertiesY")->text(), QStringLiteral("100"));
        QCOMPARE(typeBox()->currentIndex(), -1);
        QCOMPARE(typeBox()->placeholderText(), QStringLiteral("(differ)"));

        // What is typed in decimal shows at once in hexadecimal, as words and as bytes.
        enter(field("PropertiesParam"));
        type("258");
        QCOMPARE(paramTexts(), (QStringList{"258", "0x00000102", "258", "0", "2", "1", "0", "0"}));
        QCOMPARE(form.level().ObjectAt(0).Param, 1);
        QCOMPARE(form.editor().history().count(), 0);

        key(Qt::Key_Return);
        QCOMPARE(form.editor().history().count(), 1);
        QCOMPARE(form.editor().history().undoText(), QStringLiteral("Object Properties"));
        QCOMPARE(form.level().ObjectAt(0), (TLevelObject{4, 258, 200, 100}));
        QCOMPARE(form.level().ObjectAt(1), (TLevelObject{4, 258, 300, 100}));
        QCOMPARE(form.level().ObjectAt(2), (TLevelObject{9, 258, 40, 100}));
        QCOMPARE(QApplication::focusWidget(), field("PropertiesParam"));
        QCOMPARE(field("PropertiesParam")->text(), QStringLiteral("258"));

        // Saved, and read back by the tool.
        save();
        QProcess tool;
        tool.start(
            QStringLiteral(ORDELIN_TOOL),
            {QStringLiteral("export"), QStringLiteral("level.lev"), QStringLiteral("level.json")});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        const QJsonArray objects =
            QJsonDocument::fromJson(bytesOf(QStringLiteral("level.json")))["objects"].toArray();
        QCOMPARE(objects.size(), 3);
        const int xs[] = {200, 300, 40};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(objects[i]["param"].toInt(), 258);
            QCOMPARE(objects[i]["x"].toInt(), xs[i]);
        }

        // Ctrl+Z in the field, with nothing typed to take back there, undoes the step: each
        // object gets its own parameter back.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form.editor().history().count(), 1);
        QVERIFY(form.editor().history().canRedo());
        QCOMPARE(form.level().ObjectAt(0), (TLevelObject{4, 1, 200, 100}));
        QCOMPARE(form.level().ObjectAt(1), (TLevelObject{4, 2, 300, 100}));
        QCOMPARE(form.level().ObjectAt(2), (TLevelObject{9, 3, 40, 100}));
        QTRY_COMPARE(field("PropertiesParam")->text(), QString());
        QCOMPARE(field("PropertiesByte4")->text(), QStringLiteral("0"));
    }

    void showsWhatWasChosenWhileHidden()
    {
        MainForm->panels().item(QStringLiteral("PropertiesPanel"))->trigger();
        QTRY_VERIFY(!panel()->isVisible());
        selectAllThree();
        // A selected object changed while hidden: its y no longer matches the others'.
        MainForm->level().ReplaceObject(1, {4, 2, 300, 90});
        showPanel();
        QCOMPARE(panel()->findChild<QLabel*>(QStringLiteral("PropertiesCount"))->text(),
                 QStringLiteral("3 objects selected"));
        QCOMPARE(field("PropertiesY")->text(), QString());
        QVERIFY(field("PropertiesY")->isEnabled());
        QCOMPARE(field("PropertiesByte4")->text(), QStringLiteral("0"));
    }

    void followsTheView()
    {
        TMainForm& form = *MainForm;
        selectAllThree();
        QLineEdit* y = field("PropertiesY");
        QTRY_COMPARE(y->text(), QStringLiteral("100"));
        // The three dragged down by 20 pixels in the view, as one step.
        drag(form.PaintBox, QPoint(210, 110), QPoint(210, 130), 4);
        QCOMPARE(form.level().ObjectAt(2), (TLevelObject{9, 3, 40, 120}));
        QTRY_COMPARE(y->text(), QStringLiteral("120"));
        QCOMPARE(field("PropertiesX")->text(), QString());
        MainForm->EditUndo->trigger();
        QTRY_COMPARE(y->text(), QStringLiteral("100"));
    }

    void fieldKeysEditTheField()
    {
        TMainForm& form = *MainForm;
        selectAllThree();
        QLineEdit* y = field("PropertiesY");
        QTRY_COMPARE(y->text(), QStringLiteral("100"));

        // Delete and Backspace edit the field, and delete no object.
        enter(y);
        key(Qt::Key_Delete);
        QCOMPARE(y->text(), QString());
        type("645");
        key(Qt::Key_Backspace);
        QCOMPARE(y->text(), QStringLiteral("64"));
        // A letter is no number, and no tool key either (M, D, B).
        type("mdb");
        QCOMPARE(y->text(), QStringLiteral("64"));
        QCOMPARE(form.editor().state().Mode, emMoveObjects);
        QCOMPARE(form.level().ObjectListCount(), 3);
        QCOMPARE(form.editor().history().count(), 0);

        // Each object keeps its own x.
        key(Qt::Key_Return);
        QCOMPARE(form.editor().history().count(), 1);
        QCOMPARE(form.level().ObjectAt(0), (TLevelObject{4, 1, 200, 64}));
        QCOMPARE(form.level().ObjectAt(1), (TLevelObject{4, 2, 300, 64}));
        QCOMPARE(form.level().ObjectAt(2), (TLevelObject{9, 3, 40, 64}));

        // Esc takes back what was typed and changes nothing.
        enter(field("PropertiesX"));
        type("7");
        key(Qt::Key_Escape);
        QCOMPARE(field("PropertiesX")->text(), QString());
        QCOMPARE(form.level().ObjectAt(0).X, 200);
        QCOMPARE(form.editor().history().count(), 1);
        // An emptied field is no number: Enter sets nothing and shows the value again.
        enter(y);
        key(Qt::Key_Delete);
        key(Qt::Key_Return);
        QCOMPARE(y->text(), QStringLiteral("64"));
        QCOMPARE(form.editor().history().count(), 1);

        // The Objects panel's Delete still deletes them: the selection leaves, the fields
        // empty and disabled.
        key(Qt::Key_F, Qt::ControlModifier);
        key(Qt::Key_Tab);
        key(Qt::Key_Delete);
        QCOMPARE(form.level().ObjectListCount(), 0);
        QTRY_COMPARE(panel()->findChild<QLabel*>(QStringLiteral("PropertiesCount"))->text(),
                     QStringLiteral("No object selected"));
        QCOMPARE(y->text(), QString());
        QVERIFY(!y->isEnabled());
    }

    void partsFollowEachOther_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("param");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("-1 in decimal")
            << QByteArray("PropertiesParam") << QByteArray("-1") << -1
            << QStringList{"-1", "0xFFFFFFFF", "65535", "65535", "255", "255", "255", "255"};
        QTest::newRow("hexadecimal")
            << QByteArray("PropertiesParamHex") << QByteArray("0x12345678") << 0x12345678
            << QStringList{"305419896", "0x12345678", "22136", "4660", "120", "86", "52", "18"};
        QTest::newRow("high word, the low one kept")
            << QByteArray("PropertiesHighWord") << QByteArray("2") << 2 * 65536 + 1
            << QStringList{"131073", "0x00020001", "1", "2", "1", "0", "2", "0"};
        QTest::newRow("fourth byte 128")
            << QByteArray("PropertiesByte4") << QByteArray("128") << int(0x80000001)
            << QStringList{"-2147483647", "0x80000001", "1", "32768", "1", "0", "0", "128"};
        QTest::newRow("300 in a byte keeps 44")
            << QByteArray("PropertiesByte1") << QByteArray("300") << 44
            << QStringList{"44", "0x0000002C", "44", "0", "44", "0", "0", "0"};
        QTest::newRow("hexadecimal without 0x")
            << QByteArray("PropertiesParamHex") << QByteArray("ff") << 255
            << QStringList{"255", "0x000000FF", "255", "0", "255", "0", "0", "0"};
    }

    void partsFollowEachOther()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, text);
        QFETCH(int, param);
        QFETCH(QStringList, shown);
        TMainForm& form = *MainForm;
        // The first crate alone, in a rubber band of the move tool.
        key(Qt::Key_M);
        drag(form.PaintBox, QPoint(190, 90), QPoint(240, 140), 4);
        QCOMPARE(form.editor().selection().objects(), std::vector<int>{0});
        QTRY_COMPARE(field("PropertiesParam")->text(), QStringLiteral("1"));

        QLineEdit* edit = field(name.constData());
        enter(edit);
        type(text);
        // Before Enter the others follow what the field holds as typed.
        QStringList followed = shown;
        followed[paramFields().indexOf(name)] = QString::fromLatin1(text);
        QCOMPARE(paramTexts(), followed);
        QCOMPARE(form.level().ObjectAt(0).Param, 1);
        key(Qt::Key_Return);
        QCOMPARE(form.level().ObjectAt(0), (TLevelObject{4, param, 200, 100}));
        QCOMPARE(paramTexts(), shown);
        QCOMPARE(form.editor().history().count(), 1);
    }

    void typeFromTheCatalogue()
    {
        TMainForm& form = *MainForm;
        // The third object alone: a type the catalogue does not describe is shown as it is.
        key(Qt::Key_M);
        click(form.PaintBox, QPoint(42, 102));
        QCOMPARE(form.editor().selection().objects(), std::vector<int>{2});
        QTRY_COMPARE(typeBox()->currentText(), QStringLiteral("9 (not in the catalogue)"));
        QCOMPARE(field("PropertiesTypeNumber")->text(), QStringLiteral("9"));
        // The box follows the number as it is typed; Esc takes it back.
        enter(field("PropertiesTypeNumber"));
        type("4");
        QCOMPARE(typeBox()->currentText(), QStringLiteral("Crate (4)"));
        key(Qt::Key_Escape);
        QCOMPARE(typeBox()->currentText(), QStringLiteral("9 (not in the catalogue)"));
        QCOMPARE(form.level().ObjectAt(2).Type, 9);

        // All three, and the crate picked from the box's list.
        selectAllThree();
        QTRY_COMPARE(typeBox()->currentIndex(), -1);
        click(typeBox(), typeBox()->rect().center());
        QAbstractItemView* list = typeBox()->view();
        QTRY_VERIFY(list->isVisible());
        // The list takes no release as a choice until a double click's time has passed.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QModelIndex crate = list->model()->index(typeBox()->findText("Crate (4)"), 0);
        QVERIFY(crate.isValid());
        const QPoint item = list->visualRect(crate).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(form.editor().history().count(), 1);
        QCOMPARE(form.level().ObjectAt(2), (TLevelObject{4, 3, 40, 100}));
        QCOMPARE(form.level().ObjectAt(0), (TLevelObject{4, 1, 200, 100}));
        QCOMPARE(typeBox()->currentText(), QStringLiteral("Crate (4)"));
        QCOMPARE(field("PropertiesTypeNumber")->text(), QStringLiteral("4"));

        // Delete in the box deletes no object.
        key(Qt::Key_Delete);
        QCOMPARE(form.level().ObjectListCount(), 3);

        // A catalogue change renaming the type shows in the box.
        TObjectInfo box = form.level().catalogue().ObjectAt(0);
        SetFieldText(box.Name, sizeof box.Name, "Box");
        form.level().addOrReplaceObjectInfo(box, "Box");
        QTRY_COMPARE(typeBox()->currentText(), QStringLiteral("Box (4)"));
        // Undone, the third object is of type 9 again.
        MainForm->EditUndo->trigger();
        QTRY_COMPARE(typeBox()->currentIndex(), -1);
        QCOMPARE(form.level().ObjectAt(2).Type, 9);
    }
};

QTEST_MAIN(TestPropertiesPanel)
#include "tst_propertiespanel.moc"
