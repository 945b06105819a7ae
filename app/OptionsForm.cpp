/*
 * A fixed-layout dialog for a level's tile metrics, tile bitmap, object catalogue file and fixed
 * size limits. Its fields are filled from the bound document on each programmatic show. OK checks
 * the changed file names, then fills a TSettingsStep field by field. Whenever OK leaves, whether
 * it accepts, returns early or throws, that step's destructor records what was filled as one
 * history command, or applies it directly when no history is bound. Changing the catalogue may
 * first save the old one to disk, which is not part of that command.
 */
#include "OptionsForm.h"

#include "BitmapFile.h"
#include "EditCommands.h"
#include "EditHistory.h"
#include "FormFont.h"
#include "FormLayout.h"
#include "Help.h"
#include "LevelDocument.h"
#include "LevelFile.h"
#include "LevelPaths.h"
#include "Messages.h"
#include "ObjectCatalogue.h"
#include "SpinEdit.h"
#include "TileSet.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

// The shared instance; it stays null until something assigns it.
TOptions* Options = nullptr;

namespace {

// Spin ranges: tile metrics take 1 to 256, while the level's fixed height and width take 0 to
// 1024.
constexpr int MinMetric = 1;
constexpr int MaxMetric = 256;
constexpr int MinLimit = 0;
constexpr int MaxLimit = 1024;

// Translation context passed with every QT_TR_NOOP caption, so retranslateForm can look the
// captions up again on a language change.
constexpr char Context[] = "TOptions";

// Catalogue name used when the user agrees to save a modified, unnamed catalogue but then cancels
// the save-as dialog.
const QString DefaultObjectFile = QStringLiteral("objects.lbj");

SpinEdit* spinEdit(QWidget* parent, int left, int top, int width, int minValue, int maxValue)
{
    auto* edit = place(new SpinEdit(parent), left, top, width, 26);
    edit->setRange(minValue, maxValue);
    return edit;
}

// A check mark, green when enabled, embossed grey when not: the two states of the glyph.
// Drawn for a screen of the given scale, so that it stays sharp there.
QPixmap checkMark(const QColor& ink, const QColor& shadow, int ratio)
{
    // The pixmap has ratio times as many pixels, but the device pixel ratio lets the painter keep
    // working in 16 by 16 logical units. With ratio 2 it is 32 by 32 pixels and the same stroke
    // points.
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF stroke[] = {{2.5, 8.5}, {6.0, 12.5}, {13.5, 3.5}};
    // An invalid QColor means no shadow, which is how the enabled glyph is drawn. The shadow is
    // painted one unit down and right first, so the ink stroke lands on top of it.
    if (shadow.isValid()) {
        painter.setPen(QPen(shadow, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.translate(1, 1);
        painter.drawPolyline(stroke, 3);
        painter.translate(-1, -1);
    }
    painter.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(stroke, 3);
    return pixmap;
}

QIcon okGlyph()
{
    QIcon icon;
    // One pixmap for each of ratios 1, 2 and 3 in both modes, so QIcon can pick a sharp one for
    // the screen it is shown on.
    for (const int ratio : {1, 2, 3}) {
        icon.addPixmap(checkMark(QColor(0, 128, 0), QColor(), ratio), QIcon::Normal);
        icon.addPixmap(checkMark(QColor(128, 128, 128), Qt::white, ratio), QIcon::Disabled);
    }
    return icon;
}

// The level header keeps each name with its NUL in a fixed field, counted in bytes.
bool tooLong(const QString& fileName)
{
    // The size is counted after encoding to file-system bytes, not characters, and the terminating
    // NUL needs one byte. With a field of 128 bytes, for example, a 127-byte name fits and a
    // 128-byte name is refused.
    return QFile::encodeName(fileName).size() >= LevelNameFieldSize;
}

} // namespace

TOptions::TOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Options"));
    setCaption(this, Context, QT_TR_NOOP("Options"));
    setFont(formFont());
    // The size is fixed because every child below is placed at absolute coordinates inside this
    // frame.
    setFixedSize(315, 346);
    move(211, 74);
    setWindowHelpFile(this, QStringLiteral("ordelin.hlp"));

    tilesGroupBox =
        named(place(captioned(new QGroupBox(this), Context, QT_TR_NOOP("Tiles:")), 8, 0, 297, 137),
              "ItemGroupBox");
    QLabel* tileHeightLabel = label(tilesGroupBox, Context, QT_TR_NOOP("Height:"), 16, 24);
    tileHeightEdit =
        named(spinEdit(tilesGroupBox, 64, 24, 41, MinMetric, MaxMetric), "ItemHgtEdit");
    QLabel* tileWidthLabel = label(tilesGroupBox, Context, QT_TR_NOOP("Widht:"), 128, 24);
    tileWidthEdit =
        named(spinEdit(tilesGroupBox, 168, 24, 41, MinMetric, MaxMetric), "ItemLenEdit");
    QLabel* tilesPerRowLabel =
        label(tilesGroupBox, Context, QT_TR_NOOP("Num Items in horizontal:"), 16, 64);
    tilesPerRowEdit =
        named(spinEdit(tilesGroupBox, 144, 64, 65, MinMetric, MaxMetric), "HorisItemsEdit");
    QLabel* tileBitmapLabel = label(tilesGroupBox, Context, QT_TR_NOOP("Bitmap File:"), 16, 96);
    tileBitmapEdit = named(place(new QLineEdit(tilesGroupBox), 80, 96, 129, 24), "BitmapEdit");
    tileBitmapBrowseButton =
        named(place(captioned(new QPushButton(tilesGroupBox), Context, QT_TR_NOOP("Browse...")),
                    224, 96, 65, 25),
              "ItemBrowseButton");

    objectsGroupBox = named(
        place(captioned(new QGroupBox(this), Context, QT_TR_NOOP("Objects:")), 8, 144, 297, 65),
        "ObjectGroupBox");
    QLabel* objectFileLabel = label(objectsGroupBox, Context, QT_TR_NOOP("Object File:"), 16, 24);
    objectFileEdit = named(place(new QLineEdit(objectsGroupBox), 80, 24, 129, 24), "ObjectEdit");
    objectFileBrowseButton =
        named(place(captioned(new QPushButton(objectsGroupBox), Context, QT_TR_NOOP("Browse")), 224,
                    24, 67, 25),
              "ObjBrowseButton");

    levelGroupBox =
        named(place(captioned(new QGroupBox(this), Context, QT_TR_NOOP("Level:")), 8, 216, 297, 81),
              "LevelGroupBox");
    fixedHeightCheckBox =
        named(place(captioned(new QCheckBox(levelGroupBox), Context, QT_TR_NOOP("Fixed Height")),
                    16, 24, 81, 17),
              "HeightCheckBox");
    heightLimitEdit =
        named(spinEdit(levelGroupBox, 104, 24, 65, MinLimit, MaxLimit), "HeightLimitEdit");
    fixedWidthCheckBox =
        named(place(captioned(new QCheckBox(levelGroupBox), Context, QT_TR_NOOP("Fixed Widht")), 16,
                    48, 81, 17),
              "WidhtCheckBox");
    widthLimitEdit =
        named(spinEdit(levelGroupBox, 104, 48, 65, MinLimit, MaxLimit), "WidhtLimitEdit");
    // The labels are fitted only after every widget exists, because each label is paired with the
    // field it captions.
    fitCaption(tileHeightLabel, tileHeightEdit);
    fitCaption(tileWidthLabel, tileWidthEdit);
    fitCaption(tilesPerRowLabel, tilesPerRowEdit);
    fitCaptions({{tileBitmapLabel, tileBitmapEdit}, {objectFileLabel, objectFileEdit}});
    fitCaptions({{fixedHeightCheckBox, heightLimitEdit}, {fixedWidthCheckBox, widthLimitEdit}});

    okButton = named(
        place(captioned(new QPushButton(okGlyph(), QString(), this), Context, QT_TR_NOOP("OK")), 30,
              312, 75, 25),
        "BitBtn1");
    okButton->setDefault(true);
    cancelButton =
        named(place(captioned(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                              QString(), this),
                              Context, QT_TR_NOOP("Cancel")),
                    118, 312, 75, 25),
              "BitBtn2");
    helpButton =
        named(place(captioned(new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton),
                                              QString(), this),
                              Context, QT_TR_NOOP("&Help")),
                    206, 312, 75, 25),
              "BitBtn3");
    setHelpContext(helpButton, 130);

    // Tab order runs through all 14 widgets in this sequence. Each pair of neighbours is linked,
    // which gives 13 setTabOrder calls. Both check boxes come before their limit fields.
    QWidget* order[] = {
        tileHeightEdit,         tileWidthEdit,   tilesPerRowEdit,        tileBitmapEdit,
        tileBitmapBrowseButton, objectFileEdit,  objectFileBrowseButton, fixedHeightCheckBox,
        fixedWidthCheckBox,     heightLimitEdit, widthLimitEdit,         okButton,
        cancelButton,           helpButton};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    m_tileBitmapDialog.kind = FileDialogKind::OpenPicture;
    // The reader takes more formats than the classic ones; the pictures' and the files' own
    // entries come after them.
    m_tileBitmapDialog.filter = withFallbackFilters(
        QStringLiteral(
            "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons "
            "(*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf"),
        FilterFallback::PicturesAndAllFiles);
    // The save-as request is used by switchCatalogue when a modified catalogue has no file name
    // yet.
    m_objectFileDialog.kind = FileDialogKind::Open;
    m_objectFileDialog.filter = QStringLiteral("Object Files (*.lbj)|*.lbj");
    m_saveObjectAsDialog.kind = FileDialogKind::Save;
    m_saveObjectAsDialog.filter = QStringLiteral("Ordelin Object File (*.lbj)|*.lbj");
    m_saveObjectAsDialog.defaultExt = QStringLiteral("lbj");

    connect(tileBitmapBrowseButton, &QPushButton::clicked, this, &TOptions::ItemBrowseButtonClick);
    connect(objectFileBrowseButton, &QPushButton::clicked, this, &TOptions::ObjBrowseButtonClick);
    connect(fixedHeightCheckBox, &QCheckBox::toggled, this, &TOptions::HeightCheckBoxClick);
    connect(fixedWidthCheckBox, &QCheckBox::toggled, this, &TOptions::WidthCheckBoxClick);
    // A failure inside OK leaves through the event loop, whose error box reports it.
    connect(okButton, &QPushButton::clicked, this, &TOptions::OkButtonClick);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The lambda passes the button itself to helpButtonClick, which pairs with the help context
    // set on it above.
    connect(helpButton, &QPushButton::clicked, this, [this] { helpButtonClick(helpButton); });
}

