/*
 * Tests the Options dialog (TOptions) bound to a tile set and a level document. The tests cover
 * its layout, how stored values are shown and clamped, and how OK writes back tile metrics, header
 * limits, the bitmap name and the catalogue name. They also check what failures, the catalogue
 * save question and the three ways of cancelling leave behind. Before each test, init rewrites
 * bitmaps and catalogues in a temporary folder that is also the current folder, resets the
 * document with one.lbj loaded, and binds and shows a fresh form. ScriptedDialogs objects answer
 * the message boxes and file dialogs the form raises. state() takes a snapshot of everything the
 * dialog can write, so a single comparison shows whether OK, Cancel or a failure changed anything.
 */
#include "Application.h"
#include "EditHistory.h"
#include "Error.h"
#include "Help.h"
#include "LevelDocument.h"
#include "ObjectCatalogue.h"
#include "OptionsForm.h"
#include "ScriptedDialogs.h"
#include "SpinEdit.h"
#include "TileSet.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {

// Expected message text, compared whole and including its leading space, for a bitmap name over
// the byte limit; longNames checks the one message box against it.
const QString BitmapTooLong = QStringLiteral(
    " Длинна имени файла картинки превышает 127 символов, что недопустимо. Попробуйте указать "
    "относительный путь к файлу или изменить его положение в файловой системе.");
// The same expected text for an object file name over the limit.
const QString ObjectsTooLong = QStringLiteral(
    " Длинна имени файла объектов превышает 127 символов, что недопустимо. Попробуйте указать "
    "относительный путь к файлу или изменить его положение в файловой системе.");

// Builds a catalogue entry that is 16 by 16 with the given type and name; only Type, the size and
// Name are set here.
TObjectInfo entry(const char* name, int type)
{
    TObjectInfo info;
    info.Type = type;
    info.Width = 16;
    info.Height = 16;
    // The field's size is passed so that SetFieldText writes within the fixed Name array.
    SetFieldText(info.Name, sizeof info.Name, name);
    return info;
}

// Lists entry names in catalogue order, so tests compare both content and order, for example
// {"Lamp", "Key"} for two.lbj.
QList<QByteArray> names(const TObjectCatalogue& catalogue)
{
    QList<QByteArray> result;
    for (int i = 0; i < catalogue.Count(); ++i)
        result.append(FieldText(catalogue.ObjectAt(i).Name, sizeof catalogue.ObjectAt(i).Name));
    return result;
}

// Reads the file into a fresh catalogue, so tests see what was saved on disk rather than what the
// document holds in memory.
QList<QByteArray> namesInFile(const QString& fileName)
{
    TObjectCatalogue catalogue;
    catalogue.Load(fileName);
    return names(catalogue);
}

// Each entry gets type 1 and is keyed by its own name; Save writes the result to fileName.
void writeCatalogue(const QString& fileName, const QList<QByteArray>& entryNames)
{
    TObjectCatalogue catalogue;
    for (const QByteArray& name : entryNames)
        catalogue.AddOrReplace(entry(name.constData(), 1), name);
    catalogue.Save(fileName);
}

// A 32 by 16 picture in one colour; its pixel (0, 0) is that colour, which is how bitmapPixel
// tells which file was last loaded.
bool writeBitmap(const QString& fileName, QColor colour)
{
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(fileName, "BMP");
}

// The header as raw bytes, so a comparison covers every field of the struct and not only the ones
// a test names.
QByteArray bytesOf(const TLevelHeader& header)
{
    return QByteArray(reinterpret_cast<const char*>(&header), sizeof header);
}

// Everything the dialog may write to.
struct SharedState
{
    // Tile metrics in the order state() fills them: height, width, then tiles per row.
    std::int32_t tileHeight, tileWidth, tilesPerRow;
    // The loaded image itself, so a reload of a different file shows even when the names stay the
    // same.
    QImage bitmap;
    QString bitmapName, objectName;
    // Catalogue entry names in order, as names() returns them.
    QList<QByteArray> entries;
    bool catalogueModified, levelModified;
    // Header bytes from bytesOf, so a change to any header field breaks equality.
    QByteArray header;

    // The defaulted comparison covers every member, so one QVERIFY(state() == before) proves the
    // dialog wrote nothing it can reach.
    bool operator==(const SharedState&) const = default;
};

} // namespace

