#pragma once

// The main window as a user meets it: created with its forms, shown, active, and a level opened
// through File › Open's shortcut with the Open dialog's answer given by the script.
#include "Main.h"
#include "ScriptedDialogs.h"
#include "Startup.h"

#include <QCoreApplication>
#include <QTest>
#include <QWindow>

inline void startWithLevel(ScriptedDialogs& dialogs, const QString& iniPath, const QString& level)
{
    createForms(iniPath);
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    dialogs.chooseFile(level);
    QTest::keyClick(MainForm->windowHandle(), Qt::Key_O, Qt::ControlModifier);
    QCoreApplication::processEvents();
}

// Forgets the changes, so that closing asks nothing, and destroys the forms.
inline void closeWithoutQuestions()
{
    MainForm->level().setModified(false);
    MainForm->level().setCatalogueModified(false);
    destroyForms();
}