void TOptions::Bind(TTileSet& tiles, TLevelDocument& document, TEditHistory* history)
{
    m_history = history;
    m_tiles = &tiles;
    m_document = &document;
}

void TOptions::FormShow()
{
    // If Bind has not been called yet, the fields keep whatever they already show.
    if (!m_tiles || !m_document)
        return;
    const TTileMetrics metrics = m_document->tileMetrics();
    tileHeightEdit->setValue(metrics.TileHeight);
    tileWidthEdit->setValue(metrics.TileWidth);
    tilesPerRowEdit->setValue(metrics.TilesPerRow);
    tileBitmapEdit->setText(m_document->TileBitmapFileName());
    objectFileEdit->setText(m_document->ObjectFileName());
    const TLevelHeader& header = m_document->Header();
    fixedHeightCheckBox->setChecked(header.FixedHeight != 0);
    fixedWidthCheckBox->setChecked(header.FixedWidth != 0);
    heightLimitEdit->setValue(header.Height);
    widthLimitEdit->setValue(header.Width);
    // The enabled states are set here directly. setChecked emits toggled only when the state
    // actually changes, so the click handlers would otherwise miss an unchanged box.
    widthLimitEdit->setEnabled(header.FixedWidth != 0);
    heightLimitEdit->setEnabled(header.FixedHeight != 0);
}

