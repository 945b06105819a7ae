#include "GitSetupCommand.h"

#include "StandardOutput.h"
#include "ToolUsage.h"

#include <QByteArray>
#include <cctype>
#include <climits>
#include <unistd.h>

namespace {

// The tool as git is to run it: this very program, so that the set-up works also for a tool that
// is not on the PATH.
QByteArray toolPath()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? QByteArray(path, int(length)) : QByteArray("ordelin-tool");
}

// Quoted for the shell's single quotes, and git's own quoting of the value kept out of the way.
std::string shellQuoted(const QByteArray& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Within a git config value a command is run by the shell: the tool's path quoted there.
QByteArray commandQuoted(const QByteArray& path)
{
    for (const char c : path)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '-' ||
              c == '_' || c == '+'))
            return "'" + QByteArray(path).replace('\'', "'\\''") + "'";
    return path;
}

} // namespace

int RunGitSetupCommand(const QList<QByteArray>& args)
{
    if (!args.isEmpty())
        throw TUsageError("git-setup takes no arguments");
    const QByteArray tool = commandQuoted(toolPath());
    std::string text;
    text += "# Lines for the repository's .gitattributes:\n";
    text += "*.lev diff=ordelin merge=ordelin\n";
    text += "*.lbj diff=ordelin\n";
    text += "# Commands to run in the repository (add --global for every repository):\n";
    text += "git config diff.ordelin.textconv " + shellQuoted(tool + " text") + "\n";
    text += "git config merge.ordelin.name " +
            shellQuoted("Ordelin levels, cell by cell and object by object") + "\n";
    text +=
        "git config merge.ordelin.driver " + shellQuoted(tool + " merge %O %A %B --path %P") + "\n";
    WriteStandardOutput(text);
    return 0;
}
