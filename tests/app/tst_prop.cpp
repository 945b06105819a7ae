#include "Application.h"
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
    int m_index = 1;
    std::unique_ptr<TObjectProp> m_form;

    void showObject(std::int32_t param)
    {
        m_document.ReplaceObject(m_index, {5, param, 100, 200});
        m_form->show();
    }
    void clickOk() { QTest::mouseClick(m_form->BitBtn1, Qt::LeftButton); }
    std::int32_t storedParam() const { return m_document.ObjectAt(m_index).Param; }

private slots:
    void init()
    {
        m_document.Reset(16, 16, 4);
        m_document.AppendObject({1, 11, 0, 0});
        m_document.AppendObject({5, 0, 100, 200});
        m_document.AppendObject({9, 99, 30, 40});
        m_document.Modified = false;
        m_index = 1;
        m_form = std::make_unique<TObjectProp>();
        m_form->Bind(m_document, [this] { return m_index; });
    }

    void cleanup() { m_form.reset(); }

    void layout()
    {
        TObjectProp& f = *m_form;
        QCOMPARE(f.windowTitle(), QStringLiteral("Object Properties"));
        QCOMPARE(f.size(), QSize(287, 327));
        const std::pair<QWidget*, QRect> controls[] = {
            {f.TypeEdit, QRect(64, 8, 121, 22)},  {f.PosxEdit, QRect(64, 40, 121, 22)},
            {f.PosyEdit, QRect(64, 72, 121, 22)}, {f.RadioButton1, QRect(16, 120, 81, 17)},
            {f.Edit1, QRect(96, 120, 89, 22)},    {f.RadioButton2, QRect(16, 144, 137, 17)},
            {f.Edit21, QRect(104, 160, 81, 22)},  {f.Edit22, QRect(104, 184, 81, 22)},
            {f.Edit41, QRect(104, 224, 81, 22)},  {f.Edit44, QRect(104, 296, 81, 22)},
            {f.BitBtn1, QRect(208, 232, 75, 25)}, {f.BitBtn2, QRect(208, 264, 75, 25)},
            {f.BitBtn3, QRect(208, 296, 75, 25)}};
        for (const auto& [control, rect] : controls)
            QCOMPARE(control->geometry(), rect);
        QStringList captions;
        for (QLabel* label : f.findChildren<QLabel*>()) {
            captions.append(label->text());
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
        QCOMPARE(captions, (QStringList{"type:", "pos_x:", "pox_y:", "Low ", "Hi", "1-st", "2-nd",
                                        "3-th", "4-th"}));
        for (QRadioButton* button : {f.RadioButton2, f.RadioButton4})
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        QVERIFY(f.RadioButton1->isChecked());

        const QList<QWidget*> order = {
            f.RadioButton1, f.RadioButton2, f.TypeEdit,     f.PosxEdit, f.PosyEdit,    f.Edit1,
            f.Edit21,       f.Edit22,       f.RadioButton4, f.Edit41,   f.Edit42,      f.Edit43,
            f.Edit44,       f.BitBtn1,      f.BitBtn2,      f.BitBtn3,  f.RadioButton1};
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Of one group of radio buttons only the checked one is a tab stop.
        QList<QWidget*> stops = order;
        stops.removeAll(f.RadioButton2);
        stops.removeAll(f.RadioButton4);
        order[0]->setFocus();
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
        QTest::newRow("-1") << -1 << QList<int>{65535, 65535} << QList<int>{255, 255, 255, 255};
        QTest::newRow("bytes 120 86 52 18")
            << 0x12345678 << QList<int>{22136, 4660} << QList<int>{120, 86, 52, 18};
        QTest::newRow("lowest") << std::numeric_limits<std::int32_t>::min() << QList<int>{0, 32768}
                                << QList<int>{0, 0, 0, 128};
    }

    void views()
    {
        QFETCH(std::int32_t, param);
        QFETCH(QList<int>, words);
        QFETCH(QList<int>, bytes);
        showObject(param);
        QCOMPARE(m_form->TypeEdit->value(), 5);
        QCOMPARE(m_form->PosxEdit->value(), 100);
        QCOMPARE(m_form->PosyEdit->value(), 200);
        QCOMPARE(m_form->Edit1->value(), param);
        QCOMPARE((QList<int>{m_form->Edit21->value(), m_form->Edit22->value()}), words);
        QCOMPARE((QList<int>{m_form->Edit41->value(), m_form->Edit42->value(),
                             m_form->Edit43->value(), m_form->Edit44->value()}),
                 bytes);

        // Each view, chosen alone, gives back the same 32 bits.
        for (QRadioButton* view :
             {m_form->RadioButton1, m_form->RadioButton2, m_form->RadioButton4}) {
            m_document.ReplaceObject(m_index, {5, param, 100, 200});
            view->setChecked(true);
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
        QTest::newRow("int") << 1 << "-123456" << w0 << b0 << -123456;
        QTest::newRow("int not a number") << 1 << "12x" << w0 << b0 << 0;
        QTest::newRow("words 1 2") << 2 << "77" << QStringList{"1", "2"} << b0 << 2 * 65536 + 1;
        QTest::newRow("words cut")
            << 2 << "0" << QStringList{"65543", "-1"} << b0 << std::int32_t(0xffff0007);
        QTest::newRow("bytes 1 0 0 0") << 4 << "5" << w0 << QStringList{"1", "0", "0", "0"} << 1;
        QTest::newRow("bytes 0 0 0 128") << 4 << "0" << w0 << QStringList{"0", "0", "0", "128"}
                                         << std::numeric_limits<std::int32_t>::min();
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
        showObject(0x01020304);
        (view == 1   ? m_form->RadioButton1
         : view == 2 ? m_form->RadioButton2
                     : m_form->RadioButton4)
            ->setChecked(true);
        // Whatever the other views hold is typed in, too, and must be dropped.
        m_form->Edit1->lineEdit()->setText(integer);
        m_form->Edit21->lineEdit()->setText(words[0]);
        m_form->Edit22->lineEdit()->setText(words[1]);
        SpinEdit* byteEdits[] = {m_form->Edit41, m_form->Edit42, m_form->Edit43, m_form->Edit44};
        for (int i = 0; i < 4; ++i)
            byteEdits[i]->lineEdit()->setText(bytes[i]);
        m_form->TypeEdit->setValue(-8);
        m_form->PosxEdit->setValue(-16);
        m_form->PosyEdit->setValue(4096);
        clickOk();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(m_document.ObjectAt(m_index), (TLevelObject{-8, expected, -16, 4096}));
        QCOMPARE(m_document.ObjectAt(0), (TLevelObject{1, 11, 0, 0}));
        QCOMPARE(m_document.ObjectAt(2), (TLevelObject{9, 99, 30, 40}));
        QVERIFY(!m_document.Modified);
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
        m_document.Modified = modified;
        m_index = 2;
        m_form->RadioButton2->setChecked(true);
        m_form->show();
        QTest::keyClick(m_form.get(), Qt::Key_Return);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(m_document.ObjectAt(2), (TLevelObject{9, 99, 30, 40}));
        QCOMPARE(m_document.Modified, modified);
    }

    void cancelAndHelpChangeNothing()
    {
        ScriptedDialogs script;
        int opened = 0;
        setHelpOpener([&opened](const QUrl&) {
            ++opened;
            return true;
        });
        m_form->show();
        m_form->TypeEdit->setValue(77);
        m_form->Edit1->setValue(77);
        QTest::mouseClick(m_form->BitBtn3, Qt::LeftButton);
        setHelpOpener({});
        QVERIFY(m_form->isVisible());
        QCOMPARE(opened, 0);
        QVERIFY(script.messages.isEmpty());

        QTest::mouseClick(m_form->BitBtn2, Qt::LeftButton);
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QCOMPARE(m_document.ObjectAt(1), (TLevelObject{5, 0, 100, 200}));

        // Every value is read anew at the next showing.
        m_index = 0;
        m_form->show();
        QCOMPARE(m_form->TypeEdit->value(), 1);
        QCOMPARE(m_form->Edit1->value(), 11);
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    TestObjectProp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_prop.moc"
