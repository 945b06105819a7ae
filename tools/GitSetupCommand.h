#pragma once

#include <QByteArray>
#include <QList>

// ordelin-tool git-setup: prints the .gitattributes lines and the git config commands that make
// git diff levels and catalogues as text and merge levels with ordelin-tool; changes nothing.
int RunGitSetupCommand(const QList<QByteArray>& args);
