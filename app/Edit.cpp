#include "Edit.h"

#include "Application.h"
#include "BitmapFile.h"
#include "Dialogs.h"
#include "FormFont.h"
#include "FormLayout.h"
#include "Help.h"
#include "LevelDocument.h"
#include "Messages.h"
#include "ObjectCatalogue.h"
#include "SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>

TEditObjectForm* EditObjectForm = nullptr;

namespace {

// Both texts are kept to 31 bytes; the picture field is two bytes longer than that, and the
// bytes behind the text stay zero.
constexpr std::size_t MaxTextBytes = 31;

// Names are bytes, and those of a catalogue written elsewhere need not decode without loss: a
// text left as the chosen description showed it keeps that description's bytes, so that OK
// replaces that very entry and its picture name stays as it was.
QByteArray textBytes(const QString& text, const QByteArray& chosenBytes)
{
    return text == QString::fromLocal8Bit(chosenBytes) ? chosenBytes : text.toLocal8Bit();
}

constexpr char Context[] = "TEditObjectForm";

} // namespace

TEditObjectForm::TEditObjectForm(QWidget* parent) : QDialog(parent)
{
    setCaption(this, Context, QT_TR_NOOP("Add/Edit Object Info"));
    setFont(formFont());
    setFixedSize(231, 269);
    move(268, 102);
    setWindowHelpFile(this, QStringLiteral("ordelin.hlp"));

    nameLabel =
        named(place(captioned(new QLabel(this), Context, QT_TR_NOOP("Name:")), 8, 8, 35, 17),
              "StaticText1");
    nameEdit = named(place(new QComboBox(this), 8, 24, 209, 21), "NameEdit");
    nameEdit->setEditable(true);
    nameEdit->setInsertPolicy(QComboBox::NoInsert);
    // A plain drop-down: no completion that would change what the user types.
    nameEdit->setCompleter(nullptr);
    bitmapLabel = named(label(this, Context, QT_TR_NOOP("Bitmap File:"), 8, 48), "Label4");
    bitmapEdit = named(place(new QLineEdit(this), 8, 64, 209, 21), "BmpEdit");
    bitmapSizeCheckBox = named(
        place(captioned(new QCheckBox(this), Context, QT_TR_NOOP("Use Width and Height from bmp")),
              8, 96, 209, 17),
        "CheckBox");
    bitmapSizeCheckBox->setChecked(true);
    bitmapSizeCheckBox->setEnabled(false);

    QLabel* typeLabel = label(this, Context, QT_TR_NOOP("Type:"), 8, 136);
    typeEdit = named(place(new SpinEdit(this), 48, 136, 65, 22), "TypeEdit");
    QLabel* widthLabel = label(this, Context, QT_TR_NOOP("Width:"), 8, 168);
    widthEdit = named(place(new SpinEdit(this), 48, 168, 65, 22), "WidthEdit");
    QLabel* heightLabel = label(this, Context, QT_TR_NOOP("Height:"), 8, 200);
    heightEdit = named(place(new SpinEdit(this), 48, 200, 65, 22), "HeightEdit");
    QLabel* paramLabel = label(this, Context, QT_TR_NOOP("Param:"), 8, 232);
    paramEdit = named(place(new SpinEdit(this), 48, 232, 65, 22), "ParamEdit");
    fitCaption(nameLabel);
    fitCaption(bitmapSizeCheckBox);
    fitCaptions({{typeLabel, typeEdit},
                 {widthLabel, widthEdit},
                 {heightLabel, heightEdit},
                 {paramLabel, paramEdit}});

    okButton = named(captioned(bitButton(this, QStyle::SP_DialogOkButton, QString(), 136, 152),
                               Context, QT_TR_NOOP("OK")),
                     "BitBtn1");
    okButton->setDefault(true);
    cancelButton =
        named(captioned(bitButton(this, QStyle::SP_DialogCancelButton, QString(), 136, 192),
                        Context, QT_TR_NOOP("Cancel")),
              "BitBtn2");
    helpButton = named(captioned(bitButton(this, QStyle::SP_DialogHelpButton, QString(), 136, 232),
                                 Context, QT_TR_NOOP("&Help")),
                       "BitBtn3");
    setHelpContext(helpButton, 140);

    QWidget* order[] = {okButton,  cancelButton, helpButton,         bitmapEdit, typeEdit,
                        widthEdit, heightEdit,   bitmapSizeCheckBox, paramEdit,  nameEdit};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The combo box selects the item that matches the typed text when the field is left or
    // Enter is pressed, which would load that entry's values over what the user typed: a typed
    // name selects nothing, and Enter is left to the default button.
    disconnect(nameEdit->lineEdit(), &QLineEdit::returnPressed, nameEdit, nullptr);
    disconnect(nameEdit->lineEdit(), &QLineEdit::editingFinished, nameEdit, nullptr);
    connect(nameEdit, &QComboBox::currentIndexChanged, this, [this] { NameEditChange(); });
    connect(nameEdit->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // A name typed by hand selects no list item, even when it matches one.
        if (nameEdit->currentIndex() != -1) {
            const QSignalBlocker blocker(nameEdit);
            const int cursor = nameEdit->lineEdit()->cursorPosition();
            nameEdit->setCurrentIndex(-1);
            nameEdit->setEditText(text);
            nameEdit->lineEdit()->setCursorPosition(cursor);
        }
        NameEditChange();
    });
    connect(bitmapEdit, &QLineEdit::textChanged, this, [this] { BmpEditChange(); });
    connect(okButton, &QPushButton::clicked, this, [this] {
        // The dialog closes with OK also when storing fails.
        try {
            OkButtonClick();
        } catch (const std::exception& error) {
            showError(error);
        }
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton, &QPushButton::clicked, this, [this] { helpButtonClick(helpButton); });
}

