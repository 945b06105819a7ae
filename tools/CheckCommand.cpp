/*
 * Checks one or more levels the way the editor's Issues panel does, and prints the findings. Each
 * file is read with the native format. Its catalogue is loaded when ReadCheckFiles found no
 * problem with it, and CheckLevel produces the issues. Output is one compact JSON line per file
 * with --json, or otherwise one text line per issue. A file that cannot be read is reported on
 * stderr and the rest are still checked. The exit status is 2 once any file fails, otherwise 1 if
 * any file has findings, otherwise 0.
 */
#include "CheckCommand.h"

#include "Error.h"
#include "FileNames.h"
#include "LevelCheckFiles.h"
#include "LevelFormat.h"
#include "LevelPaths.h"
#include "ToolUsage.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <iostream>

namespace {

constexpr int ExitClean = 0;
constexpr int ExitFindings = 1;
constexpr int ExitTrouble = 2;

// Keeps all four keys in every issue: "object" is null for a negative index and "cells" is null
// for a null rectangle, so readers never meet a missing key.
QJsonObject issueJson(const TLevelIssue& issue)
{
    QJsonObject json;
    json.insert(QStringLiteral("kind"), QString(issue.kind));
    json.insert(QStringLiteral("object"),
                issue.object >= 0 ? QJsonValue(issue.object) : QJsonValue());
    json.insert(QStringLiteral("cells"),
                issue.cells.isNull() ? QJsonValue()
                                     : QJsonArray{issue.cells.x(), issue.cells.y(),
                                                  issue.cells.width(), issue.cells.height()});
    json.insert(QStringLiteral("message"), issue.message());
    return json;
}

// The level and the catalogue it names, read as the editor reads them.
std::vector<TLevelIssue> checkFile(const TFileName& name)
{
    TLevelDocument doc;
    NativeLevelFormat().read(name, {QDir::currentPath(), nullptr}, doc);
    doc.setLevelFileName(FileNameText(name.bytes));
    // The catalogue is loaded only when ReadCheckFiles reported no problem with it and the level
    // names one, so a catalogue already found faulty is not read a second time.
    const TCheckFiles files = ReadCheckFiles(doc);
    if (files.catalogueProblem.isEmpty() && !doc.ObjectFileName().isEmpty())
        doc.loadCatalogue(ResolveLevelPath(doc.ObjectFileName(), doc.LevelFileName()));
    std::vector<TLevelIssue> issues = CheckLevel(doc, files);
    // The schema's refusal is told as the editor tells it, once, beside the findings.
    if (!doc.paramSchemaProblem().isEmpty())
        std::cerr << "ordelin-tool: " << doc.paramSchemaProblem().toStdString() << '\n';
    return issues;
}

// Writes and flushes at once. A short write or a failed flush throws TError, which is not caught
// per file and ends the command.
void print(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw TError(QStringLiteral("Cannot write to standard output"));
}

} // namespace

int RunCheckCommand(const QList<QByteArray>& args)
{
    bool json = false;
    bool options = true;
    QList<QByteArray> files;
    // "--json" counts anywhere before "--", even after file names.
    for (const QByteArray& arg : args) {
        if (options && arg == "--")
            options = false;
        else if (options && arg == "--json")
            json = true;
        else if (options && arg.startsWith('-') && arg.size() > 1)
            throw TUsageError("unknown option of check " + arg.toStdString());
        else
            files.append(arg);
    }
    if (files.isEmpty())
        throw TUsageError("check takes one or more level files");

    int status = ExitClean;
    for (const QByteArray& bytes : files) {
        const TFileName name{bytes};
        std::vector<TLevelIssue> issues;
        // TError from reading one level is caught here, so the following files are still checked.
        try {
            issues = checkFile(name);
        } catch (const TError& error) {
            std::cerr << "ordelin-tool: " << error.what() << '\n';
            status = ExitTrouble;
            continue;
        }
        // Findings raise the status only from 0, so a 2 set by an earlier unreadable file is kept.
        // For example, a bad first file and a second file with findings give 2.
        if (!issues.empty() && status == ExitClean)
            status = ExitFindings;
        const QString shown = name.shown();
        std::string text;
        // A clean file still gets a JSON line with an empty "issues" array, while in text mode it
        // prints nothing.
        if (json) {
            QJsonArray list;
            for (const TLevelIssue& issue : issues)
                list.append(issueJson(issue));
            const QJsonObject line{{QStringLiteral("file"), shown},
                                   {QStringLiteral("issues"), list}};
            text = QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString() + '\n';
        } else {
            for (const TLevelIssue& issue : issues)
                text += QStringLiteral("%1: %2: %3: %4\n")
                            .arg(shown, QString(issue.kind), issue.place(), issue.message())
                            .toStdString();
        }
        print(text);
    }
    return status;
}
