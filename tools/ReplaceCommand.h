#pragma once

#include <QByteArray>
#include <QList>

// ordelin-tool replace: tiles and object types replaced through tables, from one level file to
// another (or the same one, saved safely).

// The options' lines of the tool's help.
extern const char ReplaceOptionsHelp[];

// args: what follows "replace". Throws TUsageError for wrong usage, TError for a table or level
// that cannot be read or a level that cannot be written (nothing is then written); prints how
// many cells and objects changed and returns 0.
int RunReplaceCommand(const QList<QByteArray>& args);
