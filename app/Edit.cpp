#include "Edit.h"

TEditObjectForm* EditObjectForm = nullptr;

TEditObjectForm::TEditObjectForm(QWidget* parent) : QDialog(parent) {}

void TEditObjectForm::Bind(TObjectCatalogue& catalogue, QImage& scratchImage)
{
    m_catalogue = &catalogue;
    m_scratchImage = &scratchImage;
}

void TEditObjectForm::FormShow() {}
void TEditObjectForm::NameEditChange() {}
void TEditObjectForm::BmpEditChange() {}
void TEditObjectForm::BitBtn1Click() {}

quint8 TEditObjectForm::sizeByte(int value)
{
    const auto byte = quint8(value & 0xff);
    return byte == 0 ? 16 : byte;
}

void TEditObjectForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
}
