#include "Edit.h"

#include "Application.h"
#include "BitmapFile.h"
#include "Dialogs.h"
#include "FormFont.h"
#include "FormLayout.h"
#include "Help.h"
#include "ObjectCatalogue.h"
#include "SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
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

} // namespace

TEditObjectForm::TEditObjectForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add/Edit Object Info"));
    setFont(formFont());
    setFixedSize(231, 269);
    move(268, 102);
    setWindowHelpFile(this, QStringLiteral("ordelin.hlp"));

    StaticText1 = place(new QLabel(QStringLiteral("Name:"), this), 8, 8, 35, 17);
    NameEdit = place(new QComboBox(this), 8, 24, 209, 21);
    NameEdit->setEditable(true);
    NameEdit->setInsertPolicy(QComboBox::NoInsert);
    // A plain drop-down: no completion that would change what the user types.
    NameEdit->setCompleter(nullptr);
    Label4 = label(this, QStringLiteral("Bitmap File:"), 8, 48);
    BmpEdit = place(new QLineEdit(this), 8, 64, 209, 21);
    CheckBox =
        place(new QCheckBox(QStringLiteral("Use Width and Height from bmp"), this), 8, 96, 209, 17);
    CheckBox->setChecked(true);
    CheckBox->setEnabled(false);

    label(this, QStringLiteral("Type:"), 8, 136);
    TypeEdit = place(new SpinEdit(this), 48, 136, 65, 22);
    label(this, QStringLiteral("Width:"), 8, 168);
    WidthEdit = place(new SpinEdit(this), 48, 168, 65, 22);
    label(this, QStringLiteral("Height:"), 8, 200);
    HeightEdit = place(new SpinEdit(this), 48, 200, 65, 22);
    label(this, QStringLiteral("Param:"), 8, 232);
    ParamEdit = place(new SpinEdit(this), 48, 232, 65, 22);

    BitBtn1 = bitButton(this, QStyle::SP_DialogOkButton, QStringLiteral("OK"), 136, 152);
    BitBtn1->setDefault(true);
    BitBtn2 = bitButton(this, QStyle::SP_DialogCancelButton, QStringLiteral("Cancel"), 136, 192);
    BitBtn3 = bitButton(this, QStyle::SP_DialogHelpButton, QStringLiteral("&Help"), 136, 232);
    setHelpContext(BitBtn3, 140);

    QWidget* order[] = {BitBtn1,   BitBtn2,    BitBtn3,  BmpEdit,   TypeEdit,
                        WidthEdit, HeightEdit, CheckBox, ParamEdit, NameEdit};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    NameEdit->lineEdit()->installEventFilter(this);
    connect(NameEdit, &QComboBox::currentIndexChanged, this, [this] { NameEditChange(); });
    connect(NameEdit->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // A name typed by hand selects no list item, even when it matches one.
        if (NameEdit->currentIndex() != -1) {
            const QSignalBlocker blocker(NameEdit);
            const int cursor = NameEdit->lineEdit()->cursorPosition();
            NameEdit->setCurrentIndex(-1);
            NameEdit->setEditText(text);
            NameEdit->lineEdit()->setCursorPosition(cursor);
        }
        NameEditChange();
    });
    connect(BmpEdit, &QLineEdit::textChanged, this, [this] { BmpEditChange(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // The dialog closes with OK also when storing fails.
        try {
            BitBtn1Click();
        } catch (const std::exception& error) {
            showError(error);
        }
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { helpButtonClick(BitBtn3); });
}

void TEditObjectForm::Bind(TObjectCatalogue& catalogue, QImage& scratchImage)
{
    m_catalogue = &catalogue;
    m_scratchImage = &scratchImage;
}

void TEditObjectForm::FormShow()
{
    // The list is set by the program: no change event, the fields keep their values.
    const QSignalBlocker blocker(NameEdit);
    NameEdit->clear();
    NameEdit->clearEditText();
    if (m_catalogue) {
        for (int i = 0; i < m_catalogue->Count(); ++i) {
            const TObjectInfo& info = m_catalogue->ObjectAt(i);
            NameEdit->addItem(QString::fromLocal8Bit(FieldText(info.Name, sizeof info.Name)));
        }
    }
    NameEdit->setCurrentIndex(LastItemIndex < NameEdit->count() ? LastItemIndex : -1);
}

void TEditObjectForm::NameEditChange()
{
    LastItemIndex = NameEdit->currentIndex();
    if (LastItemIndex == -1 || !m_catalogue)
        return;
    const TObjectInfo& info = m_catalogue->ObjectAt(LastItemIndex);
    TypeEdit->setValue(info.Type);
    ParamEdit->setValue(info.DefaultParam);
    BmpEdit->setText(QString::fromLocal8Bit(FieldText(info.BitmapFile, sizeof info.BitmapFile)));
    CheckBox->setChecked(!BmpEdit->text().isEmpty());
    WidthEdit->setValue(info.Width);
    HeightEdit->setValue(info.Height);
}

void TEditObjectForm::BmpEditChange()
{
    CheckBox->setEnabled(!BmpEdit->text().isEmpty());
}

void TEditObjectForm::BitBtn1Click()
{
    if (!m_catalogue)
        return;
    TObjectInfo info;
    info.Type = TypeEdit->value();
    info.DefaultParam = ParamEdit->value();
    int width = WidthEdit->value();
    int height = HeightEdit->value();
    if (!BmpEdit->text().isEmpty() && CheckBox->isChecked()) {
        // Throws before anything is removed: a picture that cannot be read leaves the
        // catalogue as it was.
        QImage picture = LoadBitmapFile(BmpEdit->text());
        width = picture.width();
        height = picture.height();
        if (m_scratchImage)
            *m_scratchImage = std::move(picture);
    }
    info.Width = sizeByte(width);
    info.Height = sizeByte(height);
    QByteArray name = NameEdit->currentText().toLocal8Bit();
    QByteArray bitmap = BmpEdit->text().toLocal8Bit();
    if (const int chosen = NameEdit->currentIndex(); chosen >= 0 && chosen < m_catalogue->Count()) {
        const TObjectInfo& entry = m_catalogue->ObjectAt(chosen);
        name = textBytes(NameEdit->currentText(), FieldText(entry.Name, sizeof entry.Name));
        bitmap = textBytes(BmpEdit->text(), FieldText(entry.BitmapFile, sizeof entry.BitmapFile));
    }
    SetFieldText(info.Name, MaxTextBytes + 1, name);
    SetFieldText(info.BitmapFile, MaxTextBytes + 1, bitmap);
    m_catalogue->AddOrReplace(info, name);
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

bool TEditObjectForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the name field is the OK button's: the combo box would select the item of that
    // name first and load its fields over what the user typed.
    if (watched == NameEdit->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BitBtn1->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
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
