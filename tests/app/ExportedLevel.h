#pragma once

// A saved level read back as a user would check it: `ordelin-tool export` to JSON.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

struct TExportedLevel
{
    bool valid = false;
    QJsonObject json;

    // The tile at a cell; -1 beyond the rows the file stores.
    int cell(int x, int y) const
    {
        const QJsonArray row = json.value(QStringLiteral("rows")).toArray().at(y).toArray();
        return x < row.size() ? row.at(x).toInt() : -1;
    }
    // The objects as (type, param, x, y) in the file's order.
    QVector<QVector<int>> objects() const
    {
        QVector<QVector<int>> list;
        for (const QJsonValue& value : json.value(QStringLiteral("objects")).toArray()) {
            const QJsonObject object = value.toObject();
            list.push_back({object.value(QStringLiteral("type")).toInt(),
                            object.value(QStringLiteral("param")).toInt(),
                            object.value(QStringLiteral("x")).toInt(),
                            object.value(QStringLiteral("y")).toInt()});
        }
        return list;
    }
};

// The level file exported by the tool; invalid (and told) where the tool failed.
inline TExportedLevel exportedLevel(const QString& levelFile)
{
    TExportedLevel level;
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("level.json"));
    QProcess tool;
    tool.start(QStringLiteral(ORDELIN_TOOL), {QStringLiteral("export"), levelFile, out});
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        qWarning("ordelin-tool export %s: %s", qPrintable(levelFile),
                 tool.readAllStandardError().constData());
        return level;
    }
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return level;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    level.json = document.object();
    level.valid = document.isObject();
    return level;
}
