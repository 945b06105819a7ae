#pragma once

#include <QByteArray>
#include <QList>

// ordelin-tool check [--json] FILE.lev...: the level check of the editor's Issues panel.
// Exit status 0 with no finding, 1 with findings, 2 for wrong usage or a level that cannot be
// read (the other files are checked all the same).
int RunCheckCommand(const QList<QByteArray>& args);
