/*
 * Tests the dialog layer. qtFilters turns "text|patterns" filter strings into Qt name filters, and
 * withFallbackFilters appends an all-files entry and, when asked, an all-pictures entry.
 * NameOnDisk maps a name as Qt shows it back to the bytes on disk. QtDialogs shows real
 * QFileDialog and QMessageBox windows, and ScriptedDialogs replaces the global dialogs() while it
 * lives. A real modal dialog blocks inside its call, so each such test first queues an action with
 * whenModal that inspects and closes the dialog, and only then makes the call.
 */
#include "FileNames.h"
#include "ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Runs the action on the modal dialog once it is shown.
void whenModal(std::function<void(QWidget*)> action)
{
    // The timer fires inside the dialog's own event loop; if no modal widget is active yet,
    // whenModal queues itself again and checks on the next turn.
    QTimer::singleShot(0, [action] {
        if (QWidget* modal = QApplication::activeModalWidget())
            action(modal);
        else
            whenModal(action);
    });
}
} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void qtFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // Each text/pattern pair becomes one Qt filter: the text as given, then its patterns in
        // brackets with ';' turned into spaces, so "*.bmp;*.ico" becomes "(*.bmp *.ico)".
        QTest::newRow("one pair") << "Level Files(*.lev)|*.lev"
                                  << QStringList{"Level Files(*.lev) (*.lev)"};
        QTest::newRow("several patterns")
            << "All (*.bmp;*.ico)|*.bmp;*.ico|Bitmaps (*.bmp)|*.bmp"
            << QStringList{"All (*.bmp;*.ico) (*.bmp *.ico)", "Bitmaps (*.bmp) (*.bmp)"};
        // An empty string gives no filters at all, not one empty entry.
        QTest::newRow("empty") << "" << QStringList{};
    }
    void qtFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(::qtFilters(filter), expected);
    }

    void fallbackFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("pictures");
        QTest::newRow("files") << "Programs(*.exe)|*.exe" << false;
        QTest::newRow("pictures") << "All (*.bmp;*.ico)|*.bmp;*.ico|Bitmaps (*.bmp)|*.bmp" << true;
        // Even with no filter of its own, the pictures fallback still adds both entries.
        QTest::newRow("no filter of its own") << "" << true;
    }
    void fallbackFilters()
    {
        QFETCH(QString, filter);
        QFETCH(bool, pictures);
        const QString made = withFallbackFilters(
            filter, pictures ? FilterFallback::PicturesAndAllFiles : FilterFallback::AllFiles);
        // The pieces alternate between text and patterns; for "Programs(*.exe)|*.exe" with the
        // all-files fallback there are four pieces, and removing the given two leaves the fallback
        // pair.
        QStringList rest = made.split(QLatin1Char('|'));
        // The given entries first, as they stand.
        if (!filter.isEmpty()) {
            QVERIFY2(made.startsWith(filter + QLatin1Char('|')), qPrintable(made));
            rest = rest.mid(filter.split(QLatin1Char('|')).size());
        }
        // In every case the last two pieces are the all-files pair.
        QCOMPARE(rest.mid(rest.size() - 2), (QStringList{"All files (*)", "*"}));
        if (!pictures) {
            QCOMPARE(rest.size(), 2);
            return;
        }
        // With pictures there are four pieces: "All pictures", its pattern list, and then the
        // all-files pair.
        QCOMPARE(rest.size(), 4);
        QCOMPARE(rest.at(0), QStringLiteral("All pictures"));
        // Every format a reader takes, each once.
        const QStringList patterns = rest.at(1).split(QLatin1Char(';'));
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            QVERIFY2(patterns.contains(QStringLiteral("*.") + QString::fromLatin1(format)),
                     format.constData());
        QVERIFY(patterns.contains(QStringLiteral("*.png")));
        // A set drops duplicates, so equal sizes mean that no pattern appears twice.
        QCOMPARE(QSet<QString>(patterns.begin(), patterns.end()).size(), patterns.size());
        // Qt's dialog takes it as one entry for each pair.
        QCOMPARE(::qtFilters(made).size(), made.count(QLatin1Char('|')) / 2 + 1);
    }

    // A dialog given a folder opens there, whatever folder the proposed name has.
    void dialogOpensInTheFolderGiven()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("levels")));
        QString opened;
        QStringList selected;
        // The proposed name lies in /elsewhere, but the dialog must open in request.folder and
        // select only the name tiles.bmp within it.
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            opened = dialog->directory().absolutePath();
            selected = dialog->selectedFiles();
            // Rejecting the dialog makes fileDialog return std::nullopt, which the next check
            // expects.
            QMetaObject::invokeMethod(dialog, "reject");
        });
        QtDialogs qt;
        // In order, the fields are: kind, an empty field, the filter, an empty default suffix and
        // the proposed name; the folder is set on the next line.
        FileDialogRequest request{FileDialogKind::OpenPicture, QString(),
                                  QStringLiteral("Bitmaps (*.bmp)|*.bmp"), QString(),
                                  QStringLiteral("/elsewhere/tiles.bmp")};
        request.folder = dir.filePath(QStringLiteral("levels"));
        QCOMPARE(qt.fileDialog(nullptr, request), std::nullopt);
        QCOMPARE(opened, dir.filePath(QStringLiteral("levels")));
        QCOMPARE(selected, QStringList{dir.filePath(QStringLiteral("levels/tiles.bmp"))});
    }

    // Qt's dialogs read a name's bytes that are no UTF-8 as U+FFFD; the choice still names the
    // file.
    void choiceOfANameThatIsNoUtf8()
    {
        QTemporaryDir dir;
        const QByteArray root = QFile::encodeName(dir.path());
        // The folder and file are made through POSIX calls with raw bytes, so their names on disk
        // are exactly these bytes.
        QVERIFY(::mkdir(root + "/d\xe9j\xe0", 0755) == 0);
        const QByteArray file = root + "/d\xe9j\xe0/caf\xe9.lev";
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // Decoding gives a shown name that the following check maps back through NameOnDisk to the
        // file's real bytes.
        const QString shown = QString::fromLocal8Bit(file);
        QCOMPARE(NameOnDisk(shown), FileNameText(file));
        // A new name in that folder, as Save As gives it.
        QCOMPARE(FileNameBytes(NameOnDisk(QString::fromLocal8Bit(root + "/d\xe9j\xe0/new.lev"))),
                 root + "/d\xe9j\xe0/new.lev");
        // Names that need nothing come back as given.
        QCOMPARE(NameOnDisk(dir.filePath(QStringLiteral("x.lev"))),
                 dir.filePath(QStringLiteral("x.lev")));
    }

    // ScriptedDialogs answers requests in the order its answers were queued, and each request
    // takes one answer.
    void scriptAnswersInOrder()
    {
        {
            ScriptedDialogs script;
            // While the script exists, dialogs() returns it; once it goes out of scope, the check
            // after the block finds a QtDialogs again.
            QCOMPARE(&dialogs(), static_cast<Dialogs*>(&script));
            script.answer(MsgResult::No);
            script.chooseFile(QStringLiteral("/tmp/a.lev"));
            script.cancelFile();
            QCOMPARE(dialogs().message(
                         nullptr,
                         {QStringLiteral("Save?"), {}, MsgButtons::YesNoCancel, MsgIcon::Question}),
                     MsgResult::No);
            QCOMPARE(dialogs().fileDialog(nullptr, {}),
                     std::optional<QString>(QStringLiteral("/tmp/a.lev")));
            // The queued cancel comes back as an empty optional.
            QCOMPARE(dialogs().fileDialog(nullptr, {}), std::optional<QString>());
            // scriptDone means that every queued answer was used, and unexpected means that some
            // request found no matching answer.
            QVERIFY(script.scriptDone());
            QVERIFY(!script.unexpected());
            QCOMPARE(script.messages.at(0).text, QStringLiteral("Save?"));
            QCOMPARE(script.fileDialogs.size(), 2);
        }
        QVERIFY(dynamic_cast<QtDialogs*>(&dialogs()));
    }

    void unscriptedRequestIsFlagged()
    {
        ScriptedDialogs script;
        script.chooseFile(QStringLiteral("/tmp/a.lev"));
        // The next queued answer is a file choice, so a message request doesn't match it: Cancel
        // is returned, the request is recorded and flagged, and the choice stays unused.
        QCOMPARE(dialogs().message(nullptr, {}), MsgResult::Cancel);
        QVERIFY(script.unexpected());
        QVERIFY(!script.scriptDone());
        QCOMPARE(script.messages.size(), 1);
    }

    void messageBoxButtons_data()
    {
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<MsgResult>("result");
        // press is the button text as Qt labels it, including the '&' mnemonic marker.
        QTest::newRow("yes") << MsgButtons::YesNoCancel << "&Yes" << MsgResult::Yes;
        QTest::newRow("no") << MsgButtons::YesNoCancel << "&No" << MsgResult::No;
        QTest::newRow("cancel") << MsgButtons::YesNoCancel << "Cancel" << MsgResult::Cancel;
        QTest::newRow("ok") << MsgButtons::Ok << "OK" << MsgResult::Ok;
        QTest::newRow("ok, cancel") << MsgButtons::OkCancel << "Cancel" << MsgResult::Cancel;
    }
    void messageBoxButtons()
    {
        QFETCH(MsgButtons, buttons);
        QFETCH(QString, press);
        QFETCH(MsgResult, result);
        QString caption;
        QStringList texts;
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            caption = box->windowTitle();
            // Clicking the matching button closes the box with that result.
            for (QAbstractButton* b : box->buttons()) {
                texts << b->text();
                if (b->text() == press)
                    b->click();
            }
            // If no button matched, the box is rejected so that the call returns and the test
            // cannot hang.
            if (box->isVisible())
                box->reject();
        });
        QtDialogs qt;
        QCOMPARE(qt.message(nullptr, {QStringLiteral("Text"), QStringLiteral("Ordelin"), buttons,
                                      MsgIcon::Warning}),
                 result);
        QCOMPARE(caption, QStringLiteral("Ordelin"));
        QVERIFY2(texts.contains(press), qPrintable(texts.join(QLatin1Char(','))));
    }

    void saveDialogSettings()
    {
        QTemporaryDir dir;
        QFileDialog* seen = nullptr;
        QStringList filters;
        QString suffix;
        bool confirms = true;
        whenModal([&](QWidget* modal) {
            seen = qobject_cast<QFileDialog*>(modal);
            filters = seen->nameFilters();
            suffix = seen->defaultSuffix();
            // This is true unless DontConfirmOverwrite is set; the test expects it to be set, so
            // Qt's dialog doesn't ask before overwriting.
            confirms = !seen->testOption(QFileDialog::DontConfirmOverwrite);
            // The name is chosen without a suffix; the result must gain the default suffix "lev"
            // and become level.lev.
            seen->selectFile(dir.filePath(QStringLiteral("level")));
            QMetaObject::invokeMethod(seen, "accept");
        });
        QtDialogs qt;
        const auto chosen = qt.fileDialog(
            nullptr, {FileDialogKind::Save, QString(), QStringLiteral("Level Files(*.lev)|*.lev"),
                      QStringLiteral("lev"), dir.filePath(QStringLiteral("old.lev"))});
        QVERIFY(seen);
        QCOMPARE(filters, QStringList{"Level Files(*.lev) (*.lev)"});
        QCOMPARE(suffix, QStringLiteral("lev"));
        QVERIFY(!confirms);
        QCOMPARE(chosen, std::optional<QString>(dir.filePath(QStringLiteral("level.lev"))));
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
