/*
 * Tests the object properties dialog, TObjectProp, against a small level document and its edit
 * history. Before each test, init builds a three-object level and binds a new form to it. The form
 * is given a callback for the record's index, so a test can change m_index before showing the form
 * and it reads that object. Each test shows the form, edits it through its widgets and buttons,
 * then checks the stored records, the modified flag and the undo history. The parameter shows in
 * three views of the same 32 bits: one integer, two 16-bit words, or four bytes.
 */
#include "Application.h"
#include "EditHistory.h"
#include "Help.h"
#include "LevelDocument.h"
#include "Prop.h"
#include "ScriptedDialogs.h"
#include "SpinEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class TestObjectProp : public QObject
{
    Q_OBJECT

private:
    TLevelDocument m_document;
    // Read through the callback given to Bind, so a new value takes effect at the next show.
    int m_index = 1;
    std::unique_ptr<TObjectProp> m_form;
    std::unique_ptr<TEditHistory> m_history;

    // Clears the modified flag after writing, so a later check of Modified sees only what the form
    // itself changed.
    void showObject(std::int32_t param)
    {
        m_document.ReplaceObject(m_index, {5, param, 100, 200});
        m_document.setModified(false);
        m_form->show();
    }
    void clickOk() { QTest::mouseClick(m_form->okButton, Qt::LeftButton); }
    std::int32_t storedParam() const { return m_document.ObjectAt(m_index).Param; }

private slots:
    void init()
    {
        // Objects 0 and 2 surround the edited one, so tests can prove that their neighbours stay
        // untouched.
        m_document.Reset(16, 16, 4);
        m_document.AppendObject({1, 11, 0, 0});
        m_document.AppendObject({5, 0, 100, 200});
        m_document.AppendObject({9, 99, 30, 40});
        m_document.setModified(false);
        m_index = 1;
        // The history is built after the form and reset after it in cleanup, because the form
        // keeps a raw pointer to it.
        m_form = std::make_unique<TObjectProp>();
        m_history = std::make_unique<TEditHistory>(m_document);
        m_form->Bind(
            m_document, [this] { return m_index; }, m_history.get());
    }

    void cleanup()
    {
        m_form.reset();
        m_history.reset();
    }

    void layout()
    {
        TObjectProp& f = *m_form;
        QCOMPARE(f.windowTitle(), QStringLiteral("Object Properties"));
        QCOMPARE(f.size(), QSize(287, 327));
        const std::pair<QWidget*, QRect> controls[] = {
            {f.typeEdit, QRect(64, 8, 121, 22)},
            {f.posXEdit, QRect(64, 40, 121, 22)},
            {f.posYEdit, QRect(64, 72, 121, 22)},
            {f.paramAsWordsButton, QRect(16, 144, 137, 17)},
            {f.lowWordEdit, QRect(104, 160, 81, 22)},
            {f.highWordEdit, QRect(104, 184, 81, 22)},
            {f.byteEdits[0], QRect(104, 224, 81, 22)},
            {f.byteEdits[3], QRect(104, 296, 81, 22)},
            {f.okButton, QRect(208, 232, 75, 25)},
            {f.cancelButton, QRect(208, 264, 75, 25)},
            {f.helpButton, QRect(208, 296, 75, 25)}};
        // Each listed control must sit at its exact pixel rectangle in the fixed-size dialog.
        for (const auto& [control, rect] : controls)
            QCOMPARE(control->geometry(), rect);
        QStringList captions;
        // Captions are compared as found, in child order, with their spelling kept exactly as the
        // form shows it.
        for (QLabel* label : f.findChildren<QLabel*>()) {
            captions.append(label->text());
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
        QCOMPARE(captions, (QStringList{"type:", "pos_x:", "pox_y:", "Low ", "Hi", "1-st", "2-nd",
                                        "3-th", "4-th"}));
        for (QRadioButton* button :
             {f.paramAsIntButton, f.paramAsWordsButton, f.paramAsBytesButton})
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        // "Int (4 bytes):" runs wider than the layout's 81 pixels with this font: its field gives
        // up room at its left edge, keeping its right edge and its row.
        QCOMPARE(f.paramAsIntButton->pos(), QPoint(16, 120));
        QCOMPARE(f.paramAsIntButton->height(), 17);
        const QRect intEdit = f.paramIntEdit->geometry();
        QVERIFY(intEdit.left() >= 96);
        QVERIFY(intEdit.left() > f.paramAsIntButton->geometry().right());
        // Moving the left edge to 96 makes the check ignore how far the field yields, while it
        // still pins the top, height and right edge: 96 + 89 - 1 = 184, the same right edge as
        // typeEdit (64 + 121 - 1).
        QCOMPARE(intEdit.adjusted(96 - intEdit.left(), 0, 0, 0), QRect(96, 120, 89, 22));
        QVERIFY(f.paramAsIntButton->isChecked());

        // The list ends where it began, so the last Tab also checks the wrap from the Help button
        // back to the first stop.
        const QList<QWidget*> order = {
            f.paramAsIntButton,   f.paramAsWordsButton, f.typeEdit,     f.posXEdit,
            f.posYEdit,           f.paramIntEdit,       f.lowWordEdit,  f.highWordEdit,
            f.paramAsBytesButton, f.byteEdits[0],       f.byteEdits[1], f.byteEdits[2],
            f.byteEdits[3],       f.okButton,           f.cancelButton, f.helpButton,
            f.paramAsIntButton};
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Of one group of radio buttons only the checked one is a tab stop.
        QList<QWidget*> stops = order;
        stops.removeAll(f.paramAsWordsButton);
        stops.removeAll(f.paramAsBytesButton);
        order[0]->setFocus();
        // Starts at 1 because focus was placed on the first stop by hand. Spin edits hand focus to
        // their proxy, so the proxy is what gains focus.
        for (qsizetype i = 1; i < stops.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* expected = stops[i]->focusProxy() ? stops[i]->focusProxy() : stops[i];
            QCOMPARE(QApplication::focusWidget(), expected);
        }
    }

    void views_data()
    {
        QTest::addColumn<std::int32_t>("param");
        QTest::addColumn<QList<int>>("words");
        QTest::addColumn<QList<int>>("bytes");
        // With all 32 bits set, each word is 65535 and each byte is 255.
        QTest::newRow("-1") << -1 << QList<int>{65535, 65535} << QList<int>{255, 255, 255, 255};
        // The low word 0x5678 is 22136 and the high word 0x1234 is 4660. The bytes run from low to
        // high: 0x78, 0x56, 0x34 and 0x12.
        QTest::newRow("bytes 120 86 52 18")
            << 0x12345678 << QList<int>{22136, 4660} << QList<int>{120, 86, 52, 18};
        // Only the top bit is set, so only the high word (32768) and the fourth byte (128) are
        // non-zero.
        QTest::newRow("lowest") << std::numeric_limits<std::int32_t>::min() << QList<int>{0, 32768}
                                << QList<int>{0, 0, 0, 128};
    }

    void views()
    {
        QFETCH(std::int32_t, param);
        QFETCH(QList<int>, words);
        QFETCH(QList<int>, bytes);
        showObject(param);
        QCOMPARE(m_form->typeEdit->value(), 5);
        QCOMPARE(m_form->posXEdit->value(), 100);
        QCOMPARE(m_form->posYEdit->value(), 200);
        QCOMPARE(m_form->paramIntEdit->value(), param);
        QCOMPARE((QList<int>{m_form->lowWordEdit->value(), m_form->highWordEdit->value()}), words);
        QCOMPARE((QList<int>{m_form->byteEdits[0]->value(), m_form->byteEdits[1]->value(),
                             m_form->byteEdits[2]->value(), m_form->byteEdits[3]->value()}),
                 bytes);

        // Each view, chosen alone, gives back the same 32 bits.
        for (QRadioButton* view :
             {m_form->paramAsIntButton, m_form->paramAsWordsButton, m_form->paramAsBytesButton}) {
            // Restores the record before each pass, so each view is checked on its own.
            m_document.ReplaceObject(m_index, {5, param, 100, 200});
            view->setChecked(true);
            // Hiding and showing again rereads the record, and the chosen view must survive that.
            m_form->hide();
            m_form->show();
            QVERIFY(view->isChecked());
            clickOk();
            QCOMPARE(storedParam(), param);
        }
    }

    void store_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("integer");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("bytes");
        QTest::addColumn<std::int32_t>("expected");
        const QStringList w0{"0", "0"};
        const QStringList b0{"0", "0", "0", "0"};
        // The view codes are 1 for int, 2 for words and 4 for bytes. The selector in store treats
        // any code other than 1 or 2 as bytes.
        QTest::newRow("int") << 1 << "-123456" << w0 << b0 << -123456;
        // Text that does not parse as a whole number stores 0.
        QTest::newRow("int not a number") << 1 << "12x" << w0 << b0 << 0;
        QTest::newRow("words 1 2") << 2 << "77" << QStringList{"1", "2"} << b0 << 2 * 65536 + 1;
        // Only the low 16 bits of each word are kept. 65543 = 65536 + 7 leaves 7, and -1 leaves
        // 0xffff in the high word.
        QTest::newRow("words cut")
            << 2 << "0" << QStringList{"65543", "-1"} << b0 << std::int32_t(0xffff0007);
        QTest::newRow("bytes 1 0 0 0") << 4 << "5" << w0 << QStringList{"1", "0", "0", "0"} << 1;
        QTest::newRow("bytes 0 0 0 128") << 4 << "0" << w0 << QStringList{"0", "0", "0", "128"}
                                         << std::numeric_limits<std::int32_t>::min();
        // Each byte keeps its low 8 bits. 256 gives 0 and 300 gives 44, and 44 sits in the second
        // byte, giving 44 * 256 = 11264. The words "9" are ignored because the bytes view is
        // chosen.
        QTest::newRow("bytes 256 300")
            << 4 << "0" << QStringList{"9", "9"} << QStringList{"256", "300", "0", "0"} << 44 * 256;
    }

    void store()
    {
        QFETCH(int, view);
        QFETCH(QString, integer);
        QFETCH(QStringList, words);
        QFETCH(QStringList, bytes);
        QFETCH(std::int32_t, expected);
        // The starting parameter has all four bytes non-zero, so a view whose fields were not
        // stored would show up as a mismatch.
        showObject(0x01020304);
        (view == 1   ? m_form->paramAsIntButton
         : view == 2 ? m_form->paramAsWordsButton
                     : m_form->paramAsBytesButton)
            ->setChecked(true);
        // Whatever the other views hold is typed in, too, and must be dropped.
        m_form->paramIntEdit->lineEdit()->setText(integer);
        m_form->lowWordEdit->lineEdit()->setText(words[0]);
        m_form->highWordEdit->lineEdit()->setText(words[1]);
        for (int i = 0; i < 4; ++i)
            m_form->byteEdits[i]->lineEdit()->setText(bytes[i]);
        // Negative and large values pass through unchanged into the record's type and position.
        m_form->typeEdit->setValue(-8);
        m_form->posXEdit->setValue(-16);
        m_form->posYEdit->setValue(4096);
        clickOk();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(m_document.ObjectAt(m_index), (TLevelObject{-8, expected, -16, 4096}));
        QCOMPARE(m_document.ObjectAt(0), (TLevelObject{1, 11, 0, 0}));
        QCOMPARE(m_document.ObjectAt(2), (TLevelObject{9, 99, 30, 40}));
        // A changed record is a change of the level, and a step of its history.
        QVERIFY(m_document.Modified());
        QCOMPARE(m_history->undoText(), QStringLiteral("Object Properties"));
        m_history->undo();
        QCOMPARE(m_document.ObjectAt(m_index), (TLevelObject{5, 0x01020304, 100, 200}));
        // Undo also brings back the cleared modified flag that showObject set.
        QVERIFY(!m_document.Modified());
        m_history->redo();
        QCOMPARE(m_document.ObjectAt(m_index), (TLevelObject{-8, expected, -16, 4096}));
    }

    void okWithoutChanges_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::newRow("unmodified") << false;
        QTest::newRow("modified") << true;
    }

    void okWithoutChanges()
    {
        QFETCH(bool, modified);
        m_document.setModified(modified);
        // Set before show, so the form reads object 2 and not the default 1.
        m_index = 2;
        m_form->paramAsWordsButton->setChecked(true);
        m_form->show();
        // Return activates the dialog's default button, which is OK here.
        QTest::keyClick(m_form.get(), Qt::Key_Return);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(m_document.ObjectAt(2), (TLevelObject{9, 99, 30, 40}));
        QCOMPARE(m_document.Modified(), modified);
        // Accepting an unchanged record adds no step and leaves the flag as it was, whether it was
        // set or clear.
        QCOMPARE(m_history->count(), 0);
    }

    void cancelAndHelpChangeNothing()
    {
        // Collects any message boxes the form opens, so the test can check that none was shown.
        ScriptedDialogs script;
        int opened = 0;
        setHelpOpener([&opened](const QUrl&) {
            ++opened;
            return true;
        });
        m_form->show();
        m_form->typeEdit->setValue(77);
        m_form->paramIntEdit->setValue(77);
        QTest::mouseClick(m_form->helpButton, Qt::LeftButton);
        // Removes the counting opener before it can outlive the local counter it captures.
        setHelpOpener({});
        QVERIFY(m_form->isVisible());
        QCOMPARE(opened, 0);
        QVERIFY(script.messages.isEmpty());

        QTest::mouseClick(m_form->cancelButton, Qt::LeftButton);
        // Cancel must drop the values 77 typed into the type and parameter fields.
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QCOMPARE(m_document.ObjectAt(1), (TLevelObject{5, 0, 100, 200}));

        // Every value is read anew at the next showing.
        m_index = 0;
        m_form->show();
        QCOMPARE(m_form->typeEdit->value(), 1);
        QCOMPARE(m_form->paramIntEdit->value(), 11);
    }
};

int main(int argc, char* argv[])
{
    // The application object must exist before the test object creates any widgets.
    Application app(argc, argv);
    TestObjectProp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_prop.moc"
