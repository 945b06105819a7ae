/*
 * Tests help lookup. helpPage maps a .hlp name to an .html page with the same base name, matched
 * without regard to case, found beside the given path, beside the executable or in
 * ../share/ordelin. Help requests (tabs, context numbers, help buttons) then open that page with a
 * fragment. setHelpOpener replaces opening the page with recording its URL in m_opened, which init
 * clears before each test. initTestCase sets the application's help file, which is used when a
 * window names none.
 */
#include "Application.h"
#include "Help.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestHelp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds the URLs given to the opener, in the order of the requests.
    QList<QUrl> m_opened;

    void touch(const QString& name)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture");
    }
    QString helpFile(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        touch(QStringLiteral("ordelin.html"));
        touch(QStringLiteral("Both.html"));
        // Both.html and both.html differ only in case, so a lookup must choose between them.
        touch(QStringLiteral("both.html"));
        setHelpOpener([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
        // This is the application-wide help file, used by helpButtonFindsContext, where no window
        // names one of its own; its upper-case name resolves to ordelin.html.
        Application::instance()->setHelpFile(helpFile(QStringLiteral("ORDELIN.hlp")));
    }
    void init() { m_opened.clear(); }

    void helpPage_data()
    {
        QTest::addColumn<QString>("helpFile");
        QTest::addColumn<QString>("page");
        QTest::newRow("same case") << "ordelin.hlp"
                                   << "ordelin.html";
        QTest::newRow("other case") << "ORDELIN.hlp"
                                    << "ordelin.html";
        // The base name "both" matches both.html exactly and is chosen over Both.html.
        QTest::newRow("exact case first") << "both.HLP"
                                          << "both.html";
        // No page for this base name gives an empty QUrl.
        QTest::newRow("missing") << "other.hlp"
                                 << "";
    }
    void helpPage()
    {
        QFETCH(QString, helpFile);
        QFETCH(QString, page);
        const QUrl expected = page.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_dir.filePath(page));
        QCOMPARE(::helpPage(m_dir.filePath(helpFile)), expected);
    }

    void pageBesideExecutable()
    {
        const QString page = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("tst_help_beside.html"));
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A bare name with no folder sends the search beside the executable, and the upper-case
        // name still finds the lower-case page.
        const QUrl found = ::helpPage(QStringLiteral("TST_HELP_BESIDE.hlp"));
        QFile::remove(page);
        QCOMPARE(found, QUrl::fromLocalFile(page));
    }

    // An installed copy: the program in bin, the page in share/ordelin.
    void pageInTheInstalledDataFolder()
    {
        const QDir data(QCoreApplication::applicationDirPath() +
                        QStringLiteral("/../share/ordelin"));
        QVERIFY(data.mkpath(QStringLiteral(".")));
        const QString page = data.filePath(QStringLiteral("tst_help_installed.html"));
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QUrl found = ::helpPage(QStringLiteral("TST_HELP_INSTALLED.hlp"));
        QFile::remove(page);
        // cleanPath removes the ".." that the folder was built with, as the returned URL has none.
        QCOMPARE(found, QUrl::fromLocalFile(QDir::cleanPath(page)));
    }

    void requestsOpenAnchors()
    {
        QWidget window;
        setWindowHelpFile(&window, helpFile(QStringLiteral("ordelin.hlp")));
        helpTab(&window, HelpTab::Contents);
        helpTab(&window, HelpTab::Index);
        helpTab(&window, HelpTab::Search);
        helpContextRequest(&window, 130);
        QStringList fragments;
        for (const QUrl& url : std::as_const(m_opened)) {
            QCOMPARE(url.toLocalFile(), m_dir.filePath(QStringLiteral("ordelin.html")));
            fragments << url.fragment();
        }
        // Each request opens the same page once, in order, with fragments: the tab name, or
        // "context-" followed by the number.
        QCOMPARE(fragments, (QStringList{"contents", "index", "search", "context-130"}));
    }

    void helpButtonFindsContext_data()
    {
        QTest::addColumn<int>("onButton");
        QTest::addColumn<int>("onBox");
        QTest::addColumn<int>("onDialog");
        QTest::addColumn<QString>("fragment");
        // The search runs from the button to its container to the dialog, and the first nonzero
        // context wins: in "own" 130 beats the dialog's 140, and in "container" the box's 140
        // beats 130.
        QTest::newRow("own") << 130 << 0 << 140 << "context-130";
        QTest::newRow("container") << 0 << 140 << 130 << "context-140";
        QTest::newRow("dialog") << 0 << 0 << 130 << "context-130";
        QTest::newRow("none") << 0 << 0 << 0 << "";
    }
    void helpButtonFindsContext()
    {
        QFETCH(int, onButton);
        QFETCH(int, onBox);
        QFETCH(int, onDialog);
        QFETCH(QString, fragment);
        QWidget main;
        // The dialog is a window of its own, so the search stops there; that is why the "none" row
        // opens nothing despite this 150.
        setHelpContext(&main, 150); // beyond the dialog: never looked at
        auto* dialog = new QWidget(&main, Qt::Dialog);
        auto* box = new QWidget(dialog);
        auto* button = new QPushButton(box);
        setHelpContext(button, onButton);
        setHelpContext(box, onBox);
        setHelpContext(dialog, onDialog);
        // The script has no answers, so any message box would be recorded; the final check
        // requires that there is none.
        ScriptedDialogs script;
        helpButtonClick(button);
        // The dialog names no help file: the application's is used.
        QCOMPARE(m_opened.size(), fragment.isEmpty() ? 0 : 1);
        if (!fragment.isEmpty()) {
            QCOMPARE(m_opened.at(0).fragment(), fragment);
            QCOMPARE(m_opened.at(0).toLocalFile(), m_dir.filePath(QStringLiteral("ordelin.html")));
        }
        QVERIFY(script.messages.isEmpty());
    }

    void missingPageIsReported()
    {
        QWidget window;
        setWindowHelpFile(&window, helpFile(QStringLiteral("absent.hlp")));
        ScriptedDialogs script;
        // The missing page is reported in one box naming the .html path looked for; the Ok answer
        // lets that box close.
        script.answer(MsgResult::Ok);
        helpTab(&window, HelpTab::Contents);
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(script.messages.size(), 1);
        QVERIFY(script.messages.at(0).text.contains(m_dir.filePath(QStringLiteral("absent.html"))));
    }
};

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestHelp test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_help.moc"
