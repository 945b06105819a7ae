#pragma once

#include <QByteArray>
#include <QList>

// ordelin-tool merge BASE OURS THEIRS [-o OUT] [--path NAME]: the three-way merge of two levels,
// as git's merge drivers are called (the result goes into OURS unless -o names another file).
// Exit status 0 without conflicts, 1 with conflicts (listed on standard error and in
// NAME.conflicts.txt beside the level, NAME being --path's or the result's), 2 for trouble.
int RunMergeCommand(const QList<QByteArray>& args);