// Owns the tile set and level document the form is bound to; the form is remade for every test
// while the document persists and is reset in init.
class TestOptions : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_previousFolder;
    TTileSet m_tiles;
    TLevelDocument m_document;
    // Refers to the document's catalogue; it is declared after m_document so that member is built
    // first.
    const TObjectCatalogue& m_catalogue = m_document.catalogue();
    // Created in init and destroyed in cleanup, so each test sees a newly bound form.
    std::unique_ptr<TOptions> m_form;

    // Field order follows SharedState's declaration; tileMetrics is read three times, once per
    // metric.
    SharedState state() const
    {
        return {m_document.tileMetrics().TileHeight,
                m_document.tileMetrics().TileWidth,
                m_document.tileMetrics().TilesPerRow,
                m_tiles.TileBitmap,
                m_document.TileBitmapFileName(),
                m_document.ObjectFileName(),
                names(m_catalogue),
                m_catalogue.Modified(),
                m_document.Modified(),
                bytesOf(m_document.Header())};
    }
    // Red for red.bmp, green for Red.bmp, blue for blue.bmp, and yellow once bitmapName redraws
    // red.bmp.
    QRgb bitmapPixel() const { return m_tiles.TileBitmap.pixel(0, 0); }
    // A real click goes through the button, so a TError ends in the application's error box;
    // calling BitBtn1Click directly lets the TError reach the test instead (see unreadableBitmap).
    void clickOk() { QTest::mouseClick(m_form->okButton, Qt::LeftButton); }
    // Typed into the edit, leaving it without an editing-finished signal.
    static void type(QLineEdit* edit, const QString& text)
    {
        // selectAll and Backspace empty the edit through key events, then the text is typed; with
        // no Enter and no focus change, a SpinEdit's value can lag behind its text.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

private slots:
    // Runs once for all tests: the temporary folder becomes the current folder.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_previousFolder = QDir::currentPath();
        // Relative names ("objects.lbj" above all) land in the fixture folder.
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    // Restores the current folder taken in initTestCase.
    void cleanupTestCase() { QDir::setCurrent(m_previousFolder); }

    // Rewritten for every test because bitmapName turns red.bmp yellow; Red.bmp differs from
    // red.bmp only in letter case and is green.
    void init()
    {
        QVERIFY(writeBitmap(QStringLiteral("red.bmp"), Qt::red));
        QVERIFY(writeBitmap(QStringLiteral("Red.bmp"), Qt::green));
        QVERIFY(writeBitmap(QStringLiteral("blue.bmp"), Qt::blue));
        writeCatalogue(QStringLiteral("one.lbj"), {"Door"});
        writeCatalogue(QStringLiteral("two.lbj"), {"Lamp", "Key"});
        // Removed so catalogueSwitch can tell whether a save fell back to this name in the current
        // folder.
        QFile::remove(QStringLiteral("objects.lbj"));

        m_tiles = TTileSet();
        m_tiles.LoadTileBitmap(QStringLiteral("red.bmp"));
        // Tile height and width 16 with 4 per row, as cancelAppliesNothing reads them back from
        // the controls after showing.
        m_document.Reset(16, 16, 4);
        m_document.setTileBitmapFileName(QStringLiteral("red.bmp"));
        m_document.setObjectFileName(QStringLiteral("one.lbj"));
        // Fixed height on with limit 100, fixed width off with limit 200; fixedSizeBoxes and
        // cancelAppliesNothing rely on the height limit edit being enabled and the width limit
        // edit disabled.
        m_document.editHeader([&](TLevelHeader& h) { h.FixedHeight = 1; });
        m_document.editHeader([&](TLevelHeader& h) { h.Height = 100; });
        m_document.editHeader([&](TLevelHeader& h) { h.FixedWidth = 0; });
        m_document.editHeader([&](TLevelHeader& h) { h.Width = 200; });
        // The level starts modified and the catalogue just loaded counts as unmodified.
        m_document.setModified(true);
        m_document.loadCatalogue(QStringLiteral("one.lbj"));
        m_document.setCatalogueModified(false);

        // Bound before showing, because showing fills the controls from the document; showing()
        // hides and reshows for that reason.
        m_form = std::make_unique<TOptions>();
        m_form->Bind(m_tiles, m_document);
        m_form->show();
    }

    void cleanup() { m_form.reset(); }

    // Geometry, captions as they are spelled, ranges, file dialog settings and tab order.
    void layout()
    {
        TOptions& f = *m_form;
        QCOMPARE(f.windowTitle(), QStringLiteral("Options"));
        QCOMPARE(f.size(), QSize(315, 346));
        QCOMPARE(windowHelpFile(&f), QStringLiteral("ordelin.hlp"));
        // Rectangles are relative to each control's parent: group boxes to the form, edits and
        // buttons to their group box.
        const std::pair<QWidget*, QRect> controls[] = {
            {f.tilesGroupBox, QRect(8, 0, 297, 137)},
            {f.tileHeightEdit, QRect(64, 24, 41, 26)},
            {f.tileWidthEdit, QRect(168, 24, 41, 26)},
            {f.tilesPerRowEdit, QRect(144, 64, 65, 26)},
            {f.tileBitmapEdit, QRect(80, 96, 129, 24)},
            {f.tileBitmapBrowseButton, QRect(224, 96, 65, 25)},
            {f.objectsGroupBox, QRect(8, 144, 297, 65)},
            {f.objectFileEdit, QRect(80, 24, 129, 24)},
            {f.objectFileBrowseButton, QRect(224, 24, 67, 25)},
            {f.levelGroupBox, QRect(8, 216, 297, 81)},
            {f.heightLimitEdit, QRect(104, 24, 65, 26)},
            {f.widthLimitEdit, QRect(104, 48, 65, 26)},
            {f.okButton, QRect(30, 312, 75, 25)},
            {f.cancelButton, QRect(118, 312, 75, 25)},
            {f.helpButton, QRect(206, 312, 75, 25)}};
        // QRect(8, 0, 297, 137) for tilesGroupBox, for example, must match geometry() exactly.
        for (const auto& [control, rect] : controls)
            QCOMPARE(control->geometry(), rect);
        // The ticks keep their place and show their whole caption without reaching the edits.
        for (QCheckBox* box : {f.fixedHeightCheckBox, f.fixedWidthCheckBox}) {
            QCOMPARE(box->height(), 17);
            // At least 81 pixels wide, and never narrower than the caption needs.
            QVERIFY(box->width() >= std::max(81, box->sizeHint().width()));
            // Compared with heightLimitEdit alone because both limit edits sit at x = 104.
            QVERIFY(box->geometry().right() < f.heightLimitEdit->x());
        }
        QCOMPARE(f.fixedHeightCheckBox->pos(), QPoint(16, 24));
        QCOMPARE(f.fixedWidthCheckBox->pos(), QPoint(16, 48));
        // These parent checks make the group-relative rectangles above meaningful.
        QCOMPARE(f.tileHeightEdit->parentWidget(), f.tilesGroupBox);
        QCOMPARE(f.objectFileEdit->parentWidget(), f.objectsGroupBox);
        QCOMPARE(f.widthLimitEdit->parentWidget(), f.levelGroupBox);

        const QStringList titles = {f.tilesGroupBox->title(), f.objectsGroupBox->title(),
                                    f.levelGroupBox->title()};
        QCOMPARE(titles, (QStringList{"Tiles:", "Objects:", "Level:"}));
        const QStringList captions = {f.tileBitmapBrowseButton->text(),
                                      f.objectFileBrowseButton->text(),
                                      f.fixedHeightCheckBox->text(),
                                      f.fixedWidthCheckBox->text(),
                                      f.okButton->text(),
                                      f.cancelButton->text()};
        // Compared as they stand, including "Fixed Widht" and the differing "Browse..." and
        // "Browse".
        QCOMPARE(captions, (QStringList{"Browse...", "Browse", "Fixed Height", "Fixed Widht", "OK",
                                        "Cancel"}));
        const std::pair<QString, QPoint> labels[] = {{"Height:", {16, 24}},
                                                     {"Widht:", {128, 24}},
                                                     {"Num Items in horizontal:", {16, 64}},
                                                     {"Bitmap File:", {16, 96}},
                                                     {"Object File:", {16, 24}}};
        // Finds a label by exact text anywhere in the form; "Object File:" sits at (16, 24) inside
        // the objects group, not the tiles group.
        for (const auto& [text, at] : labels) {
            QLabel* found = nullptr;
            for (QLabel* label : f.findChildren<QLabel*>())
                if (label->text() == text)
                    found = label;
            QVERIFY2(found, qPrintable(text));
            QCOMPARE(found->pos(), at);
            // The label is not narrower than its size hint, so its text is not cut off.
            QVERIFY2(found->width() >= found->sizeHint().width(), qPrintable(text));
        }
        QVERIFY(f.okButton->isDefault());
        QVERIFY(!f.okButton->icon().isNull());
        // Help context 130, the same number helpButton expects in the URL fragment.
        QCOMPARE(helpContext(f.helpButton), 130);

        // Metric edits take 1..256 and limit edits 0..1024; showing and typedBounds check clamping
        // to these bounds.
        const std::pair<SpinEdit*, QPair<int, int>> ranges[] = {{f.tileHeightEdit, {1, 256}},
                                                                {f.tileWidthEdit, {1, 256}},
                                                                {f.tilesPerRowEdit, {1, 256}},
                                                                {f.heightLimitEdit, {0, 1024}},
                                                                {f.widthLimitEdit, {0, 1024}}};
        for (const auto& [edit, range] : ranges)
            QCOMPARE((QPair<int, int>{edit->minValue(), edit->maxValue()}), range);

        QCOMPARE(f.OpenPictureDialog1().kind, FileDialogKind::OpenPicture);
        // The classic entries first, then every picture the readers take, then every file.
        const QString classic =
            QStringLiteral("All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps "
                           "(*.bmp)|*.bmp|Icons (*.ico)|*.ico|Enhanced Metafiles "
                           "(*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
        // The filter uses '|' between label and pattern: the five classic pairs take fields 0 to
        // 9, "All pictures" is field 10, and its pattern list is field 11.
        const QString filter = f.OpenPictureDialog1().filter;
        QVERIFY2(filter.startsWith(classic + QStringLiteral("|All pictures|")), qPrintable(filter));
        QVERIFY2(filter.endsWith(QStringLiteral("|All files (*)|*")), qPrintable(filter));
        // Field 11 split on ';' gives the single patterns, such as "*.png".
        const QStringList pictures = filter.split(QLatin1Char('|')).at(11).split(QLatin1Char(';'));
        for (const char* pattern : {"*.png", "*.bmp", "*.jpg", "*.gif"})
            QVERIFY2(pictures.contains(QLatin1String(pattern)), qPrintable(filter));
        QCOMPARE(f.OpenDialog2().kind, FileDialogKind::Open);
        QCOMPARE(f.OpenDialog2().filter, QStringLiteral("Object Files (*.lbj)|*.lbj"));
        QCOMPARE(f.SaveObjectAsDialog().kind, FileDialogKind::Save);
        QCOMPARE(f.SaveObjectAsDialog().filter,
                 QStringLiteral("Ordelin Object File (*.lbj)|*.lbj"));
        QCOMPARE(f.SaveObjectAsDialog().defaultExt, QStringLiteral("lbj"));

        // Both limit edits take part in the order once their boxes are ticked.
        f.fixedWidthCheckBox->setChecked(true);
        // The last entry repeats the first, so Tab must also wrap from Help back to the tile
        // height edit.
        const QList<QWidget*> order = {f.tileHeightEdit,         f.tileWidthEdit,
                                       f.tilesPerRowEdit,        f.tileBitmapEdit,
                                       f.tileBitmapBrowseButton, f.objectFileEdit,
                                       f.objectFileBrowseButton, f.fixedHeightCheckBox,
                                       f.fixedWidthCheckBox,     f.heightLimitEdit,
                                       f.widthLimitEdit,         f.okButton,
                                       f.cancelButton,           f.helpButton,
                                       f.tileHeightEdit};
        // Keyboard focus moves only while the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        order[0]->setFocus();
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // A SpinEdit can hand focus to its line edit through focusProxy, so the proxy is
            // expected when one is set.
            QWidget* expected = order[i]->focusProxy() ? order[i]->focusProxy() : order[i];
            QCOMPARE(QApplication::focusWidget(), expected);
        }
    }

    void showing_data()
    {
        // In each row, fixed flags come fourth and fifth; nonzero values such as 7 or 255 show as
        // ticked, so their shown value is 1.
        QTest::addColumn<QList<int>>("stored"); // height, width, per row, fixed h/w, limits h/w
        QTest::addColumn<QList<int>>("shown");  // the same, as the controls show them
        QTest::newRow("in range") << QList<int>{24, 32, 8, 1, 0, 100, 200}
                                  << QList<int>{24, 32, 8, 1, 0, 100, 200};
        // Below range, the metrics show as 1 and the limits as 0; the fixed flags 0 and 1 are
        // shown unchanged.
        QTest::newRow("below range")
            << QList<int>{0, -5, -3, 0, 1, -7, -1} << QList<int>{1, 1, 1, 0, 1, 0, 0};
        // Above range, the metrics stop at 256 and the limits at 1024, for example 99999 tiles per
        // row shows as 256.
        QTest::newRow("above range") << QList<int>{257, 1000, 99999, 7, 255, 1025, 5000}
                                     << QList<int>{256, 256, 256, 1, 1, 1024, 1024};
    }
    void showing()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, shown);
        // Hidden and then shown again so the form re-reads the changed document when it is shown.
        m_form->hide();
        // setTileMetrics takes width, height, tiles per row, so stored[1], the width, comes first.
        m_document.setTileMetrics({stored[1], stored[0], stored[2]});
        // The fixed flags are bytes, hence the casts; 255 is stored as it is.
        m_document.editHeader([&](TLevelHeader& h) { h.FixedHeight = quint8(stored[3]); });
        m_document.editHeader([&](TLevelHeader& h) { h.FixedWidth = quint8(stored[4]); });
        m_document.editHeader([&](TLevelHeader& h) { h.Height = stored[5]; });
        m_document.editHeader([&](TLevelHeader& h) { h.Width = stored[6]; });
        m_document.setTileBitmapFileName(QStringLiteral("blue.bmp"));
        m_document.setObjectFileName(QStringLiteral("two.lbj"));
        m_form->show();

        TOptions& f = *m_form;
        const QList<int> controls = {
            f.tileHeightEdit->value(),         f.tileWidthEdit->value(),
            f.tilesPerRowEdit->value(),        f.fixedHeightCheckBox->isChecked(),
            f.fixedWidthCheckBox->isChecked(), f.heightLimitEdit->value(),
            f.widthLimitEdit->value()};
        QCOMPARE(controls, shown);
        QCOMPARE(f.tileHeightEdit->text(), QString::number(shown[0]));
        // A limit edit is enabled only while its box is ticked.
        QCOMPARE(f.heightLimitEdit->isEnabled(), bool(shown[3]));
        QCOMPARE(f.widthLimitEdit->isEnabled(), bool(shown[4]));
        QCOMPARE(f.tileBitmapEdit->text(), QStringLiteral("blue.bmp"));
        QCOMPARE(f.objectFileEdit->text(), QStringLiteral("two.lbj"));

        // Confirming writes back what was shown; the names are unchanged, so nothing is read.
        ScriptedDialogs script;
        // Cleared so that a reload by OK would be visible: the check at the end expects the bitmap
        // to stay null.
        m_tiles.TileBitmap = QImage();
        // BitBtn1Click is the OK handler, called directly.
        f.BitBtn1Click();
        QVERIFY(script.messages.isEmpty());
        QCOMPARE(f.result(), int(QDialog::Accepted));
        const TLevelHeader& h = m_document.Header();
        // What OK writes is the clamped values as shown, for example 1, 1, 1, 0, 1, 0, 0 for the
        // row below range.
        const QList<int> written = {m_document.tileMetrics().TileHeight,
                                    m_document.tileMetrics().TileWidth,
                                    m_document.tileMetrics().TilesPerRow,
                                    h.FixedHeight,
                                    h.FixedWidth,
                                    h.Height,
                                    h.Width};
        QCOMPARE(written, shown);
        QVERIFY(m_tiles.TileBitmap.isNull());
        QCOMPARE(names(m_catalogue), QList<QByteArray>{"Door"});
    }

    void typedBounds_data()
    {
        // The control index selects from the edits array in typedBounds, in the same order as
        // values there.
        QTest::addColumn<int>("control"); // 0..4: the three metrics, then the two limits
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("applied");
        QTest::addColumn<bool>("enter"); // else OK is pressed with the text still unchecked
        // Typed text is not committed, so OK itself must parse and clamp it: "0" becomes 1, "300"
        // becomes 256, and "x" falls to the minimum 1.
        QTest::newRow("per row 0") << 2 << "0" << 1 << false;
        QTest::newRow("per row 300") << 2 << "300" << 256 << false;
        QTest::newRow("per row 300, Enter") << 2 << "300" << 256 << true;
        QTest::newRow("per row 256") << 2 << "256" << 256 << false;
        QTest::newRow("per row not a number") << 2 << "x" << 1 << false;
        QTest::newRow("height -4") << 0 << "-4" << 1 << false;
        QTest::newRow("width 257, Enter") << 1 << "257" << 256 << true;
        QTest::newRow("height limit -1") << 3 << "-1" << 0 << false;
        QTest::newRow("height limit 1024") << 3 << "1024" << 1024 << true;
        QTest::newRow("width limit 1025") << 4 << "1025" << 1024 << false;
        // A value beyond 32 bits ends at 0, the limit's minimum, not at 1024.
        QTest::newRow("width limit beyond 32 bits") << 4 << "99999999999" << 0 << false;
    }
    void typedBounds()
    {
        QFETCH(int, control);
        QFETCH(QString, typed);
        QFETCH(int, applied);
        QFETCH(bool, enter);
        TOptions& f = *m_form;
        // The width limit edit is enabled only once its box is ticked; the height box is ticked
        // already from init.
        f.fixedWidthCheckBox->setChecked(true);
        SpinEdit* edits[] = {f.tileHeightEdit, f.tileWidthEdit, f.tilesPerRowEdit,
                             f.heightLimitEdit, f.widthLimitEdit};
        ScriptedDialogs script;
        type(edits[control]->lineEdit(), typed);
        // text() still shows the raw typed text, so the value has not been committed before OK.
        QCOMPARE(edits[control]->text(), typed);
        // Enter in the edit is the default button: OK without leaving the edit.
        if (enter)
            QTest::keyClick(edits[control]->lineEdit(), Qt::Key_Return);
        else
            f.BitBtn1Click();
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));
        // Indexed by the control column, in the same order as the edits array.
        const std::int32_t values[] = {m_document.tileMetrics().TileHeight,
                                       m_document.tileMetrics().TileWidth,
                                       m_document.tileMetrics().TilesPerRow,
                                       m_document.Header().Height, m_document.Header().Width};
        QCOMPARE(values[control], applied);
        QVERIFY(script.messages.isEmpty());
    }

    void unchangedNamesAreNotMeasured()
    {
        // Names read from a level written elsewhere: 8-bit bytes that are no UTF-8, each shown as
        // U+FFFD, which would encode to far more than the field holds. The writer keeps their
        // bytes.
        m_form->hide();
        // 63 and 60 bytes, each shown as U+FFFD, would re-encode to 189 and 180 bytes in UTF-8,
        // beyond 127; the name is left unchanged, so OK must not measure it again.
        m_document.setTileBitmapFileName(QFile::decodeName(QByteArray(63, '\xE9')));
        m_document.setObjectFileName(QFile::decodeName(QByteArray(60, '\xF0')));
        m_form->show();
        // One real change, so OK has something to apply and the check at the end shows it did.
        m_form->tilesPerRowEdit->setValue(9);
        ScriptedDialogs script;
        clickOk();
        QVERIFY(script.messages.isEmpty());
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_document.tileMetrics().TilesPerRow, 9);
    }

    void longNames_data()
    {
        // True tests the bitmap name, false the object file name.
        QTest::addColumn<bool>("bitmapField");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // 123 letters plus ".bmp" is 127 bytes, one under the limit; the next line is 128.
        const QString ascii127 = QString(123, u'n') + ".bmp";
        const QString ascii128 = QString(124, u'n') + ".bmp";
        // Two bytes a letter: the limit is on the bytes of the name, not its letters.
        const QString cyrillic127 = QString(61, u'б') + "x.bmp";
        const QString cyrillic128 = QString(62, u'б') + ".bmp";
        QTest::newRow("bitmap 127 bytes") << true << ascii127 << true;
        QTest::newRow("bitmap 128 bytes") << true << ascii128 << false;
        QTest::newRow("bitmap 127 bytes, cyrillic") << true << cyrillic127 << true;
        QTest::newRow("bitmap 66 letters, 128 bytes") << true << cyrillic128 << false;
        QTest::newRow("objects 127 bytes") << false << QString(123, u'o') + ".lbj" << true;
        QTest::newRow("objects 128 bytes") << false << QString(124, u'o') + ".lbj" << false;
        // ж also takes two bytes, so 62 of them plus ".lbj" is 128 bytes.
        QTest::newRow("objects 128 bytes, cyrillic")
            << false << QString(62, u'ж') + ".lbj" << false;
    }
    void longNames()
    {
        QFETCH(bool, bitmapField);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        // The file exists, so an accepted name loads without error.
        if (bitmapField)
            QVERIFY(writeBitmap(name, Qt::blue));
        else
            writeCatalogue(name, {"Far"});
        TOptions& f = *m_form;
        // Taken before any control changes, for the check on rejection.
        const SharedState before = state();
        // Other controls change as well, so a rejection is seen to apply none of them.
        f.tilesPerRowEdit->setValue(9);
        f.fixedHeightCheckBox->setChecked(false);
        (bitmapField ? f.tileBitmapEdit : f.objectFileEdit)->setText(name);

        ScriptedDialogs script;
        // Queued for the message box; when the name is accepted it goes unused.
        script.answer(MsgResult::Ok);
        clickOk();
        // Removed at once so the long-named file does not stay behind for later rows.
        QFile::remove(name);
        if (accepted) {
            QVERIFY(script.messages.isEmpty());
            QVERIFY(!f.isVisible());
            QCOMPARE(bitmapField ? m_document.TileBitmapFileName() : m_document.ObjectFileName(),
                     name);
            QCOMPARE(m_document.tileMetrics().TilesPerRow, 9);
            return;
        }
        QCOMPARE(script.messages.size(), 1);
        const MessageRequest& box = script.messages[0];
        QCOMPARE(box.text, bitmapField ? BitmapTooLong : ObjectsTooLong);
        QCOMPARE(box.caption, QStringLiteral("Ordelin"));
        QCOMPARE(box.buttons, MsgButtons::Ok);
        QVERIFY(f.isVisible());
        QCOMPARE((bitmapField ? f.tileBitmapEdit : f.objectFileEdit)->text(), name);
        // A rejected OK writes nothing at all, not even the tiles-per-row or fixed-height changes.
        QVERIFY(state() == before);
    }

    void bitmapName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QRgb>("pixel");
        // red.bmp is drawn anew in yellow before OK: only a reload would show it.
        QTest::newRow("same name") << "red.bmp" << QColor(Qt::red).rgb();
        // Red.bmp is its own green file, so a reload under this name shows green.
        QTest::newRow("letter case differs") << "Red.bmp" << QColor(Qt::green).rgb();
        QTest::newRow("other file") << "blue.bmp" << QColor(Qt::blue).rgb();
        // The same file under another spelling is reloaded and shows the yellow it was redrawn in.
        QTest::newRow("same file, other spelling") << "./red.bmp" << QColor(Qt::yellow).rgb();
    }
    void bitmapName()
    {
        QFETCH(QString, typed);
        QFETCH(QRgb, pixel);
        // Drawn after init has loaded it in red, so only a reload can show yellow.
        QVERIFY(writeBitmap(QStringLiteral("red.bmp"), Qt::yellow));
        m_form->tileBitmapEdit->setText(typed);
        ScriptedDialogs script;
        m_form->BitBtn1Click();
        QVERIFY(!m_form->isVisible());
        QCOMPARE(bitmapPixel(), pixel);
        // The name is stored as typed, "./red.bmp" included.
        QCOMPARE(m_document.TileBitmapFileName(), typed);
    }

    void unreadableBitmap_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "nosuch.bmp"
                                 << "Cannot open file nosuch.bmp";
        QTest::newRow("not a picture") << "notes.bmp"
                                       << "Bitmap image is not valid";
        // An emptied name gives the missing-file message with nothing after "file ".
        QTest::newRow("emptied") << ""
                                 << "Cannot open file ";
    }
    void unreadableBitmap()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // A file that exists but holds text instead of a picture.
        QFile notes(QStringLiteral("notes.bmp"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("no picture here");
        notes.close();

        TOptions& f = *m_form;
        f.tileHeightEdit->setValue(32);
        f.tilesPerRowEdit->setValue(8);
        f.tileBitmapEdit->setText(typed);
        f.objectFileEdit->setText(QStringLiteral("two.lbj"));
        f.fixedHeightCheckBox->setChecked(false);
        // Taken after the fixed height box is unticked in the form, since that change must not
        // reach the document either.
        const QByteArray header = bytesOf(m_document.Header());

        ScriptedDialogs script;
        // Called directly, so the TError leaves BitBtn1Click and its message can be compared.
        try {
            f.BitBtn1Click();
            QFAIL("OK went on past a bitmap that cannot be read");
        } catch (const TError& error) {
            QCOMPARE(error.message(), message);
        }
        // The metrics are already applied when the bitmap fails, but the bitmap, both names, the
        // catalogue and the header are not, and the form stays open.
        auto checkStopped = [&] {
            QCOMPARE(m_document.tileMetrics().TileHeight, 32);
            QCOMPARE(m_document.tileMetrics().TilesPerRow, 8);
            QCOMPARE(bitmapPixel(), QColor(Qt::red).rgb());
            QCOMPARE(m_document.TileBitmapFileName(), QStringLiteral("red.bmp"));
            QCOMPARE(m_document.ObjectFileName(), QStringLiteral("one.lbj"));
            QCOMPARE(names(m_catalogue), QList<QByteArray>{"Door"});
            QCOMPARE(bytesOf(m_document.Header()), header);
            QVERIFY(f.isVisible());
        };
        checkStopped();

        // Clicked, the failure reaches the application's error box; a second OK repeats it.
        script.answer(MsgResult::Ok);
        // Through the button, the same failure shows as the application's error box, with its text
        // formed by errorBoxText.
        clickOk();
        QCOMPARE(script.messages.size(), 1);
        QCOMPARE(script.messages[0].text, Application::errorBoxText(message));
        QCOMPARE(script.messages[0].icon, MsgIcon::Error);
        // The second failed OK leaves the same state as the first.
        checkStopped();
        QVERIFY(!script.unexpected());
    }

    void catalogueSwitch_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("fileName"); // ObjectFileName before OK
        QTest::addColumn<QString>("typed");
        // The question is asked only when the catalogue was modified; the save dialog appears only
        // for a catalogue with no name.
        QTest::addColumn<int>("answer");     // -1: no question
        QTest::addColumn<QString>("saveAs"); // "-": no save dialog, "": cancelled
        QTest::addColumn<QString>("savedTo");
        QTest::addColumn<QList<QByteArray>>("entries");
        QTest::addColumn<bool>("modifiedAfter");

        const QList<QByteArray> loaded = {"Lamp", "Key"};
        QTest::newRow("not modified: no question") << false << "one.lbj"
                                                   << "two.lbj" << -1 << "-"
                                                   << "" << loaded << false;
        QTest::newRow("Yes, named") << true << "one.lbj"
                                    << "two.lbj" << int(MsgResult::Yes) << "-"
                                    << "one.lbj" << loaded << false;
        QTest::newRow("Yes, unnamed, file chosen")
            << true << ""
            << "two.lbj" << int(MsgResult::Yes) << "chosen.lbj"
            << "chosen.lbj" << loaded << false;
        // Yes with no name and a cancelled save dialog still saves, to objects.lbj in the current
        // folder.
        QTest::newRow("Yes, unnamed, save dialog cancelled")
            << true << ""
            << "two.lbj" << int(MsgResult::Yes) << ""
            << "objects.lbj" << loaded << false;
        // No discards nothing in memory: two.lbj is loaded yet the catalogue stays marked
        // modified.
        QTest::newRow("No") << true << "one.lbj"
                            << "two.lbj" << int(MsgResult::No) << "-"
                            << "" << loaded << true;
        // An emptied name loads nothing; the entries stay {"Door"}.
        QTest::newRow("name cleared") << false << "one.lbj"
                                      << "" << -1 << "-"
                                      << "" << QList<QByteArray>{"Door"} << false;
        // No with the name emptied keeps the unsaved Extra entry in memory and the modified flag
        // set.
        QTest::newRow("name cleared, No") << true << "one.lbj"
                                          << "" << int(MsgResult::No) << "-"
                                          << "" << QList<QByteArray>{"Door", "Extra"} << true;
    }
    void catalogueSwitch()
    {
        QFETCH(bool, modified);
        QFETCH(QString, fileName);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(QString, savedTo);
        QFETCH(QList<QByteArray>, entries);
        QFETCH(bool, modifiedAfter);
        m_form->hide();
        // An added entry makes the catalogue modified, so the save question applies.
        if (modified)
            m_document.addOrReplaceObjectInfo(entry("Extra", 9), "Extra");
        m_document.setObjectFileName(fileName);
        m_form->show();
        m_form->objectFileEdit->setText(typed);
        // Ticked so that a header write after the catalogue step can be checked at the end.
        m_form->fixedWidthCheckBox->setChecked(true);

        ScriptedDialogs script;
        // With -1 nothing is queued, so any question would count as unexpected.
        if (answer >= 0)
            script.answer(MsgResult(answer));
        if (saveAs != "-") {
            if (saveAs.isEmpty())
                script.cancelFile();
            else
                script.chooseFile(m_dir.filePath(saveAs));
        }
        clickOk();
        QVERIFY(script.scriptDone());
        QVERIFY(!script.unexpected());

        QCOMPARE(script.messages.size(), answer >= 0 ? 1 : 0);
        if (answer >= 0) {
            const MessageRequest& question = script.messages[0];
            QCOMPARE(question.text,
                     QStringLiteral("The object's data was modified. Save changes?"));
            QCOMPARE(question.caption, QStringLiteral("Ordelin"));
            QCOMPARE(question.buttons, MsgButtons::YesNoCancel);
            QCOMPARE(question.icon, MsgIcon::Warning);
        }
        QCOMPARE(script.fileDialogs.size(), saveAs != "-" ? 1 : 0);
        if (saveAs != "-") {
            QCOMPARE(script.fileDialogs[0].title, QStringLiteral("Save Objects data"));
            QCOMPARE(script.fileDialogs[0].kind, FileDialogKind::Save);
        }

        // With no name, the original file to look at is one.lbj, loaded in init.
        const QString oldFile = fileName.isEmpty() ? QStringLiteral("one.lbj") : fileName;
        // Unsaved rows leave the file at {"Door"}; saved rows write {"Door", "Extra"}.
        const QList<QByteArray> onDisk =
            savedTo.isEmpty() ? QList<QByteArray>{"Door"} : QList<QByteArray>{"Door", "Extra"};
        QCOMPARE(namesInFile(savedTo.isEmpty() ? oldFile : savedTo), onDisk);
        // Only the cancelled-save row may create objects.lbj.
        if (savedTo != "objects.lbj")
            QVERIFY(!QFile::exists(QStringLiteral("objects.lbj")));

        QVERIFY(!m_form->isVisible());
        QCOMPARE(names(m_catalogue), entries);
        QCOMPARE(m_catalogue.Modified(), modifiedAfter);
        // The name is stored as typed, empty included.
        QCOMPARE(m_document.ObjectFileName(), typed);
        QCOMPARE(m_document.Header().FixedWidth, quint8(1));
    }

    // With the main window's history bound, what OK changed is one step: undone, everything
    // the dialog wrote is back and the level unmodified; done again, it is as OK left it.
    void okIsOneStepOfTheHistory()
    {
        TEditHistory history(m_document);
        // Rebinding with the history replaces init's binding without one.
        m_form->Bind(m_tiles, m_document, &history);
        // The level starts unmodified so the undo can be seen to restore that flag too.
        m_document.setModified(false);
        const SharedState before = state();
        m_form->tileWidthEdit->setValue(8);
        m_form->tileBitmapEdit->setText(QStringLiteral("blue.bmp"));
        m_form->objectFileEdit->setText(QStringLiteral("two.lbj"));
        m_form->fixedWidthCheckBox->setChecked(true);
        m_form->widthLimitEdit->setValue(64);
        clickOk();
        QVERIFY(!m_form->isVisible());
        const SharedState after = state();
        QVERIFY(after.levelModified);
        // Five changed controls make a single step named "Options".
        QCOMPARE(history.count(), 1);
        QCOMPARE(history.undoText(), QStringLiteral("Options"));

        history.undo();
        // Undo reloads the red picture itself, not only its name.
        QCOMPARE(bitmapPixel(), qRgb(255, 0, 0));
        QVERIFY(state() == before);
        history.redo();
        QCOMPARE(bitmapPixel(), qRgb(0, 0, 255));
        QCOMPARE(names(m_catalogue), (QList<QByteArray>{"Lamp", "Key"}));
        QVERIFY(state() == after);

        // OK that changes nothing is no step, and the level stays as it was.
        history.markSaved();
        m_form->show();
        clickOk();
        // Still one step: the OK that changed nothing added none.
        QCOMPARE(history.count(), 1);
        QVERIFY(!m_document.Modified());
    }

    // OK that ends part-way (here at a catalogue that cannot be read) makes what it filled in
    // by then one step: undone, the level's settings are all as they were.
    void okEndingPartWayIsOneStep()
    {
        TEditHistory history(m_document);
        m_form->Bind(m_tiles, m_document, &history);
        m_document.setModified(false);
        const SharedState before = state();
        m_form->tileWidthEdit->setValue(8);
        m_form->tileBitmapEdit->setText(QStringLiteral("blue.bmp"));
        m_form->objectFileEdit->setText(QStringLiteral("gone.lbj"));
        // gone.lbj is missing, so OK throws after the width and the bitmap are applied and before
        // the object name is.
        QVERIFY_THROWS_EXCEPTION(TError, m_form->BitBtn1Click());
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_document.tileMetrics().TileWidth, 8);
        QCOMPARE(bitmapPixel(), QColor(Qt::blue).rgb());
        QCOMPARE(m_document.ObjectFileName(), QStringLiteral("one.lbj"));
        // The part that was done is recorded as one step even though OK threw.
        QCOMPARE(history.count(), 1);
        QCOMPARE(history.undoText(), QStringLiteral("Options"));
        const SharedState partWay = state();

        history.undo();
        QVERIFY(state() == before);
        history.redo();
        // Redo restores exactly the part-way state, not a completed OK.
        QVERIFY(state() == partWay);
    }

    void catalogueQuestionCancelled()
    {
        // An added entry makes the catalogue modified, so OK asks the question that Cancel then
        // ends.
        m_document.addOrReplaceObjectInfo(entry("Extra", 9), "Extra");
        m_form->objectFileEdit->setText(QStringLiteral("two.lbj"));
        m_form->tileWidthEdit->setValue(40);
        m_form->tileBitmapEdit->setText(QStringLiteral("blue.bmp"));
        m_form->fixedWidthCheckBox->setChecked(true);
        m_form->heightLimitEdit->setValue(3);
        const QByteArray header = bytesOf(m_document.Header());
        ScriptedDialogs script;
        script.answer(MsgResult::Cancel);
        // Cancel at the question stops OK with the form still open.
        clickOk();
        QVERIFY(script.scriptDone());
        QVERIFY(m_form->isVisible());
        QCOMPARE(names(m_catalogue), (QList<QByteArray>{"Door", "Extra"}));
        QVERIFY(m_catalogue.Modified());
        QCOMPARE(m_document.ObjectFileName(), QStringLiteral("one.lbj"));
        // The header, with its ticked fixed width and height limit 3, is not written, so the
        // header steps come after the question.
        QCOMPARE(bytesOf(m_document.Header()), header);
        // The file on disk is untouched; the entries stay only in memory.
        QCOMPARE(namesInFile(QStringLiteral("one.lbj")), QList<QByteArray>{"Door"});
        // What came before the question is applied already.
        QCOMPARE(m_document.tileMetrics().TileWidth, 40);
        QCOMPARE(bitmapPixel(), QColor(Qt::blue).rgb());
        QCOMPARE(m_document.TileBitmapFileName(), QStringLiteral("blue.bmp"));
    }

    void catalogueFailures_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("fileNameAfter");
        // The chosen name is kept as the object file name even though creating that file failed.
        QTest::newRow("save cannot create its file")
            << true << "" << int(MsgResult::Yes) << "no/such/folder/x.lbj"
            << "two.lbj"
            << "Cannot create file no/such/folder/x.lbj"
            << "no/such/folder/x.lbj";
        // A missing new catalogue leaves the old name and keeps its entries.
        QTest::newRow("new catalogue missing") << false << "one.lbj" << -1 << ""
                                               << "gone.lbj"
                                               << "Cannot open file gone.lbj"
                                               << "one.lbj";
        QTest::newRow("new catalogue missing after No")
            << true << "one.lbj" << int(MsgResult::No) << ""
            << "gone.lbj"
            << "Cannot open file gone.lbj"
            << "one.lbj";
    }
    void catalogueFailures()
    {
        QFETCH(bool, modified);
        QFETCH(QString, fileName);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, fileNameAfter);
        m_form->hide();
        if (modified)
            m_document.addOrReplaceObjectInfo(entry("Extra", 9), "Extra");
        m_document.setObjectFileName(fileName);
        m_form->show();
        m_form->objectFileEdit->setText(typed);
        m_form->fixedHeightCheckBox->setChecked(false);
        const QList<QByteArray> entries = names(m_catalogue);
        const QByteArray header = bytesOf(m_document.Header());

        ScriptedDialogs script;
        if (answer >= 0)
            script.answer(MsgResult(answer));
        // An empty saveAs queues no file dialog.
        if (!saveAs.isEmpty())
            script.chooseFile(saveAs);
        // Called directly, so the TError reaches the test.
        QVERIFY_THROWS_EXCEPTION(TError, m_form->BitBtn1Click());
        QVERIFY(script.scriptDone());
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_document.ObjectFileName(), fileNameAfter);
        QCOMPARE(m_catalogue.Modified(), modified);
        QCOMPARE(bytesOf(m_document.Header()), header);
        // The entries stay with the name that still stands for them: a later save of the
        // catalogue cannot replace the old file with an empty one.
        QCOMPARE(names(m_catalogue), entries);
        // The old file still holds its single entry.
        QCOMPARE(namesInFile(QStringLiteral("one.lbj")), QList<QByteArray>{"Door"});

        // The retry asks the same question again, so the answer is queued again, followed by Ok
        // for the error box.
        if (answer >= 0)
            script.answer(MsgResult(answer));
        script.answer(MsgResult::Ok);
        clickOk();
        // The error box is the last message, after any question.
        QCOMPARE(script.messages.last().text, Application::errorBoxText(message));
        QVERIFY(m_form->isVisible());
    }

    void fixedSizeBoxes()
    {
        TOptions& f = *m_form;
        // From init: height limit enabled and width limit disabled.
        QVERIFY(f.heightLimitEdit->isEnabled());
        QVERIFY(!f.widthLimitEdit->isEnabled());
        QTest::mouseClick(f.fixedHeightCheckBox, Qt::LeftButton);
        QVERIFY(!f.heightLimitEdit->isEnabled());
        QTest::mouseClick(f.fixedWidthCheckBox, Qt::LeftButton);
        QVERIFY(f.widthLimitEdit->isEnabled());
        f.heightLimitEdit->setValue(640);
        f.widthLimitEdit->setValue(512);
        ScriptedDialogs script;
        clickOk();
        QVERIFY(!f.isVisible());
        const TLevelHeader& h = m_document.Header();
        // Each box and its limit reach the header, here 640 and 512, both within 0..1024.
        QCOMPARE((QList<int>{h.FixedHeight, h.Height, h.FixedWidth, h.Width}),
                 (QList<int>{0, 640, 1, 512}));
    }

    void browseButtons_data()
    {
        QTest::addColumn<bool>("bitmapButton");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("bitmap picked") << true << true;
        QTest::newRow("bitmap cancelled") << true << false;
        QTest::newRow("catalogue picked") << false << true;
        QTest::newRow("catalogue cancelled") << false << false;
    }
    void browseButtons()
    {
        QFETCH(bool, bitmapButton);
        QFETCH(bool, confirmed);
        TOptions& f = *m_form;
        QLineEdit* edit = bitmapButton ? f.tileBitmapEdit : f.objectFileEdit;
        const QString before = edit->text();
        // A full path is returned and the edit takes it as it is.
        const QString picked = m_dir.filePath(bitmapButton ? "blue.bmp" : "two.lbj");
        const SharedState shared = state();
        ScriptedDialogs script;
        if (confirmed)
            script.chooseFile(picked);
        else
            script.cancelFile();
        QTest::mouseClick(bitmapButton ? f.tileBitmapBrowseButton : f.objectFileBrowseButton,
                          Qt::LeftButton);
        QCOMPARE(script.fileDialogs.size(), 1);
        const FileDialogRequest& shown = script.fileDialogs[0];
        // The dialog shown uses the kind and filter of the form's own dialog settings.
        const FileDialogRequest& own = bitmapButton ? f.OpenPictureDialog1() : f.OpenDialog2();
        QCOMPARE(shown.kind, own.kind);
        QCOMPARE(shown.filter, own.filter);
        QCOMPARE(edit->text(), confirmed ? picked : before);
        // Browse changes only the edit; nothing reaches the shared state before OK.
        QVERIFY(state() == shared);
        QVERIFY(f.isVisible());
    }

    void cancelAppliesNothing_data()
    {
        QTest::addColumn<int>("how"); // 0: Cancel button, 1: Esc, 2: close box
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    void cancelAppliesNothing()
    {
        QFETCH(int, how);
        // The catalogue is made modified, and Cancel must still ask no save question.
        m_document.addOrReplaceObjectInfo(entry("Extra", 9), "Extra");
        const SharedState before = state();
        TOptions& f = *m_form;
        ScriptedDialogs script;
        // Typed text is never committed, and heightLimitEdit gets a committed value below; neither
        // may reach the document.
        type(f.tileHeightEdit->lineEdit(), QStringLiteral("48"));
        type(f.tileWidthEdit->lineEdit(), QStringLiteral("64"));
        type(f.tilesPerRowEdit->lineEdit(), QStringLiteral("2"));
        type(f.tileBitmapEdit, QStringLiteral("blue.bmp"));
        type(f.objectFileEdit, QStringLiteral("two.lbj"));
        QTest::mouseClick(f.fixedHeightCheckBox, Qt::LeftButton);
        QTest::mouseClick(f.fixedWidthCheckBox, Qt::LeftButton);
        type(f.widthLimitEdit->lineEdit(), QStringLiteral("77"));
        // Set in code because unticking fixed height has just disabled this edit.
        f.heightLimitEdit->setValue(5);
        if (how == 0)
            QTest::mouseClick(f.cancelButton, Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(f.widthLimitEdit->lineEdit(), Qt::Key_Escape);
        else
            f.close();
        QVERIFY(!f.isVisible());
        // Rejected in every one of the three ways.
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QVERIFY(script.messages.isEmpty() && script.fileDialogs.isEmpty());
        QVERIFY(state() == before);

        // The next showing starts from the shared state again.
        f.show();
        // Shown values come from the document again, not from the cancelled edits.
        QCOMPARE(f.tileHeightEdit->value(), 16);
        QCOMPARE(f.tilesPerRowEdit->value(), 4);
        QCOMPARE(f.tileBitmapEdit->text(), QStringLiteral("red.bmp"));
        QCOMPARE(f.objectFileEdit->text(), QStringLiteral("one.lbj"));
        QVERIFY(f.fixedHeightCheckBox->isChecked() && f.heightLimitEdit->isEnabled());
        QVERIFY(!f.fixedWidthCheckBox->isChecked() && !f.widthLimitEdit->isEnabled());
        // 200 is the width limit init stored.
        QCOMPARE(f.widthLimitEdit->value(), 200);
    }

    void helpButton()
    {
        const QString page =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ordelin.html"));
        // An empty page is created only if none exists, and only a page made here is removed.
        const bool made = !QFile::exists(page);
        if (made) {
            QFile file(page);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QList<QUrl> opened;
        // The opener records the URL instead of opening it and reports success.
        setHelpOpener([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        QTest::mouseClick(m_form->helpButton, Qt::LeftButton);
        // Reset before the checks, so a failing check cannot leave the recording opener installed.
        setHelpOpener({});
        if (made)
            QFile::remove(page);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].fileName(), QStringLiteral("ordelin.html"));
        // The fragment carries the help context 130 from the button.
        QCOMPARE(opened[0].fragment(), QStringLiteral("context-130"));
        QVERIFY(m_form->isVisible());
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    // Sets the title to "Ordelin", the same text the tests compare message box captions with.
    app.setTitle(QStringLiteral("Ordelin"));
    TestOptions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_options.moc"
