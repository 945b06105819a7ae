#include "Prop.h"

TObjectProp* ObjectProp = nullptr;

TObjectProp::TObjectProp(QWidget* parent) : QDialog(parent) {}

void TObjectProp::Bind(TLevelDocument& document, std::function<int()> propertiesIndex)
{
    m_document = &document;
    m_propertiesIndex = std::move(propertiesIndex);
}

void TObjectProp::FormShow() {}
void TObjectProp::BitBtn1Click() {}

void TObjectProp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
}
