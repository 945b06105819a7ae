/*
 * Tests the About dialog and the Help menu against one main window made for the whole run.
 * initTestCase copies the help page beside the test program and replaces the help opener with one
 * that records each URL instead of opening it. The help tests then check the recorded URL's file
 * and fragment, and init clears the record before each test. The layout and picture tests compare
 * fixed geometry, colours and pixels. The modal test closes the dialog from a timer, and the last
 * two tests parse the page's HTML for anchors, links and the Index's order.
 */
#include "AboutForm.h"
#include "Application.h"
#include "Help.h"
#include "Main.h"
#include "PaintBox.h"
#include "ScriptedDialogs.h"
#include "Startup.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The About dialog, and the Help menu's requests for the help page.
class TestAboutAndHelp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_page; // the help page beside this program, where the help command looks
    QList<QUrl> m_opened;

private Q_SLOTS:
    void initTestCase()
    {
        m_page = QDir(QCoreApplication::applicationDirPath()).filePath("ordelin.html");
        // QFile::copy fails when the target exists, so a copy left from an earlier run is removed
        // first.
        QFile::remove(m_page);
        QVERIFY(QFile::copy(QStringLiteral(ORDELIN_SOURCE_DIR "/resources/ordelin.html"), m_page));
        // Returning true reports the page as opened; helpMenu then expects no message dialog to
        // have been raised.
        setHelpOpener([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
        // The settings file lives in the test's temporary folder, so it goes when the run ends.
        createForms(m_dir.filePath(QStringLiteral("ordelin.INI")));
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
    }
    void cleanupTestCase()
    {
        destroyForms();
        setHelpOpener({});
        QFile::remove(m_page);
    }
    void init() { m_opened.clear(); }

    void dialogLayout()
    {
        QCOMPARE(About->windowTitle(), QStringLiteral("About Ordelin"));
        QCOMPARE(About->size(), QSize(360, 216));
        QCOMPARE(About->palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(About->pictureLabel->geometry(), QRect(32, 24, 68, 66));
        QCOMPARE(About->titleLabel->text(), QStringLiteral("Ordelin v1.0"));
        QCOMPARE(About->titleLabel->pos(), QPoint(104, 40));
        QCOMPARE(About->titleLabel->palette().color(QPalette::WindowText), QColor(0, 255, 0));
        QCOMPARE(About->taglineLabel->pos(), QPoint(144, 88));
        QCOMPARE(About->taglineLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
        // Only the first three credit labels are checked; they must stand 24 pixels apart from y =
        // 136, at 136, 160 and 184.
        const QList<QLabel*> yellow = {About->creditLabels[0], About->creditLabels[1],
                                       About->creditLabels[2]};
        for (int i = 0; i < yellow.size(); ++i) {
            QCOMPARE(yellow[i]->pos(), QPoint(32, 136 + 24 * i));
            QCOMPARE(yellow[i]->palette().color(QPalette::WindowText), QColor(Qt::yellow));
            QVERIFY(!yellow[i]->text().isEmpty());
        }
        // Everything stays inside the bevel and clear of the OK button.
        const QRect inside = About->bevelFrame->geometry();
        QCOMPARE(inside, QRect(21, 16, 332, 193));
        // Only the first credit label is checked against the bevel and the OK button.
        for (QLabel* label : {About->titleLabel, About->taglineLabel, About->creditLabels[0]}) {
            QVERIFY2(inside.contains(label->geometry()), qPrintable(label->objectName()));
            QVERIFY(!label->geometry().intersects(About->okButton->geometry()));
        }
        QCOMPARE(About->okButton->geometry(), QRect(264, 168, 75, 25));
        QCOMPARE(About->okButton->text(), QStringLiteral("OK"));
        QVERIFY(About->okButton->isDefault());
    }

    void skullPicture()
    {
        const QImage skull = TAbout::skullPicture();
        QCOMPARE(skull.size(), QSize(68, 66));
        QCOMPARE(QColor(skull.pixel(0, 0)), QColor(Qt::black));
        QCOMPARE(QColor(skull.pixel(67, 65)), QColor(Qt::black));
        // Bone above the eyes, dark sockets inside it.
        QVERIFY(qGray(skull.pixel(34, 12)) > 180);
        QVERIFY(qGray(skull.pixel(24, 26)) < 40);
    }

    void aboutShownModallyAndClosed_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("OK button") << false;
        QTest::newRow("Enter") << true;
    }
    void aboutShownModallyAndClosed()
    {
        QFETCH(bool, byEnter);
        bool modal = false;
        // The zero-delay timer fires inside the event loop that runs while the dialog is shown by
        // trigger(). There it records whether the dialog is the active modal widget, then closes
        // it with OK or Enter, which lets trigger() return.
        QTimer::singleShot(0, this, [&] {
            modal = QApplication::activeModalWidget() == About;
            if (byEnter)
                QTest::keyClick(About, Qt::Key_Return);
            else
                QTest::mouseClick(About->okButton, Qt::LeftButton);
        });
        MainForm->helpAbout->trigger();
        // Reached only after trigger() returned, so the timer has run by now.
        QVERIFY(modal);
        QVERIFY(!About->isVisible());
        QCOMPARE(About->result(), int(QDialog::Accepted));
    }

    void helpMenu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("Contents") << "Contents1"
                                  << "contents";
        QTest::newRow("Index") << "Index1"
                               << "index";
        QTest::newRow("Search") << "SearchforHelpOn1"
                                << "search";
    }
    void helpMenu()
    {
        QFETCH(QString, item);
        QFETCH(QString, anchor);
        ScriptedDialogs dialogs;
        // The row's item is an action's object name, looked up among the main window's children.
        MainForm->findChild<QAction*>(item)->trigger();
        QCOMPARE(m_opened.size(), 1);
        // The URL must point at the page copied in initTestCase, with the row's anchor as its
        // fragment.
        QCOMPARE(m_opened[0].toLocalFile(), m_page);
        QCOMPARE(m_opened[0].fragment(), anchor);
        QVERIFY(dialogs.messages.isEmpty());
    }

    void f1OpensContents()
    {
        // The offscreen platform leaves the closed dialog active; a desktop hands activation
        // back to the main window.
        QApplication::setActiveWindow(MainForm);
        QTest::keyClick(MainForm->PaintBox, Qt::Key_F1);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened[0].fragment(), QStringLiteral("contents"));
    }

    void helpPageHasEveryAnchor()
    {
        QFile page(m_page);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        // Each named anchor must appear in the page as an id attribute.
        for (const char* anchor : {"contents", "index", "search", "context-130", "context-140"}) {
            const QRegularExpression id(QStringLiteral("id=\"%1\"").arg(QLatin1String(anchor)));
            QVERIFY2(html.contains(id), anchor);
        }
        // Every link inside the page leads to a section of it.
        const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
        // globalMatch walks every in-page link; a target with no matching id fails with its name.
        for (auto match = link.globalMatch(html); match.hasNext();) {
            const QString target = match.next().captured(1);
            QVERIFY2(html.contains(QStringLiteral("id=\"%1\"").arg(target)), qPrintable(target));
        }
    }

    // Every place of the page that has an anchor is linked from the Contents at the top and from
    // the Index, whose entries are in alphabetical order.
    void helpContentsAndIndexReachEverySection()
    {
        QFile page(m_page);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        // A part runs from its anchor to the next section's heading.
        const auto part = [&](const QString& anchor) {
            // If no h2 follows the anchor, end is -1 and mid gets a negative length, which returns
            // the rest of the page. A missing anchor gives an empty part, which fails the check
            // below.
            const qsizetype begin = html.indexOf(QStringLiteral("id=\"%1\"").arg(anchor));
            const qsizetype end = html.indexOf(QStringLiteral("<h2"), begin + 1);
            return begin < 0 ? QString() : html.mid(begin, end - begin);
        };
        const QString contents = part(QStringLiteral("contents"));
        const QString index = part(QStringLiteral("index"));
        QVERIFY(!contents.isEmpty() && !index.isEmpty());

        QStringList anchors;
        // Captures the id of every element that has one; captured(2) is the id's value.
        const QRegularExpression id(QStringLiteral("<(\\w+) id=\"([^\"]+)\""));
        for (auto match = id.globalMatch(html); match.hasNext();)
            anchors << match.next().captured(2);
        // The Contents is not required to link to itself.
        anchors.removeAll(QStringLiteral("contents"));
        QVERIFY(anchors.contains(QStringLiteral("undo")) && anchors.size() >= 12);
        for (const QString& anchor : std::as_const(anchors)) {
            const QString link = QStringLiteral("href=\"#%1\"").arg(anchor);
            QVERIFY2(contents.contains(link), qPrintable("not in the Contents: " + anchor));
            // The Index anchor must be in the Contents but need not link to itself.
            if (anchor != QStringLiteral("index"))
                QVERIFY2(index.contains(link), qPrintable("not in the Index: " + anchor));
        }

        QStringList entries;
        // An Index entry is the text of a list item up to its dash, and that text is the sort key.
        const QRegularExpression entry(QStringLiteral("<li>([^<]*) &mdash;"));
        for (auto match = entry.globalMatch(index); match.hasNext();)
            entries << match.next().captured(1);
        // There must be at least one Index entry for each anchor.
        QVERIFY(entries.size() >= anchors.size());
        // Each entry must compare strictly after the one before it, ignoring case. So "Undo"
        // followed by "undo" compares equal and fails, just as a wrong order does.
        for (qsizetype i = 1; i < entries.size(); ++i)
            QVERIFY2(QString::compare(entries[i - 1], entries[i], Qt::CaseInsensitive) < 0,
                     qPrintable(entries[i - 1] + " before " + entries[i]));
    }
};

int main(int argc, char* argv[])
{
    // The title and help file are set on the application before the test object runs any test.
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    app.setHelpFile(QStringLiteral("ORDELIN.hlp"));
    TestAboutAndHelp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_about.moc"
