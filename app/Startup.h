#pragma once

#include "IniFile.h"

#include <QString>
#include <QStringList>

// The six forms of the program, created in this order and destroyed in the reverse one:
// MainForm, About, TestLevelForm, Options, EditObjectForm, ObjectProp. Each is assigned to its
// global pointer as it is created and cleared as it is destroyed.
// Forms that were already created when one fails are destroyed again before the error is
// passed on.
void createForms(const QString& iniPath = IniFile::applicationIniPath());
void destroyForms();

// Class names of the forms in the order the last createForms made them.
QStringList formCreationLog();
