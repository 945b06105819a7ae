/*
 * Checks that SpinEdit turns its text into an integer held within its range, rewrites its text
 * when focus leaves it, and steps by arrow keys and its down button. A range of 0 to 0 is used as
 * "no range", where the whole int span is accepted.
 */
#include "SpinEdit.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <climits>

class TestSpinEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a range, the typed text and the value read back. Text that is no decimal
    // integer reads as the minimum. With no range, text one past INT_MAX also reads as 0, the
    // minimum given, rather than clamping.
    void value_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("in range") << 1 << 256 << "16" << 16;
        QTest::newRow("no integer reads as minimum") << 1 << 256 << "abc" << 1;
        QTest::newRow("hex is no decimal") << 1 << 256 << "$10" << 1;
        QTest::newRow("above range") << 1 << 256 << "300" << 256;
        QTest::newRow("below range") << 1 << 256 << "0" << 1;
        QTest::newRow("no range: negative") << 0 << 0 << "-2147483648" << INT_MIN;
        QTest::newRow("no range: large") << 0 << 0 << "2147483647" << INT_MAX;
        QTest::newRow("no range: too large") << 0 << 0 << "2147483648" << 0;
        QTest::newRow("no range: empty") << 0 << 0 << "" << 0;
    }
    void value()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, text);
        QFETCH(int, value);
        SpinEdit edit;
        edit.setRange(minimum, maximum);
        edit.setText(text);
        QCOMPARE(edit.value(), value);
    }

    // After typing text that is no integer, moving focus to the other line edit must rewrite the
    // text as the minimum, 1. A later setValue past the maximum must show 256.
    void leavingShowsValueInRange()
    {
        QWidget form;
        auto* edit = new SpinEdit(&form);
        auto* other = new QLineEdit(&form);
        // Placed below the spin edit so the two widgets don't overlap.
        other->move(0, 40);
        edit->setRange(1, 256);
        form.show();
        // Focus only moves once the window is exposed and active. The wait makes sure the inner
        // line edit really holds focus, so moving focus to the other widget is a genuine focus
        // loss.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        edit->setFocus();
        QTRY_VERIFY(edit->lineEdit()->hasFocus());
        edit->setText(QStringLiteral("abc"));
        other->setFocus();
        QCOMPARE(edit->text(), QStringLiteral("1"));
        edit->setValue(999);
        QCOMPARE(edit->text(), QStringLiteral("256"));
    }

    // Stepping must stop at INT_MAX rather than wrap: two Up presses from INT_MAX - 1 give
    // INT_MAX, and one Down press goes back.
    void stepsByKeysAndButtons()
    {
        SpinEdit edit;
        edit.setRange(0, 0);
        edit.setValue(INT_MAX - 1);
        QTest::keyClick(edit.lineEdit(), Qt::Key_Up);
        QTest::keyClick(edit.lineEdit(), Qt::Key_Up);
        QCOMPARE(edit.value(), INT_MAX);
        QTest::keyClick(edit.lineEdit(), Qt::Key_Down);
        QCOMPARE(edit.value(), INT_MAX - 1);

        edit.setRange(1, 3);
        QToolButton* down = nullptr;
        // The down button is picked out by its arrow type among the child tool buttons.
        for (QToolButton* b : edit.findChildren<QToolButton*>()) {
            if (b->arrowType() == Qt::DownArrow)
                down = b;
        }
        // Mouse clicks need the widget shown and exposed, at a size that leaves the buttons room.
        // Two clicks on the down button must end at the new minimum, 1.
        edit.resize(60, 22);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QVERIFY(down);
        QTest::mouseClick(down, Qt::LeftButton);
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(edit.value(), 1);
    }
};

QTEST_MAIN(TestSpinEdit)
#include "tst_spinedit.moc"
