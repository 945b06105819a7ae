#pragma once

#include <QByteArray>
#include <QList>

// ordelin-tool text FILE.lev|FILE.lbj: the file as lines for git's textconv, on standard output.
int RunTextCommand(const QList<QByteArray>& args);
