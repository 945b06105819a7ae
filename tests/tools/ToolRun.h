/*
 * Starts an external program and collects its exit code and output, reads and writes whole files,
 * builds test-data paths, reads little-endian integers from byte arrays, and turns XML text into a
 * tree. runTool passes the program path fixed at build time to runProgram. parseXml returns a
 * shared root whose children own their own descendants, and all, first, operator[] and properties
 * each look only one level down. None of these helpers keeps state between calls.
 */
#pragma once

// Running ordelin-tool as a user would, and the files around it.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QXmlStreamReader>
#include <QtEndian>
#include <memory>

struct TToolRun
{
    // Stays -1, with out and err left empty, when the process does not finish within two minutes
    // or does not exit normally, so a crash or timeout is told apart from any real exit code.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline TToolRun runProgram(const QString& program, const QStringList& args,
                           const QString& workingFolder = {})
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, args);
    TToolRun run;
    // waitForFinished also returns false when the program could not be started, so that case ends
    // here too.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

inline TToolRun runTool(const QStringList& args, const QString& workingFolder = {})
{
    return runProgram(QStringLiteral(ORDELIN_TOOL), args, workingFolder);
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Also fails when fewer bytes are written than given, not only when the file cannot be opened.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QString fixture(const QString& name)
{
    return QStringLiteral(ORDELIN_TEST_DATA "/") + name;
}

inline std::int32_t int32At(const QByteArray& bytes, int offset)
{
    // Reads the four bytes starting at offset, least significant first: bytes 10 00 00 00 give 16.
    return qFromLittleEndian<std::int32_t>(bytes.constData() + offset);
}

// An XML file as a tree, enough to check a map against the format's rules.
struct TXmlNode
{
    QString name;
    QHash<QString, QString> attributes;
    QString text;
    QList<std::shared_ptr<TXmlNode>> children;

    QList<const TXmlNode*> all(const QString& childName) const
    {
        QList<const TXmlNode*> found;
        for (const auto& child : children)
            if (child->name == childName)
                found.append(child.get());
        return found;
    }
    const TXmlNode* first(const QString& childName) const
    {
        const QList<const TXmlNode*> found = all(childName);
        // The first matching child in document order, or nullptr when there is none.
        return found.isEmpty() ? nullptr : found.first();
    }
    // A missing attribute reads as an empty string.
    QString operator[](const QString& attribute) const { return attributes.value(attribute); }
    // The name -> value pairs of a <properties> child.
    QHash<QString, const TXmlNode*> properties() const
    {
        QHash<QString, const TXmlNode*> found;
        if (const TXmlNode* list = first(QStringLiteral("properties")))
            for (const TXmlNode* property : list->all(QStringLiteral("property")))
                found.insert((*property)[QStringLiteral("name")], property);
        return found;
    }
};

// The root element, or nullptr when the text is not well-formed XML.
inline std::shared_ptr<TXmlNode> parseXml(const QByteArray& text)
{
    QXmlStreamReader xml(text);
    std::shared_ptr<TXmlNode> root;
    // Raw pointers to the elements whose end tag has not been read yet; root and the children
    // lists own them.
    QList<TXmlNode*> open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            auto node = std::make_shared<TXmlNode>();
            node->name = xml.name().toString();
            for (const QXmlStreamAttribute& a : xml.attributes())
                node->attributes.insert(a.name().toString(), a.value().toString());
            if (open.isEmpty())
                root = node;
            else
                open.last()->children.append(node);
            open.append(node.get());
        } else if (xml.isEndElement()) {
            open.removeLast();
        } else if (xml.isCharacters() && !open.isEmpty()) {
            // Text is appended, so pieces split around child elements are joined into one string,
            // whitespace included.
            open.last()->text += xml.text();
        }
    }
    // Input with no element at all also gives nullptr, since root was never set.
    return xml.hasError() ? nullptr : root;
}