void TEditObjectForm::Bind(TLevelDocument& document, QImage& scratchImage)
{
    m_document = &document;
    m_catalogue = &document.catalogue();
    m_scratchImage = &scratchImage;
}

void TEditObjectForm::FormShow()
{
    // The list is set by the program: no change event, the fields keep their values.
    const QSignalBlocker blocker(nameEdit);
    nameEdit->clear();
    nameEdit->clearEditText();
    if (m_catalogue) {
        for (int i = 0; i < m_catalogue->Count(); ++i) {
            const TObjectInfo& info = m_catalogue->ObjectAt(i);
            nameEdit->addItem(QString::fromLocal8Bit(FieldText(info.Name, sizeof info.Name)));
        }
    }
    nameEdit->setCurrentIndex(LastItemIndex < nameEdit->count() ? LastItemIndex : -1);
}

void TEditObjectForm::NameEditChange()
{
    LastItemIndex = nameEdit->currentIndex();
    if (LastItemIndex == -1 || !m_catalogue)
        return;
    const TObjectInfo& info = m_catalogue->ObjectAt(LastItemIndex);
    typeEdit->setValue(info.Type);
    paramEdit->setValue(info.DefaultParam);
    bitmapEdit->setText(QString::fromLocal8Bit(FieldText(info.BitmapFile, sizeof info.BitmapFile)));
    bitmapSizeCheckBox->setChecked(!bitmapEdit->text().isEmpty());
    widthEdit->setValue(info.Width);
    heightEdit->setValue(info.Height);
}

void TEditObjectForm::BmpEditChange()
{
    bitmapSizeCheckBox->setEnabled(!bitmapEdit->text().isEmpty());
}

void TEditObjectForm::OkButtonClick()
{
    if (!m_catalogue)
        return;
    TObjectInfo info;
    info.Type = typeEdit->value();
    info.DefaultParam = paramEdit->value();
    int width = widthEdit->value();
    int height = heightEdit->value();
    if (!bitmapEdit->text().isEmpty() && bitmapSizeCheckBox->isChecked()) {
        // Throws before anything is removed: a picture that cannot be read leaves the
        // catalogue as it was.
        QImage picture = LoadBitmapFile(bitmapEdit->text());
        width = picture.width();
        height = picture.height();
        if (m_scratchImage)
            *m_scratchImage = std::move(picture);
    }
    info.Width = sizeByte(width);
    info.Height = sizeByte(height);
    QByteArray name = nameEdit->currentText().toLocal8Bit();
    QByteArray bitmap = bitmapEdit->text().toLocal8Bit();
    if (const int chosen = nameEdit->currentIndex(); chosen >= 0 && chosen < m_catalogue->Count()) {
        const TObjectInfo& entry = m_catalogue->ObjectAt(chosen);
        name = textBytes(nameEdit->currentText(), FieldText(entry.Name, sizeof entry.Name));
        bitmap =
            textBytes(bitmapEdit->text(), FieldText(entry.BitmapFile, sizeof entry.BitmapFile));
    }
    SetFieldText(info.Name, MaxTextBytes + 1, name);
    SetFieldText(info.BitmapFile, MaxTextBytes + 1, bitmap);
    m_document->addOrReplaceObjectInfo(info, name);
}

quint8 TEditObjectForm::sizeByte(int value)
{
    const auto byte = quint8(value & 0xff);
    return byte == 0 ? 16 : byte;
}

void TEditObjectForm::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TEditObjectForm::showError(const std::exception& error)
{
    if (Application* app = Application::instance()) {
        app->showException(error);
        return;
    }
    MessageRequest request;
    request.text = Application::errorBoxText(QString::fromUtf8(error.what()));
    request.caption = QStringLiteral("Ordelin");
    request.icon = MsgIcon::Error;
    dialogs().message(this, request);
}

void TEditObjectForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateForm(this);
    QDialog::changeEvent(event);
}
