/*
 * Drives the object-description dialog, TEditObjectForm, with Qt Test against a TLevelDocument
 * whose catalogue holds the same three entries at the start of every test. Each test shows the
 * dialog, picks or types a name, sets the fields and confirms, then reads the catalogue back in
 * index order through the helpers in the anonymous namespace. The expectations show that an OK
 * whose name matches a stored entry exactly removes that entry and appends the new one at the end;
 * any other name is appended. Input goes either straight to a widget or through the dialog's
 * window, where a click moves the focus before keys arrive.
 */
#include "Application.h"
#include "Edit.h"
#include "Help.h"
#include "LevelDocument.h"
#include "ObjectCatalogue.h"
#include "ScriptedDialogs.h"
#include "SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

namespace {

// Builds a catalogue entry; width and height are narrowed to quint8, so only 0 to 255 survive
// unchanged, and the empty bitmap default leaves the picture field blank.
TObjectInfo entry(const char* name, int type, int param, int width, int height,
                  const char* bitmap = "")
{
    TObjectInfo info;
    info.Type = type;
    info.DefaultParam = param;
    info.Width = quint8(width);
    info.Height = quint8(height);
    // Both texts are written into fixed-size character fields, bounded by each field's sizeof.
    SetFieldText(info.Name, sizeof info.Name, name);
    SetFieldText(info.BitmapFile, sizeof info.BitmapFile, bitmap);
    return info;
}

QByteArray nameOf(const TObjectInfo& info)
{
    return FieldText(info.Name, sizeof info.Name);
}

// Lists the names in catalogue index order, so comparisons also check where a replaced entry moved
// to.
QList<QByteArray> names(const TObjectCatalogue& catalogue)
{
    QList<QByteArray> result;
    for (int i = 0; i < catalogue.Count(); ++i)
        result.append(nameOf(catalogue.ObjectAt(i)));
    return result;
}

} // namespace