void TOptions::ItemBrowseButtonClick()
{
    // The chosen name is stored back in the request, so the next fileDialog call for it receives
    // that name. Cancelling leaves both the request and the field unchanged.
    if (const std::optional<QString> chosen = dialogs().fileDialog(this, m_tileBitmapDialog)) {
        m_tileBitmapDialog.fileName = *chosen;
        tileBitmapEdit->setText(*chosen);
    }
}

void TOptions::ObjBrowseButtonClick()
{
    if (const std::optional<QString> chosen = dialogs().fileDialog(this, m_objectFileDialog)) {
        m_objectFileDialog.fileName = *chosen;
        objectFileEdit->setText(*chosen);
    }
}

void TOptions::HeightCheckBoxClick()
{
    // The limit field is editable only while its box is checked. FormShow keeps the same rule when
    // the dialog opens.
    heightLimitEdit->setEnabled(fixedHeightCheckBox->isChecked());
}

void TOptions::WidthCheckBoxClick()
{
    widthLimitEdit->setEnabled(fixedWidthCheckBox->isChecked());
}

namespace {

// The level's settings as OK finds them, which OK's steps fill in; when left, what they filled
// is one step of the history, or without a history is made at once.
class TSettingsStep
{
public:
    // The member order matters here. after is declared first, so it is captured first, and
    // m_before is then copied from it. Reordering the fields would copy an empty value.
    TSettingsStep(TEditHistory* history, TLevelSettingsTarget target)
        : after(target.capture()), m_history(history), m_target(target), m_before(after)
    {
    }
    ~TSettingsStep()
    {
        // The destructor can run while an exception is already unwinding. Letting a second
        // exception escape from push or apply would end the program, so any exception here is
        // swallowed.
        try {
            if (m_history)
                m_history->push(new TChangeSettingsCommand(m_target, std::move(m_before), after));
            else
                m_target.apply(after);
        } catch (...) { // leaving by an exception already, which the user is told of
        }
    }

