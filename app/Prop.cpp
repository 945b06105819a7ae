#include "Prop.h"

#include "FormFont.h"
#include "FormLayout.h"
#include "Help.h"
#include "LevelDocument.h"
#include "SpinEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>

TObjectProp* ObjectProp = nullptr;

TObjectProp::TObjectProp(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Object Properties"));
    setFont(formFont());
    setFixedSize(287, 327);
    move(284, 114);

    label(this, QStringLiteral("type:"), 16, 16);
    TypeEdit = place(new SpinEdit(this), 64, 8, 121, 22);
    label(this, QStringLiteral("pos_x:"), 16, 40);
    PosxEdit = place(new SpinEdit(this), 64, 40, 121, 22);
    label(this, QStringLiteral("pox_y:"), 16, 64);
    PosyEdit = place(new SpinEdit(this), 64, 72, 121, 22);

    // Only a frame: the radio buttons are the form's own children, so they form one group.
    place(new QGroupBox(QStringLiteral("Edit Param As"), this), 8, 104, 185, 217);
    RadioButton1 = place(new QRadioButton(QStringLiteral("Int (4 bytes):"), this), 16, 120, 81, 17);
    RadioButton1->setChecked(true);
    Edit1 = place(new SpinEdit(this), 96, 120, 89, 22);
    RadioButton2 =
        place(new QRadioButton(QStringLiteral("two words(2x2 bytes):"), this), 16, 144, 137, 17);
    QFont small = font();
    small.setPixelSize(8);
    label(this, QStringLiteral("Low "), 72, 160)->setFont(small);
    Edit21 = place(new SpinEdit(this), 104, 160, 81, 22);
    label(this, QStringLiteral("Hi"), 72, 184)->setFont(small);
    Edit22 = place(new SpinEdit(this), 104, 184, 81, 22);
    RadioButton4 =
        place(new QRadioButton(QStringLiteral("four char (4x1 byte)"), this), 16, 208, 113, 17);
    const QString byteCaptions[] = {QStringLiteral("1-st"), QStringLiteral("2-nd"),
                                    QStringLiteral("3-th"), QStringLiteral("4-th")};
    SpinEdit** byteEdits[] = {&Edit41, &Edit42, &Edit43, &Edit44};
    for (int i = 0; i < 4; ++i) {
        label(this, byteCaptions[i], 72, 224 + 24 * i);
        *byteEdits[i] = place(new SpinEdit(this), 104, 224 + 24 * i, 81, 22);
    }

    BitBtn1 = bitButton(this, QStyle::SP_DialogOkButton, QStringLiteral("OK"), 208, 232);
    BitBtn1->setDefault(true);
    BitBtn2 = bitButton(this, QStyle::SP_DialogCancelButton, QStringLiteral("Cancel"), 208, 264);
    BitBtn3 = bitButton(this, QStyle::SP_DialogHelpButton, QStringLiteral("&Help"), 208, 296);

    // Nothing stands right of these two: their captions need not be cut should this font run
    // wider than the layout's.
    for (QRadioButton* button : {RadioButton2, RadioButton4})
        button->resize(std::max(button->width(), button->sizeHint().width()), button->height());

    QWidget* order[] = {RadioButton1, RadioButton2, TypeEdit,     PosxEdit, PosyEdit, Edit1,
                        Edit21,       Edit22,       RadioButton4, Edit41,   Edit42,   Edit43,
                        Edit44,       BitBtn1,      BitBtn2,      BitBtn3};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // No help context is set here, so the request does nothing and the dialog stays open.
    connect(BitBtn3, &QPushButton::clicked, this, [this] { helpButtonClick(BitBtn3); });
}

void TObjectProp::Bind(TLevelDocument& document, std::function<int()> propertiesIndex)
{
    m_document = &document;
    m_propertiesIndex = std::move(propertiesIndex);
}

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
    ParamValue = std::uint32_t(object.Param);
    TypeEdit->setValue(object.Type);
    PosxEdit->setValue(object.X);
    PosyEdit->setValue(object.Y);
    Edit1->setValue(std::int32_t(ParamValue));
    Edit21->setValue(int(ParamValue & 0xffff));
    Edit22->setValue(int(ParamValue >> 16));
    SpinEdit* bytes[] = {Edit41, Edit42, Edit43, Edit44};
    for (int i = 0; i < 4; ++i)
        bytes[i]->setValue(int((ParamValue >> (8 * i)) & 0xff));
}

void TObjectProp::BitBtn1Click()
{
    if (!hasObject())
        return;
    const int index = m_propertiesIndex();
    TLevelObject object = m_document->ObjectAt(index);
    object.Type = TypeEdit->value();
    object.X = PosxEdit->value();
    object.Y = PosyEdit->value();
    if (RadioButton1->isChecked())
        ParamValue = std::uint32_t(Edit1->value());
    if (RadioButton2->isChecked())
        ParamValue = (std::uint32_t(Edit21->value()) & 0xffff) |
                     ((std::uint32_t(Edit22->value()) & 0xffff) << 16);
    if (RadioButton4->isChecked()) {
        const SpinEdit* bytes[] = {Edit41, Edit42, Edit43, Edit44};
        ParamValue = 0;
        for (int i = 0; i < 4; ++i)
            ParamValue |= (std::uint32_t(bytes[i]->value()) & 0xff) << (8 * i);
    }
    object.Param = std::int32_t(ParamValue);
    m_document->ReplaceObject(index, object);
}

void TObjectProp::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}