class TestEditObjectForm : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    TLevelDocument m_document;
    // Refers into m_document, which must stay declared above it so the reference binds to an
    // already constructed object.
    const TObjectCatalogue& m_catalogue = m_document.catalogue();
    // Handed to the dialog by Bind; the picture-size test expects it to hold the picture the
    // dialog read.
    QImage m_scratch;
    // Held by pointer so init and cleanup can build a fresh dialog for every test.
    std::unique_ptr<TEditObjectForm> m_form;
    QString m_picture; // 300 x 20 pixels

    // A user's pick from the name list: raises the change event, unlike the program's own.
    void pick(int index) { m_form->nameEdit->setCurrentIndex(index); }
    // Replaces the edit's text key by key, letters beyond ASCII included.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        // Select-all and Backspace empty the field before the new text arrives.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Each letter is sent as event text with no key code, so letters that have no Qt key of
        // their own still reach the edit.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void typeName(const QString& name) { typeInto(m_form->nameEdit->lineEdit(), name); }
    void clickOk() { QTest::mouseClick(m_form->okButton, Qt::LeftButton); }

    // Input through the dialog's window, as the window system delivers it: keys go to the focus
    // widget, and a click moves the focus first.
    QWindow* window() const { return m_form->windowHandle(); }
    void clickOn(QWidget* widget)
    {
        // The widget's centre is mapped into dialog coordinates because the click goes to the
        // top-level window, which routes it to whatever widget lies under that point.
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                          widget->mapTo(m_form.get(), widget->rect().center()));
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window(), key, modifiers);
    }
    // Clicks into a field and types its new text over the old.
    void retype(QWidget* field, const QString& text)
    {
        clickOn(field);
        // Ctrl+A selects all of the focused field, so the Backspace after it clears a line edit or
        // a spin box's editor alike.
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Written once for the whole run; its 300-pixel width is more than a byte holds, so
        // storing its size exercises the byte rule.
        m_picture = m_dir.filePath(QStringLiteral("wide.bmp"));
        QImage picture(300, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_picture, "BMP"));
    }

    void init()
    {
        // Restores Door, Lamp and Key at indexes 0 to 2 before every test; clearing the modified
        // flag afterwards lets a test tell whether the dialog stored anything.
        m_document.clearCatalogue();
        m_document.addOrReplaceObjectInfo(entry("Door", 7, -3, 32, 48), "Door");
        m_document.addOrReplaceObjectInfo(entry("Lamp", 12, 99, 20, 30, "lamp.bmp"), "Lamp");
        m_document.addOrReplaceObjectInfo(entry("Key", 3, 0, 8, 8), "Key");
        m_document.setCatalogueModified(false);
        m_form = std::make_unique<TEditObjectForm>();
        // Binding before the first show lets that showing fill the name list from the catalogue.
        m_form->Bind(m_document, m_scratch);
    }

    void cleanup() { m_form.reset(); }

    void layout()
    {
        TEditObjectForm& f = *m_form;
        QCOMPARE(f.windowTitle(), QStringLiteral("Add/Edit Object Info"));
        QCOMPARE(f.size(), QSize(231, 269));
        // Every control's geometry is fixed in dialog pixels.
        const std::pair<QWidget*, QRect> controls[] = {
            {f.nameLabel, QRect(8, 8, 35, 17)},     {f.nameEdit, QRect(8, 24, 209, 21)},
            {f.bitmapEdit, QRect(8, 64, 209, 21)},  {f.bitmapSizeCheckBox, QRect(8, 96, 209, 17)},
            {f.typeEdit, QRect(48, 136, 65, 22)},   {f.widthEdit, QRect(48, 168, 65, 22)},
            {f.heightEdit, QRect(48, 200, 65, 22)}, {f.paramEdit, QRect(48, 232, 65, 22)},
            {f.okButton, QRect(136, 152, 75, 25)},  {f.cancelButton, QRect(136, 192, 75, 25)},
            {f.helpButton, QRect(136, 232, 75, 25)}};
        for (const auto& [control, rect] : controls)
            QCOMPARE(control->geometry(), rect);
        QCOMPARE(f.bitmapSizeCheckBox->text(), QStringLiteral("Use Width and Height from bmp"));
        // As the default button, OK also takes Enter pressed inside a field.
        QVERIFY(f.okButton->isDefault());

        // Every label sits left of its field and shows its whole text.
        for (QLabel* label : f.findChildren<QLabel*>())
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));

        // With a picture named the check box takes part in the order, too.
        f.bitmapEdit->setText(QStringLiteral("a.bmp"));
        // The expected Tab chain from OK back round to OK, with the check box between the height
        // and param fields.
        const QList<QWidget*> order = {
            f.okButton,   f.cancelButton,       f.helpButton, f.bitmapEdit, f.typeEdit, f.widthEdit,
            f.heightEdit, f.bitmapSizeCheckBox, f.paramEdit,  f.nameEdit,   f.okButton};
        f.show();
        // Tab only moves the keyboard focus once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        order[0]->setFocus();
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Combo and spin boxes can hand their focus to an inner editor, so the proxy is what
            // Tab actually reaches.
            QWidget* expected = order[i]->focusProxy() ? order[i]->focusProxy() : order[i];
            QCOMPARE(QApplication::focusWidget(), expected);
        }
    }

    void firstShowing()
    {
        m_form->show();
        // Before any pick the remembered index is -1, the list holds the three names in catalogue
        // order, and every field is empty or zero.
        QCOMPARE(m_form->LastItemIndex, -1);
        QCOMPARE(m_form->nameEdit->count(), 3);
        QCOMPARE(m_form->nameEdit->itemText(1), QStringLiteral("Lamp"));
        QCOMPARE(m_form->nameEdit->currentIndex(), -1);
        QCOMPARE(m_form->nameEdit->currentText(), QString());
        QCOMPARE(m_form->bitmapEdit->text(), QString());
        for (SpinEdit* edit :
             {m_form->typeEdit, m_form->widthEdit, m_form->heightEdit, m_form->paramEdit})
            QCOMPARE(edit->value(), 0);
        // Ticked but disabled: with no picture text the box cannot be used, yet ticked is its
        // starting state.
        QVERIFY(m_form->bitmapSizeCheckBox->isChecked());
        QVERIFY(!m_form->bitmapSizeCheckBox->isEnabled());
    }

    void chooseWithoutPicture()
    {
        m_form->show();
        pick(1);
        QCOMPARE(m_form->bitmapEdit->text(), QStringLiteral("lamp.bmp"));
        // Picking Lamp loads its picture name, which enables the box, and the box shows ticked.
        QVERIFY(m_form->bitmapSizeCheckBox->isChecked() && m_form->bitmapSizeCheckBox->isEnabled());

        // The keyboard moves the selection as a pick with the mouse does.
        QTest::keyClick(m_form->nameEdit, Qt::Key_Down);
        QCOMPARE(m_form->LastItemIndex, 2);
        QCOMPARE(m_form->nameEdit->currentText(), QStringLiteral("Key"));
        // Key has no picture, so the box is unticked and disabled again.
        QCOMPARE(m_form->bitmapEdit->text(), QString());
        QVERIFY(!m_form->bitmapSizeCheckBox->isChecked());
        QVERIFY(!m_form->bitmapSizeCheckBox->isEnabled());
        QCOMPARE(m_form->typeEdit->value(), 3);
        QCOMPARE(m_form->widthEdit->value(), 8);

        m_form->widthEdit->setValue(40);
        m_form->heightEdit->setValue(50);
        // Key is replaced under its own name; being last already, its removal and re-append leave
        // the order unchanged and it stays at index 2.
        clickOk();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QVERIFY(!m_form->isVisible());
        QCOMPARE(names(m_catalogue), (QList<QByteArray>{"Door", "Lamp", "Key"}));
        const TObjectInfo& stored = m_catalogue.ObjectAt(2);
        QCOMPARE(stored.Type, 3);
        QCOMPARE(int(stored.Width), 40);
        QCOMPARE(int(stored.Height), 50);
        QVERIFY(m_catalogue.Modified());
    }

    void chooseWithPicture()
    {
        m_form->show();
        pick(1);
        QCOMPARE(m_form->typeEdit->value(), 12);
        QCOMPARE(m_form->paramEdit->value(), 99);
        QCOMPARE(m_form->widthEdit->value(), 20);
        QCOMPARE(m_form->heightEdit->value(), 30);

        // Unticked, the size comes from the fields and the (missing) picture is never opened.
        ScriptedDialogs script;
        m_form->bitmapSizeCheckBox->setChecked(false);
        clickOk();
        // No message box means lamp.bmp, which does not exist, was never opened.
        QVERIFY(script.messages.isEmpty());
        // Replacing Lamp moved it from index 1 to the end.
        QCOMPARE(names(m_catalogue), (QList<QByteArray>{"Door", "Key", "Lamp"}));
        QCOMPARE(int(m_catalogue.ObjectAt(2).Width), 20);
        QCOMPARE(FieldText(m_catalogue.ObjectAt(2).BitmapFile, 34), QByteArray("lamp.bmp"));

        // Ticked, the picture decides: 300 pixels are stored as 44.
        m_form->show();
        m_form->bitmapEdit->setText(m_picture);
        m_form->bitmapSizeCheckBox->setChecked(true);
        // A new name makes this an addition, appended at index 3.
        typeName(QStringLiteral("Wide"));
        clickOk();
        QVERIFY(script.messages.isEmpty());
        const TObjectInfo& wide = m_catalogue.ObjectAt(3);
        QCOMPARE(nameOf(wide), QByteArray("Wide"));
        // 300 is 256 + 44, so only the low byte is kept; the height of 20 fits unchanged.
        QCOMPARE(int(wide.Width), 44);
        QCOMPARE(int(wide.Height), 20);
        // The scratch image holds the picture that was read for its size.
        QCOMPARE(m_scratch.size(), QSize(300, 20));
    }

    void checkBoxFollowsPictureText()
    {
        m_form->show();
        m_form->bitmapSizeCheckBox->setChecked(false);
        QTest::keyClicks(m_form->bitmapEdit, QStringLiteral("a.bmp"));
        QVERIFY(m_form->bitmapSizeCheckBox->isEnabled());
        m_form->bitmapEdit->clear();
        // Clearing the picture text disables the box and leaves it unticked.
        QVERIFY(!m_form->bitmapSizeCheckBox->isEnabled());
        QVERIFY(!m_form->bitmapSizeCheckBox->isChecked());
    }

    void byteRule_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        // Each row pairs the width and height entered with the byte stored: the low byte is kept,
        // and a low byte of 0 is stored as 16. For example 512 is 2 × 256 + 0 and becomes 16,
        // while -1 wraps to 255.
        QTest::newRow("0") << 0 << 16;
        QTest::newRow("255") << 255 << 255;
        QTest::newRow("256") << 256 << 16;
        QTest::newRow("300") << 300 << 44;
        QTest::newRow("512") << 512 << 16;
        QTest::newRow("-1") << -1 << 255;
    }

    void byteRule()
    {
        QFETCH(int, value);
        QFETCH(int, stored);
        m_form->show();
        typeName(QStringLiteral("Box"));
        m_form->widthEdit->setValue(value);
        m_form->heightEdit->setValue(value);
        // The smallest int is spelled this way because 2147483648 on its own is not an int; the
        // type field keeps the full 32-bit value.
        m_form->typeEdit->setValue(-2147483647 - 1);
        m_form->paramEdit->setValue(-5);
        clickOk();
        // Box is a new name, so it is appended after the three starting entries at index 3.
        const TObjectInfo& info = m_catalogue.ObjectAt(3);
        QCOMPARE(int(info.Width), stored);
        QCOMPARE(int(info.Height), stored);
        QCOMPARE(info.Type, std::numeric_limits<std::int32_t>::min());
        QCOMPARE(info.DefaultParam, -5);
    }

    void longNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("countAfterSecondOk");
        const QString n31(31, u'n');
        // The last column counts entries after two OKs with the same typed text: a name that fits
        // is stored as typed and the second OK replaces it (4), while a longer one is stored cut
        // to 31 bytes, no longer matches the typed text, and is added twice (5).
        QTest::newRow("31") << n31 << n31.toUtf8() << 4;
        QTest::newRow("32") << n31 + u'x' << n31.toUtf8() << 5;
        QTest::newRow("40") << n31 + QString(9, u'y') << n31.toUtf8() << 5;
        // Two bytes per letter: the cut falls before a letter, never inside one.
        const QString wide(20, QChar(0x0436));
        // Twenty two-byte letters make 40 bytes; fifteen fill 30, and a sixteenth would need bytes
        // 31 and 32, one past the 31 kept.
        QTest::newRow("multibyte") << wide << QString(15, QChar(0x0436)).toUtf8() << 5;
    }

    void longNames()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        QFETCH(int, countAfterSecondOk);
        for (int round = 0; round < 2; ++round) {
            m_form->show();
            typeName(typed);
            // The edit still shows the whole typed text; only the stored copy is cut.
            QCOMPARE(m_form->nameEdit->currentText(), typed);
            clickOk();
        }
        QCOMPARE(m_catalogue.Count(), countAfterSecondOk);
        QCOMPARE(nameOf(m_catalogue.ObjectAt(m_catalogue.Count() - 1)), stored);
        const TObjectInfo& last = m_catalogue.ObjectAt(m_catalogue.Count() - 1);
        // Every byte after the stored text up to the field's end must be zero.
        QVERIFY(std::all_of(last.Name + stored.size(), last.Name + sizeof last.Name,
                            [](char c) { return c == 0; }));
    }

    void longPictureNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        const QString p31(31, u'p');
        QTest::newRow("31") << p31 << p31.toUtf8();
        // Forty letters keep their first 31 bytes, as names do.
        QTest::newRow("40") << p31 + QString(9, u'q') << p31.toUtf8();
        // The two bytes of the letter would be bytes 31 and 32: it goes whole.
        QTest::newRow("multibyte")
            << QString(30, u'p') + QString(5, QChar(0x0436)) << QString(30, u'p').toUtf8();
    }

    void longPictureNames()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        m_form->show();
        typeName(QStringLiteral("Long"));
        typeInto(m_form->bitmapEdit, typed);
        // Unticked, so the picture, which does not exist, is never read and its text is stored as
        // it stands.
        m_form->bitmapSizeCheckBox->setChecked(false);
        clickOk();
        const TObjectInfo& last = m_catalogue.ObjectAt(m_catalogue.Count() - 1);
        QCOMPARE(nameOf(last), QByteArray("Long"));
        // The whole field is compared, padding included, so a stray byte after the cut would fail.
        QCOMPARE(QByteArray(last.BitmapFile, sizeof last.BitmapFile),
                 stored.leftJustified(sizeof last.BitmapFile, '\0'));
    }

    void replaceByExactName()
    {
        ScriptedDialogs script;
        m_form->show();
        typeName(QStringLiteral("Lamp"));
        QCOMPARE(m_form->LastItemIndex, -1); // typing never selects, even a matching name
        // Enter in the name field is the default button's.
        QTest::keyClick(m_form->nameEdit->lineEdit(), Qt::Key_Return);
        QVERIFY(!m_form->isVisible());
        QVERIFY(script.messages.isEmpty());
        // The exact match replaced Lamp, moving it from index 1 to the end.
        QCOMPARE(names(m_catalogue), (QList<QByteArray>{"Door", "Key", "Lamp"}));

        m_form->show();
        typeName(QStringLiteral("door"));
        clickOk();
        // Matching is case-sensitive: "door" is added beside "Door".
        QCOMPARE(names(m_catalogue), (QList<QByteArray>{"Door", "Key", "Lamp", "door"}));

        // Renaming a chosen description adds a new one and keeps the old.
        m_form->show();
        // After the first replace index 1 holds Key, whose type 3 the new entry carries over.
        pick(1);
        typeName(QStringLiteral("Key2"));
        clickOk();
        QCOMPARE(names(m_catalogue), (QList<QByteArray>{"Door", "Key", "Lamp", "door", "Key2"}));
        QCOMPARE(m_catalogue.ObjectAt(4).Type, 3);

        // An empty name is handled like any other: the first round appends it (count 6), the
        // second matches it exactly and replaces it, again at the end.
        for (int round = 0; round < 2; ++round) {
            m_form->show();
            pick(0);
            typeName(QString());
            clickOk();
        }
        QCOMPARE(m_catalogue.Count(), 6);
        QCOMPARE(nameOf(m_catalogue.ObjectAt(5)), QByteArray());
    }

    // A typed name never selects the list item of that name, however the user goes on: the
    // entry of that name is replaced by what the fields hold.
    void typedNameKeepsTypedValues_data()
    {
        // Rows vary whether the name is typed first or last, whether Tab leaves the name field,
        // and whether OK is clicked or Enter pressed.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bitmap");
        QTest::addColumn<bool>("nameFirst");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QList<QByteArray>>("catalogueNames");
        const QList<QByteArray> replaced = {"Door", "Key", "Lamp"};
        QTest::newRow("name last, OK clicked") << "Lamp"
                                               << "" << false << "click" << replaced;
        QTest::newRow("name last, Enter") << "Lamp"
                                          << "" << false << "enter" << replaced;
        QTest::newRow("name last, Tab, OK clicked")
            << "Lamp"
            << "other.bmp" << false << "tab click" << replaced;
        QTest::newRow("name last, Tab, Enter") << "Lamp"
                                               << "other.bmp" << false << "tab enter" << replaced;
        QTest::newRow("name first, OK clicked") << "Lamp"
                                                << "other.bmp" << true << "click" << replaced;
        QTest::newRow("name first, Enter") << "Lamp"
                                           << "" << true << "enter" << replaced;
        // Nothing completes a typed beginning to a listed name.
        QTest::newRow("beginning of a name") << "La"
                                             << "other.bmp" << false << "tab click"
                                             << QList<QByteArray>{"Door", "Lamp", "Key", "La"};
    }
    void typedNameKeepsTypedValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, bitmap);
        QFETCH(bool, nameFirst);
        QFETCH(QString, confirm);
        QFETCH(QList<QByteArray>, catalogueNames);
        ScriptedDialogs script; // an error box would stand for a picture that was never named
        TEditObjectForm& f = *m_form;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));

        if (nameFirst)
            retype(f.nameEdit->lineEdit(), name);
        retype(f.bitmapEdit, bitmap);
        // With picture text the box is enabled and ticked, so one click unticks it; with none it
        // stays disabled and ticked.
        if (!bitmap.isEmpty())
            clickOn(f.bitmapSizeCheckBox); // the size comes from the fields
        QCOMPARE(f.bitmapSizeCheckBox->isChecked(), bitmap.isEmpty());
        retype(f.typeEdit->lineEdit(), QStringLiteral("99"));
        retype(f.widthEdit->lineEdit(), QStringLiteral("8"));
        retype(f.heightEdit->lineEdit(), QStringLiteral("7"));
        retype(f.paramEdit->lineEdit(), QStringLiteral("5"));
        if (!nameFirst)
            retype(f.nameEdit->lineEdit(), name);
        // Typing the name last leaves the focus in the name field; typing it first moves the focus
        // on to the later fields.
        QCOMPARE(QApplication::focusWidget() == f.nameEdit, !nameFirst);

        if (confirm.startsWith(QLatin1String("tab"))) {
            press(Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != f.nameEdit);
        }
        if (confirm.endsWith(QLatin1String("click")))
            clickOn(f.okButton);
        else
            press(Qt::Key_Return);

        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QVERIFY(script.messages.isEmpty());
        QCOMPARE(names(m_catalogue), catalogueNames);
        const TObjectInfo& stored = m_catalogue.ObjectAt(m_catalogue.Count() - 1);
        QCOMPARE(stored.Type, 99);
        QCOMPARE(stored.DefaultParam, 5);
        QCOMPARE(int(stored.Width), 8);
        QCOMPARE(int(stored.Height), 7);
        // Name and picture are compared as whole fields against the typed text padded with zeros,
        // so the typed values, not Lamp's stored ones, were saved.
        QCOMPARE(QByteArray(stored.Name, sizeof stored.Name),
                 name.toLatin1().leftJustified(sizeof stored.Name, '\0'));
        QCOMPARE(QByteArray(stored.BitmapFile, sizeof stored.BitmapFile),
                 bitmap.toLatin1().leftJustified(sizeof stored.BitmapFile, '\0'));
        // The fields still show what was typed, and the next showing selects nothing.
        QCOMPARE(f.typeEdit->value(), 99);
        QCOMPARE(f.bitmapEdit->text(), bitmap);
        QCOMPARE(f.LastItemIndex, -1);
        f.show();
        // A typed name leaves no remembered index, so the next showing starts with nothing
        // selected.
        QCOMPARE(f.nameEdit->currentIndex(), -1);
        QCOMPARE(f.nameEdit->currentText(), QString());
    }

    void chosenEntryKeepsItsBytes()
    {
        // Windows-1251 "Враг" and "враг.bmp": not valid UTF-8, so the texts the dialog shows do
        // not encode back to these bytes.
        const QByteArray name("\xC2\xF0\xE0\xE3"), picture("\xE2\xF0\xE0\xE3.bmp");
        // Added fourth, at index 3, under the same raw bytes as its name.
        m_document.addOrReplaceObjectInfo(entry(name, 9, 1, 10, 12, picture), name);
        m_form->show();
        pick(3);
        m_form->bitmapSizeCheckBox->setChecked(false);
        // Confirming the picked entry unchanged stores its name and picture byte for byte,
        // although the texts the dialog shows differ from them.
        clickOk();
        QCOMPARE(names(m_catalogue), (QList<QByteArray>{"Door", "Lamp", "Key", name}));
        QCOMPARE(FieldText(m_catalogue.ObjectAt(3).BitmapFile, 34), picture);

        // Shown again, the dialog selects it once more; a picture typed anew is encoded.
        m_form->show();
        // Still at index 3: being last, its replacement left the order alone.
        QCOMPARE(m_form->nameEdit->currentIndex(), 3);
        m_form->bitmapEdit->setText(QStringLiteral("новый.bmp"));
        m_form->bitmapSizeCheckBox->setChecked(false);
        clickOk();
        QCOMPARE(names(m_catalogue), (QList<QByteArray>{"Door", "Lamp", "Key", name}));
        // The typed picture is stored as UTF-8, while the name, still the picked one, keeps its
        // original bytes.
        QCOMPARE(FieldText(m_catalogue.ObjectAt(3).BitmapFile, 34),
                 QStringLiteral("новый.bmp").toUtf8());
    }

    void reselectAfterReplace()
    {
        m_form->show();
        pick(0);
        m_form->typeEdit->setValue(70);
        clickOk();
        // Door moved from index 0 to the end, while the remembered index stays 0.
        QCOMPARE(names(m_catalogue), (QList<QByteArray>{"Lamp", "Key", "Door"}));

        m_form->show();
        QCOMPARE(m_form->LastItemIndex, 0);
        QCOMPARE(m_form->nameEdit->currentIndex(), 0);
        QCOMPARE(m_form->nameEdit->currentText(), QStringLiteral("Lamp"));
        // Selected by the program: the fields still hold what was stored last.
        QCOMPARE(m_form->typeEdit->value(), 70);
        QCOMPARE(m_form->bitmapEdit->text(), QString());
        // Rejecting closes this showing without storing anything.
        m_form->reject();

        // A remembered position beyond the list selects nothing.
        m_document.clearCatalogue();
        // The remembered index 0 now lies beyond an empty list.
        m_form->show();
        QCOMPARE(m_form->nameEdit->currentIndex(), -1);
        QCOMPARE(m_form->nameEdit->currentText(), QString());
    }

    void cancelStoresNothing()
    {
        m_form->show();
        pick(1);
        typeName(QStringLiteral("Fresh"));
        // Cancel discards both the pick and the typed name.
        QTest::mouseClick(m_form->cancelButton, Qt::LeftButton);
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QCOMPARE(names(m_catalogue), (QList<QByteArray>{"Door", "Lamp", "Key"}));
        QVERIFY(!m_catalogue.Modified());

        m_form->show();
        // Escape rejects the dialog as Cancel does.
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_catalogue.Count(), 3);
        QVERIFY(!m_catalogue.Modified());
        // What the pick loaded stays for the next showing.
        QCOMPARE(m_form->typeEdit->value(), 12);
        QCOMPARE(m_form->bitmapEdit->text(), QStringLiteral("lamp.bmp"));
    }

    void unreadablePicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        const QString missing = QDir(m_dir.path()).filePath(QStringLiteral("none.bmp"));
        QTest::newRow("missing") << missing << QStringLiteral("Cannot open file %1.").arg(missing);
        // The source tree's text file exists but is no BMP, so opening succeeds and decoding
        // fails.
        QTest::newRow("not a picture") << QStringLiteral(ORDELIN_SOURCE_DIR "/CMakeLists.txt")
                                       << QStringLiteral("Bitmap image is not valid.");
    }

    void unreadablePicture()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        ScriptedDialogs script;
        // The error box is answered with OK so the test runs on.
        script.answer(MsgResult::Ok);
        m_form->show();
        typeName(QStringLiteral("Lamp"));
        m_form->bitmapEdit->setText(file);
        // Picture text enables the box, still ticked from its start, so the dialog must read the
        // file.
        QVERIFY(m_form->bitmapSizeCheckBox->isChecked());
        clickOk();
        QCOMPARE(script.messages.size(), 1);
        QCOMPARE(script.messages[0].text, message);
        QCOMPARE(script.messages[0].icon, MsgIcon::Error);
        // The dialog still closes as accepted; the failed read only keeps it from storing.
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QVERIFY(!m_form->isVisible());
        // The entry of that name is kept: nothing is removed when the picture cannot be read.
        QCOMPARE(names(m_catalogue), (QList<QByteArray>{"Door", "Lamp", "Key"}));
        QCOMPARE(FieldText(m_catalogue.ObjectAt(1).BitmapFile, 34), QByteArray("lamp.bmp"));
        QVERIFY(!m_catalogue.Modified());
    }

    void helpButton()
    {
        // An empty page beside the executable gives the help call a file to point at; it is
        // removed again after the click.
        const QString page =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ordelin.html"));
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QList<QUrl> opened;
        // The opener records each URL instead of launching a viewer, and returns true as success.
        setHelpOpener([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        m_form->show();
        QTest::mouseClick(m_form->helpButton, Qt::LeftButton);
        // Reset before the checks, so a failing compare cannot leave the recording opener in
        // place.
        setHelpOpener({});
        QFile::remove(page);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].fileName(), QStringLiteral("ordelin.html"));
        // The fragment picks this dialog's help topic, and the dialog stays open.
        QCOMPARE(opened[0].fragment(), QStringLiteral("context-140"));
        QVERIFY(m_form->isVisible());
    }
};

int main(int argc, char* argv[])
{
    // The application object must exist before the tests build any widget.
    Application app(argc, argv);
    TestEditObjectForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_edit.moc"