    TLevelSettings after;

private:
    TEditHistory* m_history;
    TLevelSettingsTarget m_target;
    TLevelSettings m_before;
};

} // namespace

void TOptions::OkButtonClick()
{
    // Without a bound document there is nothing to apply, so OK simply closes the dialog.
    if (!m_tiles || !m_document) {
        accept();
        return;
    }
    const QString bitmapName = tileBitmapEdit->text();
    const QString objectName = objectFileEdit->text();
    MessageRequest refusal;
    refusal.caption = QStringLiteral("Ordelin");
    refusal.buttons = MsgButtons::Ok;
    // Only a name the user changed is measured: one kept from the level file keeps its own bytes
    // when the level is saved, whatever its text encodes to.
    if (bitmapName != m_document->TileBitmapFileName() && tooLong(bitmapName)) {
        refusal.text = tr(" Длинна имени файла картинки превышает 127 символов, что "
                          "недопустимо. Попробуйте указать относительный путь к "
                          "файлу или изменить его положение в файловой системе.");
        // Returning here leaves the dialog open with the user's edits. No settings step exists
        // yet, so nothing reaches the history.
        dialogs().message(this, refusal);
        return;
    }
    if (objectName != m_document->ObjectFileName() && tooLong(objectName)) {
        refusal.text = tr(" Длинна имени файла объектов превышает 127 символов, что "
                          "недопустимо. Попробуйте указать относительный путь к "
                          "файлу или изменить его положение в файловой системе.");
        dialogs().message(this, refusal);
        return;
    }

    // The settings are filled in one by one, and OK may end part-way (a refused catalogue, an
    // unreadable bitmap): whatever was filled in by then is one step of the history.
    TSettingsStep step(m_history, {m_document, m_tiles});
    TLevelSettings& after = step.after;
    after.metrics.TileHeight = tileHeightEdit->value();
    after.metrics.TileWidth = tileWidthEdit->value();
    after.metrics.TilesPerRow = tilesPerRowEdit->value();

    // The comparison is against the captured settings, not the field's old text. Only a changed
    // name reloads the bitmap, and relative names resolve against the level file's location.
    if (bitmapName != after.tileBitmapFileName) {
        after.tileBitmap =
            LoadBitmapFile(ResolveLevelPath(bitmapName, m_document->LevelFileName()));
        after.tileBitmapFileName = bitmapName;
    }

    // If the user cancels the save question, OK returns with the dialog open. The metrics and
    // bitmap filled in above are still recorded by the step.
    if (objectName != after.objectFileName && !switchCatalogue(after))
        return;

    // The header stores the flags as 1 or 0, the same values FormShow reads back as checked or
    // unchecked.
    after.header.FixedHeight = fixedHeightCheckBox->isChecked() ? 1 : 0;
    after.header.FixedWidth = fixedWidthCheckBox->isChecked() ? 1 : 0;
    after.header.Height = heightLimitEdit->value();
    after.header.Width = widthLimitEdit->value();
    accept();
}

