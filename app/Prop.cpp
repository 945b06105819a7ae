/*
 * Builds and runs the Object Properties dialog, which shows one level object's type, position and
 * 32-bit parameter and writes a confirmed change back. Bind must come first: it gives the
 * document, a function that yields the object's index each time it is called, and an optional edit
 * history. A non-spontaneous show fills the fields through FormShow, where the parameter appears
 * at once as a signed integer, two 16-bit words and four bytes. OK runs OkButtonClick, which
 * rebuilds the parameter from the form whose radio button is checked and, if the record changed,
 * pushes a change command or replaces the object directly, then closes the dialog.
 */
#include "Prop.h"

#include "EditCommands.h"
#include "EditHistory.h"

#include "FormFont.h"
#include "FormLayout.h"
#include "Help.h"
#include "LevelDocument.h"
#include "Messages.h"
#include "SpinEdit.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>

// The dialog's global pointer starts null.
TObjectProp* ObjectProp = nullptr;

namespace {
// Translation context under which every caption of the form is looked up.
constexpr char Context[] = "TObjectProp";
}

TObjectProp::TObjectProp(QWidget* parent) : QDialog(parent)
{
    setCaption(this, Context, QT_TR_NOOP("Object Properties"));
    setFont(formFont());
    // Fixed size and place in pixels, with each control below set at fixed coordinates.
    setFixedSize(287, 327);
    move(284, 114);

    QLabel* typeLabel = label(this, Context, QT_TR_NOOP("type:"), 16, 16);
    typeEdit = named(place(new SpinEdit(this), 64, 8, 121, 22), "TypeEdit");
    QLabel* posXLabel = label(this, Context, QT_TR_NOOP("pos_x:"), 16, 40);
    posXEdit = named(place(new SpinEdit(this), 64, 40, 121, 22), "PosxEdit");
    QLabel* posYLabel = label(this, Context, QT_TR_NOOP("pox_y:"), 16, 64);
    posYEdit = named(place(new SpinEdit(this), 64, 72, 121, 22), "PosyEdit");

    // Only a frame: the radio buttons are the form's own children, so they form one group.
    named(place(captioned(new QGroupBox(this), Context, QT_TR_NOOP("Edit Param As")), 8, 104, 185,
                217),
          "RadioGroup1");
    paramAsIntButton =
        named(place(captioned(new QRadioButton(this), Context, QT_TR_NOOP("Int (4 bytes):")), 16,
                    120, 81, 17),
              "RadioButton1");
    paramAsIntButton->setChecked(true);
    paramIntEdit = named(place(new SpinEdit(this), 96, 120, 89, 22), "Edit1");
    paramAsWordsButton =
        named(place(captioned(new QRadioButton(this), Context, QT_TR_NOOP("two words(2x2 bytes):")),
                    16, 144, 137, 17),
              "RadioButton2");
    QFont small = font();
    small.setPixelSize(8);
    QLabel* lowLabel = label(this, Context, QT_TR_NOOP("Low "), 72, 160);
    lowLabel->setFont(small);
    lowLabel->adjustSize();
    lowWordEdit = named(place(new SpinEdit(this), 104, 160, 81, 22), "Edit21");
    QLabel* highLabel = label(this, Context, QT_TR_NOOP("Hi"), 72, 184);
    highLabel->setFont(small);
    highLabel->adjustSize();
    highWordEdit = named(place(new SpinEdit(this), 104, 184, 81, 22), "Edit22");
    paramAsBytesButton =
        named(place(captioned(new QRadioButton(this), Context, QT_TR_NOOP("four char (4x1 byte)")),
                    16, 208, 113, 17),
              "RadioButton4");
    // Marked for translation only; label() translates them in Context.
    const char* byteCaptions[] = {QT_TR_NOOP("1-st"), QT_TR_NOOP("2-nd"), QT_TR_NOOP("3-th"),
                                  QT_TR_NOOP("4-th")};
    const char* byteNames[] = {"Edit41", "Edit42", "Edit43", "Edit44"};
    QLabel* byteLabels[4];
    // Each byte row sits 24 pixels below the last, from y 224, so the fourth is at 296.
    for (int i = 0; i < 4; ++i) {
        byteLabels[i] = label(this, Context, byteCaptions[i], 72, 224 + 24 * i);
        byteEdits[i] = named(place(new SpinEdit(this), 104, 224 + 24 * i, 81, 22), byteNames[i]);
    }

    okButton = named(captioned(bitButton(this, QStyle::SP_DialogOkButton, QString(), 208, 232),
                               Context, QT_TR_NOOP("OK")),
                     "BitBtn1");
    okButton->setDefault(true);
    cancelButton =
        named(captioned(bitButton(this, QStyle::SP_DialogCancelButton, QString(), 208, 264),
                        Context, QT_TR_NOOP("Cancel")),
              "BitBtn2");
    helpButton = named(captioned(bitButton(this, QStyle::SP_DialogHelpButton, QString(), 208, 296),
                                 Context, QT_TR_NOOP("&Help")),
                       "BitBtn3");

    fitCaptions({{typeLabel, typeEdit}, {posXLabel, posXEdit}, {posYLabel, posYEdit}});
    fitCaption(paramAsIntButton, paramIntEdit);
    fitCaption(paramAsWordsButton);
    fitCaption(paramAsBytesButton);
    fitCaptions({{lowLabel, lowWordEdit},
                 {highLabel, highWordEdit},
                 {byteLabels[0], byteEdits[0]},
                 {byteLabels[1], byteEdits[1]},
                 {byteLabels[2], byteEdits[2]},
                 {byteLabels[3], byteEdits[3]}});

    QWidget* order[] = {paramAsIntButton,   paramAsWordsButton, typeEdit,     posXEdit,
                        posYEdit,           paramIntEdit,       lowWordEdit,  highWordEdit,
                        paramAsBytesButton, byteEdits[0],       byteEdits[1], byteEdits[2],
                        byteEdits[3],       okButton,           cancelButton, helpButton};
    // Each pair links one control to the next, so Tab runs through the radio buttons, the fields
    // and the buttons in this list's order.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The record is written before the dialog closes; when OkButtonClick finds no object it
    // returns early and the dialog still closes.
    connect(okButton, &QPushButton::clicked, this, [this] {
        OkButtonClick();
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // No help context is set here, so the request does nothing and the dialog stays open.
    connect(helpButton, &QPushButton::clicked, this, [this] { helpButtonClick(helpButton); });
}

void TObjectProp::Bind(TLevelDocument& document, std::function<int()> propertiesIndex,
                       TEditHistory* history)
{
    m_document = &document;
    m_history = history;
    m_propertiesIndex = std::move(propertiesIndex);
}

// The index is asked for anew on each call, so it may name another object, or none, since Bind.
bool TObjectProp::hasObject() const
{
    if (!m_document || !m_propertiesIndex)
        return false;
    const int index = m_propertiesIndex();
    return index >= 0 && index < m_document->ObjectListCount();
}

void TObjectProp::FormShow()
{
    if (!hasObject())
        return;
    const TLevelObject& object = m_document->ObjectAt(m_propertiesIndex());
    // Param 0x12345678 shows as 305419896, low word 22136 (0x5678), high word 4660 (0x1234) and
    // bytes 120, 86, 52, 18 from least significant up; a Param of -1 shows words of 65535 and
    // bytes of 255.
    ParamValue = std::uint32_t(object.Param);
    typeEdit->setValue(object.Type);
    posXEdit->setValue(object.X);
    posYEdit->setValue(object.Y);
    paramIntEdit->setValue(std::int32_t(ParamValue));
    lowWordEdit->setValue(int(ParamValue & 0xffff));
    highWordEdit->setValue(int(ParamValue >> 16));
    for (int i = 0; i < 4; ++i)
        byteEdits[i]->setValue(int((ParamValue >> (8 * i)) & 0xff));
}

void TObjectProp::OkButtonClick()
{
    if (!hasObject())
        return;
    const int index = m_propertiesIndex();
    // A copy, so the stored object stays as it was for the comparison below.
    TLevelObject object = m_document->ObjectAt(index);
    object.Type = typeEdit->value();
    object.X = posXEdit->value();
    object.Y = posYEdit->value();
    // Only the checked radio button's fields count; the radio buttons share a parent, so at most
    // one is checked, and with none checked ParamValue keeps what FormShow set.
    if (paramAsIntButton->isChecked())
        ParamValue = std::uint32_t(paramIntEdit->value());
    // Each word is cut to 16 bits: a low word of 70000 keeps 4464, that is 70000 & 0xffff.
    if (paramAsWordsButton->isChecked())
        ParamValue = (std::uint32_t(lowWordEdit->value()) & 0xffff) |
                     ((std::uint32_t(highWordEdit->value()) & 0xffff) << 16);
    if (paramAsBytesButton->isChecked()) {
        ParamValue = 0;
        // Each byte is cut to 8 bits and placed by its index, first byte lowest: 1, 0, 0, 0 gives
        // 1, and 0, 0, 0, 1 gives 0x01000000.
        for (int i = 0; i < 4; ++i)
            ParamValue |= (std::uint32_t(byteEdits[i]->value()) & 0xff) << (8 * i);
    }
    object.Param = std::int32_t(ParamValue);
    // A record the dialog leaves as it was is no change of the level.
    if (object == m_document->ObjectAt(index))
        return;
    // Through the history the change is a step that can be undone; without one the document is
    // changed directly.
    if (m_history)
        m_history->push(new TChangeObjectCommand(*m_document, index, object));
    else
        m_document->ReplaceObject(index, object);
}

void TObjectProp::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, as when a minimized window is restored;
    // refilling only on the program's own show keeps what was typed but not yet confirmed.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TObjectProp::changeEvent(QEvent* event)
{
    // retranslateForm sets the captions anew from Context.
    if (event->type() == QEvent::LanguageChange)
        retranslateForm(this);
    QDialog::changeEvent(event);
}
