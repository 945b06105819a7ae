#pragma once

#include <QByteArray>
#include <QList>

// ordelin-tool diff [--json] [--png OUT.png] A.lev B.lev: what changed from A to B. Exit status 0
// when the levels are the same, 1 when they differ, 2 for trouble.
int RunDiffCommand(const QList<QByteArray>& args);