bool TOptions::switchCatalogue(TLevelSettings& after)
{
    // The user is asked only when the current catalogue has unsaved changes. Yes saves it, No
    // drops the changes, and Cancel or closing the box returns false.
    if (m_document->catalogue().Modified()) {
        MessageRequest question;
        question.text = QStringLiteral("The object's data was modified. Save changes?");
        question.caption = QStringLiteral("Ordelin");
        question.buttons = MsgButtons::YesNoCancel;
        question.icon = MsgIcon::Warning;
        const MsgResult answer = dialogs().message(this, question);
        if (answer != MsgResult::Yes && answer != MsgResult::No)
            return false;
        if (answer == MsgResult::Yes) {
            // An unnamed catalogue needs a file before it can be saved. A cancelled save-as still
            // saves, under DefaultObjectFile.
            if (after.objectFileName.isEmpty()) {
                m_saveObjectAsDialog.title = QStringLiteral("Save Objects data");
                const std::optional<QString> chosen =
                    dialogs().fileDialog(this, m_saveObjectAsDialog);
                if (chosen)
                    m_saveObjectAsDialog.fileName = *chosen;
                after.objectFileName = chosen ? *chosen : DefaultObjectFile;
            }
            // Saving is a file's business, made at once: the catalogue as it stands is saved.
            m_document->saveCatalogue(
                ResolveLevelPath(after.objectFileName, m_document->LevelFileName()));
            // The modified flag is read back after the save, so the recorded settings reflect
            // whether that save cleared it.
            after.catalogueModified = m_document->catalogue().Modified();
        }
    }
    const QString objectName = objectFileEdit->text();
    // With an empty name, the captured entries stay as they are and only the file name is cleared.
    if (!objectName.isEmpty()) {
        // Read aside first: a file that cannot be read must not leave an empty catalogue under
        // the old name, where the next save would put it in place of that file.
        TObjectCatalogue loaded;
        loaded.Load(ResolveLevelPath(objectName, m_document->LevelFileName()));
        after.catalogueEntries = loaded.entries();
    }
    after.objectFileName = objectName;
    return true;
}

void TOptions::showEvent(QShowEvent* event)
{
    // Only a show that comes from show() or exec() refreshes the fields. A spontaneous show from
    // the window system, such as restoring from minimized, keeps the user's unsaved edits.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TOptions::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateForm(this);
    QDialog::changeEvent(event);
}
