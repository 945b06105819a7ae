/*
 * Checks the Properties panel's fields built from a param schema. Selecting an object of the
 * schema's type shows one widget per field, and each edit rewrites that object's packed Param as a
 * single undo step. initTestCase copies the level-check fixture and the schema, under the name
 * objects.lbj.params.json, into a temporary folder and makes it current. init starts the editor on
 * clean.lev with scripted dialogs and shows the Properties panel; cleanup closes it. Objects are
 * chosen with keys through the Objects panel's filter.
 */
#include "EditHistory.h"
#include "LevelEditor.h"
#include "MainWindowDriver.h"
#include "ObjectsPanel.h"
#include "Panels.h"
#include "PropertiesPanel.h"
#include "Selection.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

using namespace MainWindowDriver;

// The param schema's fields in the Properties panel, driven through the window: the level check's
// clean fixture (a runner of type 20, param 0x203, and a coin of type 5) beside a schema that
// gives type 20 a field of each kind.
class TestParamFields : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // The working folder before initTestCase switched it, restored in cleanupTestCase.
    QString m_previous;
    // Owned here so the scripted dialogs outlive the form: cleanup closes the form before
    // releasing them.
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    template <typename Widget> static Widget* field(const char* name)
    {
        return MainForm->findChild<Widget*>(QString::fromLatin1(name));
    }
    // The runner of type 20 is object 0, so its Param is the value every edit below changes.
    static std::int32_t param() { return MainForm->level().ObjectAt(0).Param; }
    // Sends each character as a Latin-1 key click to the window.
    static void type(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }
    // The Objects panel's filter, then all its rows chosen.
    static void selectThrough(const QString& filter)
    {
        // Ctrl+F goes to the filter; Ctrl+A and Backspace then clear any earlier text, so one
        // filter does not add to the last.
        key(Qt::Key_F, Qt::ControlModifier);
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Backspace);
        type(filter);
        // Tab moves into the table, where Ctrl+A selects every row the filter left.
        key(Qt::Key_Tab);
        key(Qt::Key_A, Qt::ControlModifier);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_previous = QDir::currentPath();
        const QDir fixtures(QStringLiteral(ORDELIN_TEST_DATA "/check"));
        for (const char* name : {"clean.lev", "objects.lbj", "tiles.bmp"})
            QVERIFY(QFile::copy(fixtures.filePath(QLatin1String(name)),
                                m_folder.filePath(QLatin1String(name))));
        QVERIFY(QFile::copy(QStringLiteral(ORDELIN_TEST_DATA "/params/kinds.params.json"),
                            m_folder.filePath(QStringLiteral("objects.lbj.params.json"))));
        // Made current so the relative name clean.lev passed to startWithLevel is found here.
        QVERIFY(QDir::setCurrent(m_folder.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(m_previous); }
    void init()
    {
        m_dialogs = std::make_unique<ScriptedDialogs>();
        startWithLevel(*m_dialogs, m_folder.filePath(QStringLiteral("test.INI")),
                       QStringLiteral("clean.lev"));
        QApplication::setActiveWindow(MainForm);
        MainForm->panels().item(QStringLiteral("PropertiesPanel"))->trigger();
        QTRY_VERIFY(MainForm->panels().panel(QStringLiteral("PropertiesPanel"))->isVisible());
    }
    void cleanup()
    {
        closeWithoutQuestions();
        m_dialogs.reset();
    }

    // Starting from param 0x203, each edit changes only its own bits. Speed 3 to 7 gives 0x207,
    // and direction up to down turns 0x200 into 0x300. Lit adds 0x1000 and the boss flag adds
    // 0x20000. Signed -2 fills the top byte with 0xfe.
    void eachKindShownAndEditedAsOneStep()
    {
        selectThrough(QStringLiteral("type=20"));
        QCOMPARE(MainForm->editor().selection().objects(), std::vector<int>{0});
        QWidget* box = field<QWidget>("PropertiesParamFields");
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        auto* speed = field<QSpinBox>("PropertiesField_speed");
        auto* direction = field<QComboBox>("PropertiesField_direction");
        auto* lit = field<QCheckBox>("PropertiesField_lit");
        auto* boss = field<QCheckBox>("PropertiesField_flags_boss");
        auto* sign = field<QSpinBox>("PropertiesField_signed");
        QVERIFY(speed && direction && lit && boss && sign);
        QCOMPARE(speed->value(), 3);
        QCOMPARE(speed->maximum(), 10);
        QCOMPARE(direction->currentText(), QStringLiteral("up"));
        QVERIFY(!lit->isChecked());
        QVERIFY(!boss->isChecked());
        QCOMPARE(sign->minimum(), -128);

        TEditHistory& history = MainForm->editor().history();
        const int steps = history.count();
        // The spin box: typed over, Enter.
        click(speed, QPoint(6, speed->height() / 2));
        key(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("7"));
        key(Qt::Key_Return);
        QCOMPARE(param(), 0x207);
        QCOMPARE(history.count(), steps + 1);
        // The list of names: Down picks the next one.
        click(direction, QPoint(6, direction->height() / 2));
        // A click on the combo box opens its list; closing the list lets Down change the box's own
        // current item.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        key(Qt::Key_Down);
        QCOMPARE(param(), 0x307);
        QCOMPARE(direction->currentText(), QStringLiteral("down"));
        // A bool and a flag: a click each, a step each, the other bits kept.
        click(lit, QPoint(4, lit->height() / 2));
        QCOMPARE(param(), 0x1307);
        click(boss, QPoint(4, boss->height() / 2));
        QCOMPARE(param(), 0x21307);
        QCOMPARE(history.count(), steps + 4);
        // A negative value of a signed field.
        click(sign, QPoint(6, sign->height() / 2));
        key(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("-2"));
        key(Qt::Key_Return);
        QCOMPARE(param(), std::int32_t(0xfe021307));

        // Each edit undoes alone, and the fields follow.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(param(), 0x21307);
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(param(), 0x207);
        QTRY_COMPARE(direction->currentText(), QStringLiteral("up"));
        QVERIFY(!boss->isChecked());
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(param(), 0x203);
        QTRY_COMPARE(speed->value(), 3);
    }

    // Objects of two types have no fields in common: none show.
    void severalTypesShowNone()
    {
        // Filtering on type 20 first makes the fields show, so their hiding is a real change. The
        // empty filter then selects both the runner and the coin.
        selectThrough(QStringLiteral("type=20"));
        QTRY_VERIFY(field<QWidget>("PropertiesParamFields")->isVisible());
        selectThrough(QString());
        QCOMPARE(MainForm->editor().selection().objects(), (std::vector<int>{0, 1}));
        QTRY_VERIFY(!field<QWidget>("PropertiesParamFields")->isVisible());
    }
};

QTEST_MAIN(TestParamFields)
#include "tst_paramfields.moc"
