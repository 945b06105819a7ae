#pragma once

#include <QByteArray>
#include <QList>

// ordelin-tool autotile [--rules FILE] [--region X,Y,W,H] IN.lev OUT.lev: the rules of the
// level's tile bitmap (or the file given) applied in one pass, as the editor's Apply Rules does.
// Prints how many cells changed and how many are unmatched. Throws TUsageError for wrong usage
// and TError for a rules file or level that cannot be read or written, writing nothing then.
int RunAutotileCommand(const QList<QByteArray>& args);
