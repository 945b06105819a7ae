#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class SpinEdit;
class TEditHistory;
class TLevelDocument;

// "Object Properties": type, position and parameter of one placed object.
class TObjectProp : public QDialog
{
    Q_OBJECT
public:
    explicit TObjectProp(QWidget* parent = nullptr);

    // The document whose object it edits, and where to find that object's index when shown.
    // With a history, a confirmed change of the record is a step of it.
    void Bind(TLevelDocument& document, std::function<int()> propertiesIndex,
              TEditHistory* history = nullptr);

    std::uint32_t ParamValue = 0;

    SpinEdit* typeEdit = nullptr;
    SpinEdit* posXEdit = nullptr;
    SpinEdit* posYEdit = nullptr;
    QRadioButton* paramAsIntButton = nullptr;
    QRadioButton* paramAsWordsButton = nullptr;
    QRadioButton* paramAsBytesButton = nullptr;
    SpinEdit* paramIntEdit = nullptr;
    SpinEdit* lowWordEdit = nullptr;
    SpinEdit* highWordEdit = nullptr;
    // Bytes 0 to 3 of the parameter, least significant first ("1-st" to "4-th").
    std::array<SpinEdit*, 4> byteEdits = {};
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* helpButton = nullptr;

    void FormShow();
    void OkButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    // A change of the messages' language sets the captions anew.
    void changeEvent(QEvent* event) override;

private:
    // Whether the bound index names an object of the document.
    bool hasObject() const;

    TLevelDocument* m_document = nullptr;
    TEditHistory* m_history = nullptr;
    std::function<int()> m_propertiesIndex;
};

extern TObjectProp* ObjectProp;
