#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class SpinEdit;
class TLevelDocument;

// "Object Properties": type, position and parameter of one placed object.
class TObjectProp : public QDialog
{
    Q_OBJECT
public:
    explicit TObjectProp(QWidget* parent = nullptr);

    // The document whose object it edits, and where to find that object's index when shown.
    void Bind(TLevelDocument& document, std::function<int()> propertiesIndex);

    std::uint32_t ParamValue = 0;

    SpinEdit* TypeEdit = nullptr;
    SpinEdit* PosxEdit = nullptr;
    SpinEdit* PosyEdit = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    SpinEdit* Edit1 = nullptr;
    SpinEdit* Edit21 = nullptr;
    SpinEdit* Edit22 = nullptr;
    SpinEdit* Edit41 = nullptr;
    SpinEdit* Edit42 = nullptr;
    SpinEdit* Edit43 = nullptr;
    SpinEdit* Edit44 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;

    void FormShow();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Whether the bound index names an object of the document.
    bool hasObject() const;

    TLevelDocument* m_document = nullptr;
    std::function<int()> m_propertiesIndex;
};

extern TObjectProp* ObjectProp;
