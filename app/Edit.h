#pragma once

#include <QDialog>
#include <exception>

class QCheckBox;
class QComboBox;
class QImage;
class QLabel;
class QLineEdit;
class QPushButton;
class SpinEdit;
class TLevelDocument;
class TObjectCatalogue;

// "Add/Edit Object Info": adds a description to the catalogue or replaces one of the same name.
class TEditObjectForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEditObjectForm(QWidget* parent = nullptr);

    // The document whose catalogue it edits, and the scratch image it measures pictures with.
    void Bind(TLevelDocument& document, QImage& scratchImage);

    int LastItemIndex = -1;

    QLabel* nameLabel = nullptr;
    QComboBox* nameEdit = nullptr;
    QLabel* bitmapLabel = nullptr;
    QLineEdit* bitmapEdit = nullptr;
    QCheckBox* bitmapSizeCheckBox = nullptr;
    SpinEdit* typeEdit = nullptr;
    SpinEdit* widthEdit = nullptr;
    SpinEdit* heightEdit = nullptr;
    SpinEdit* paramEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* helpButton = nullptr;

    void FormShow();
    void NameEditChange();
    void BmpEditChange();
    void OkButtonClick();

    // Low 8 bits of a width or height; 0 stands for 16.
    static quint8 sizeByte(int value);

protected:
    void showEvent(QShowEvent* event) override;
    // A change of the messages' language sets the captions anew.
    void changeEvent(QEvent* event) override;

private:
    void showError(const std::exception& error);

    TLevelDocument* m_document = nullptr;
    const TObjectCatalogue* m_catalogue = nullptr;
    QImage* m_scratchImage = nullptr;
};

extern TEditObjectForm* EditObjectForm;
