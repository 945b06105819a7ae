/*
 * Tests that createForms makes six top-level forms in a fixed order, each reachable through its
 * global and hidden until shown, and that destroyForms deletes them in reverse order and clears
 * every global. Every test calls createForms with an INI in a temporary folder, and cleanup
 * destroys the forms after each one. Further tests check the Options dialog's title and size,
 * check that F9 shows the test level form modally, and check which INI sections are written by
 * closing the main window and by destroyForms.
 */
#include "AboutForm.h"
#include "Application.h"
#include "Edit.h"
#include "Main.h"
#include "OptionsForm.h"
#include "Prop.h"
#include "Startup.h"
#include "TestForm.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The six forms: made in their order, reachable through their globals, hidden until shown,
// destroyed in reverse order, and the settings that start and end of the program write.
class TestStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The INI lives in the temporary folder, so runs never touch a real settings file; the same
    // path is handed to createForms and must come back from MainForm->iniPath().
    QString iniPath() const { return m_dir.filePath(QStringLiteral("ordelin.INI")); }

private Q_SLOTS:
    // Runs after every test, so each test starts with no forms and makes its own; the globals left
    // null by destroyForms let the next createForms start fresh.
    void cleanup() { destroyForms(); }

    void createsSixFormsInOrder()
    {
        createForms(iniPath());
        QCOMPARE(formCreationLog(), QStringList({"TMainForm", "TAbout", "TTestLevelForm",
                                                 "TOptions", "TEditObjectForm", "TObjectProp"}));
        QVERIFY(MainForm);
        QVERIFY(About);
        QVERIFY(TestLevelForm);
        QVERIFY(Options);
        QVERIFY(EditObjectForm);
        QVERIFY(ObjectProp);
        const QList<QWidget*> forms = {MainForm, About,          TestLevelForm,
                                       Options,  EditObjectForm, ObjectProp};
        for (QWidget* form : forms) {
            QVERIFY(form->isWindow());
            QVERIFY2(!form->isVisible(), form->metaObject()->className());
        }
        QCOMPARE(MainForm->iniPath(), iniPath());
    }

    void destroysInReverseOrder()
    {
        createForms(iniPath());
        QStringList destroyed;
        const QList<QWidget*> forms = {MainForm, About,          TestLevelForm,
                                       Options,  EditObjectForm, ObjectProp};
        for (QWidget* form : forms) {
            const QString name = QString::fromLatin1(form->metaObject()->className());
            // destroyed is captured by reference, so this only works because destroyForms below
            // emits every signal before the function returns.
            connect(form, &QObject::destroyed, this, [&destroyed, name] { destroyed << name; });
        }
        destroyForms();
        QCOMPARE(destroyed, QStringList({"TObjectProp", "TEditObjectForm", "TOptions",
                                         "TTestLevelForm", "TAbout", "TMainForm"}));
        QVERIFY(!MainForm);
        QVERIFY(!About);
        QVERIFY(!TestLevelForm);
        QVERIFY(!Options);
        QVERIFY(!EditObjectForm);
        QVERIFY(!ObjectProp);
    }

    void optionsDialogShell()
    {
        createForms(iniPath());
        QCOMPARE(Options->windowTitle(), QStringLiteral("Options"));
        QCOMPARE(Options->size(), QSize(315, 346));
    }

    void testLevelShownModallyByF9()
    {
        createForms(iniPath());
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        bool shownModally = false;
        // F9 keeps keyClick from returning until the dialog closes, so a zero-delay timer runs
        // inside that modal loop: it records whether the test level form is the modal widget and
        // rejects it to end the loop.
        QTimer::singleShot(0, this, [&shownModally] {
            shownModally = QApplication::activeModalWidget() == TestLevelForm;
            TestLevelForm->reject();
        });
        QTest::keyClick(MainForm, Qt::Key_F9);
        QVERIFY(shownModally);
        QVERIFY(!TestLevelForm->isVisible());
    }

    void freshRunWritesBothSections()
    {
        // Without the INI this is a first run: the window opens at the default (100, 100), not
        // maximized.
        QFile::remove(iniPath());
        createForms(iniPath());
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        QCOMPARE(MainForm->pos(), QPoint(100, 100));
        // Closing writes only the Form section; the TestLevelForm section appears only once
        // destroyForms runs, as the two reads below show.
        QVERIFY(MainForm->close());
        {
            // Scoped so this reader is gone before destroyForms writes the end-of-program
            // settings, which the second reader then sees.
            QSettings afterClose(iniPath(), QSettings::IniFormat);
            QCOMPARE(afterClose.childGroups(), QStringList({"Form"}));
            QCOMPARE(afterClose.value("Form/Top").toString(), QStringLiteral("100"));
            QCOMPARE(afterClose.value("Form/Left").toString(), QStringLiteral("100"));
            QCOMPARE(afterClose.value("Form/InitMax").toString(), QStringLiteral("0"));
        }
        destroyForms();
        QSettings atEnd(iniPath(), QSettings::IniFormat);
        QVERIFY(atEnd.childGroups().contains(QStringLiteral("TestLevelForm")));
        QVERIFY(atEnd.contains(QStringLiteral("TestLevelForm/GameExe")));
        QCOMPARE(atEnd.value("Form/Top").toString(), QStringLiteral("100"));
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
